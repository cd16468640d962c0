#pragma once
// A texture: pixels on the CPU side, uploaded by the drawing backend when first drawn and again
// after each change.

#include "platform/render/gpu_handle.h"
#include "platform/render/image.h"

#include <filesystem>
#include <memory>
#include <string>

namespace md {

enum class TextureWrap { kRepeat, kClamp };
// kR8: one byte a pixel (a glyph atlas's coverage); the image's bytes are then width x height,
// not four times that.
enum class TextureFormat { kRgba8, kR8 };

class Texture {
 public:
  Texture(std::string name, Image image);

  static std::shared_ptr<Texture> FromImage(std::string name, Image image);
  // PNG or JPEG; nullptr (and `error`) when the file is missing or unreadable.
  static std::shared_ptr<Texture> Load(const std::filesystem::path& path, std::string* error);
  // A one-colour texture (placeholders, plain UI panels).
  static std::shared_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

  const std::string& name() const { return name_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  // Replaces the pixels (a video frame, a downloaded picture); the next draw uploads them.
  void SetImage(Image image);
  // In-place edits (a glyph atlas growing): change the pixels, then call MarkChanged.
  Image& MutableImage() { return image_; }
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

  TextureWrap wrap = TextureWrap::kRepeat;
  TextureFormat format = TextureFormat::kRgba8;
  bool linear_filter = true;
  bool mipmaps = true;
  bool blend_mip_levels = true;  // trilinear: blends the two nearest mipmap levels

  GpuSlot& gpu() const { return gpu_; }

 private:
  std::string name_;
  Image image_;
  uint64_t version_ = 1;
  mutable GpuSlot gpu_;
};

}  // namespace md
