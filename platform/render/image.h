#pragma once
// Pictures in memory: 8-bit RGBA rows, top row first.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace md {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  bool Empty() const { return width <= 0 || height <= 0; }
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Larger pictures are refused before they are decoded (a 16 Mpx picture is 64 MB of RGBA).
inline constexpr int kMaxImageSide = 8192;
inline constexpr int64_t kMaxImagePixels = 4096 * 4096;

// PNG or JPEG bytes to RGBA. False with the reason when the bytes are no picture we read.
bool DecodeImage(const std::vector<uint8_t>& bytes, Image& out, std::string* error);
bool LoadImageFile(const std::filesystem::path& path, Image& out, std::string* error);

// Writes a PNG next to `path` first and renames it into place, so a failed write never leaves a
// half-written picture behind.
bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error);

}  // namespace md
