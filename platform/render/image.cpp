/*
 * Turns PNG and JPEG bytes into 8-bit RGBA pixels and writes such pixels back out as PNG, through
 * the stb libraries. LoadImageFile reads a whole file and hands it to DecodeImage, which checks
 * the signature, then the size in the header, then decodes, and fills the caller's image only
 * after the last step. A failure returns false and leaves a reason in the error string when the
 * caller gave one.
 */
#include "platform/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace md {

namespace {

// PNG is matched on its full eight-byte signature, JPEG on the start marker FF D8 and the FF that
// opens the next marker.
bool IsPngOrJpeg(const std::vector<uint8_t>& b) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (b.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), b.begin())) return true;
  return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

}  // namespace

bool DecodeImage(const std::vector<uint8_t>& bytes, Image& out, std::string* error) {
  // stb takes the length as an int, so a longer buffer must be refused before the casts below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    if (error) *error = bytes.empty() ? "no image data" : "image data too large";
    return false;
  }
  // The decoder reads more formats than the game takes; pictures from outside are PNG or JPEG.
  if (!IsPngOrJpeg(bytes)) {
    if (error) *error = "not a PNG or JPEG image";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // The header alone can ask for gigabytes: check the size before decoding anything.
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
    if (error) *error = std::string("not a readable PNG or JPEG image (") + stbi_failure_reason() + ")";
    return false;
  }
  // Both limits count: 8192x2048 is exactly 16,777,216 pixels and passes, while 8192x8192 keeps to
  // the side limit but has too many pixels.
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
      int64_t{w} * h > kMaxImagePixels) {
    if (error) {
      *error = "image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than " +
               std::to_string(kMaxImagePixels) + " pixels";
    }
    return false;
  }
  // Asking for 4 channels makes stb expand to RGBA, so the copy below takes 4 bytes a pixel
  // whatever `channels` reports.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                          &channels, 4);
  if (!pixels) {
    if (error) *error = std::string("not a readable PNG or JPEG image (") + stbi_failure_reason() + ")";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

bool LoadImageFile(const std::filesystem::path& path, Image& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path.string();
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  if (!DecodeImage(bytes, out, &why)) {
    if (error) *error = path.string() + ": " + why;
    return false;
  }
  return true;
}

bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error) {
  // A 0x0 image without bytes would satisfy the size equation, hence the separate Empty() test.
  if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  // The suffix joins the file name ("a.png" becomes "a.png.part"), which keeps the temporary file
  // in the target's folder for the rename.
  std::filesystem::path tmp = path;
  tmp += ".part";
  if (!stbi_write_png(tmp.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    if (error) *error = "cannot write " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace md
