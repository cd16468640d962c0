#pragma once
// A sprite made at run time from a texture (a downloaded picture): a part of the texture with a
// pivot and a pixels-per-unit scale, registered under a name of its own while the handle lives,
// so an Image shows it by setting `sprite` to name(). The last handle to go unregisters it.

#include "platform/object.h"
#include "platform/render/texture.h"

#include <memory>
#include <string>

namespace md {

class Sprite {
 public:
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
  };
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                        float pixels_per_unit);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  const std::string& name() const { return name_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vec2 pivot() const { return pivot_; }
  float pixels_per_unit() const { return pixels_per_unit_; }

 private:
  Sprite() = default;
  std::string name_;
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vec2 pivot_{0.5f, 0.5f};
  float pixels_per_unit_ = 100.0f;
};

}  // namespace md
