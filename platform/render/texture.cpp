/*
 * Builds textures from images, files or a single colour, and counts pixel changes in a version
 * number.
 */
#include "platform/render/texture.h"

namespace md {

Texture::Texture(std::string name, Image image) : name_(std::move(name)), image_(std::move(image)) {}

std::shared_ptr<Texture> Texture::FromImage(std::string name, Image image) {
  return std::make_shared<Texture>(std::move(name), std::move(image));
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path, std::string* error) {
  Image image;
  if (!LoadImageFile(path, image, error)) return nullptr;
  // Only the file name is kept as the texture's name, so equal names in different folders look
  // alike.
  return FromImage(path.filename().string(), std::move(image));
}

std::shared_ptr<Texture> Texture::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Image image;
  image.width = image.height = 1;
  image.rgba = {r, g, b, a};
  auto t = FromImage("solid", std::move(image));
  // A single pixel has no smaller levels to build.
  t->mipmaps = false;
  return t;
}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  ++version_;
}

}  // namespace md
