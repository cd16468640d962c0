#include "promo/promo_utils.h"

#include "platform/log.h"
#include "platform/render/background_pictures.h"

#include <stb_image.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace md::promo {

std::shared_ptr<Texture> LoadPicture(const std::filesystem::path& path, std::string_view prefix) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A small file may still claim a huge picture: read its size before decoding it.
  int w = 0, h = 0, channels = 0;
  const bool sized = !bytes.empty() && bytes.size() < (1u << 30) &&
                     stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels);
  Image image;
  std::string why = sized ? "" : "not a PNG or JPEG picture";
  if (sized && (w > kMaxPictureSide || h > kMaxPictureSide)) {
    why = std::to_string(w) + "x" + std::to_string(h) + " is larger than a promotion picture may be";
  }
  if (!why.empty() || !DecodeImage(bytes, image, &why)) {
    Log::Error("{}picture {} does not decode ({}); not shown", prefix, path.filename().string(), why);
    return nullptr;
  }
  return Texture::FromImage(path.filename().string(), std::move(image));
}

std::shared_ptr<Sprite> SpriteFromTexture(const std::shared_ptr<Texture>& texture) {
  if (!texture) return nullptr;
  // Nobody else holds it: no copy of the pixels is needed to change how it is drawn.
  auto copy = texture.use_count() == 1 ? texture : Texture::FromImage(texture->name(), texture->image());
  copy->mipmaps = false;
  copy->wrap = TextureWrap::kClamp;
  const float w = static_cast<float>(copy->width()), h = static_cast<float>(copy->height());
  return Sprite::Create(std::move(copy), {0, 0, w, h}, {0.5f, 0.5f}, 40.0f);
}

std::shared_ptr<Sprite> SpriteInBackground(const std::filesystem::path& path, std::string_view prefix) {
  const std::string file = path.filename().string(), logged(prefix);
  std::string why;
  auto texture = BackgroundPictures::Load(path, kMaxPictureSide, [file, logged](const std::string& error) {
    Log::Error("{}picture {} does not decode ({}); not shown", logged, file, error);
  }, &why);
  if (!texture) {
    // A missing file is not news (the pass fetches what is missing); anything else is.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
      Log::Error("{}picture {} does not decode ({}); not shown", prefix, file, why);
    return nullptr;
  }
  return SpriteFromTexture(texture);
}

}  // namespace md::promo
