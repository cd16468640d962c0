#pragma once
// Pictures for the UI by name: Image.sprite and RawImage.texture name one.
//
// A name is looked up in the registered pictures first (a downloaded picture, a video's output
// texture), then as content/sprites/<name>.png (or the name itself when it already ends in
// .png or .jpg). Two names are shapes the UI drawer makes itself rather than pictures:
// "Rounded" (a rectangle with rounded corners) and "Circle" (a disc, or a pill when the
// rectangle is not square). A name that resolves to nothing is logged once and drawn as a
// plain rectangle of the colour.

#include "platform/render/texture.h"

#include <memory>
#include <string>
#include <string_view>

namespace md {

class Sprites {
 public:
  static void Register(std::string name, std::shared_ptr<Texture> texture);
  static void Unregister(std::string_view name);
  static std::shared_ptr<Texture> Find(std::string_view name);
  static void Clear();
};

}  // namespace md
