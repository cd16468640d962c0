/*
 * Creates sprites and ties their registration in Sprites to their lifetime.
 */
#include "platform/render/sprite.h"

#include "platform/render/sprites.h"

#include <atomic>

namespace md {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       float pixels_per_unit) {
  static std::atomic<uint64_t> next{1};
  auto s = std::shared_ptr<Sprite>(new Sprite());
  // The counter keeps names distinct for sprites sharing a texture. The texture must not be null,
  // and its name is read before the move below empties the pointer.
  s->name_ = "runtime-sprite:" + std::to_string(next++) + ":" + texture->name();
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixels_per_unit_ = pixels_per_unit;
  Sprites::Register(s->name_, s->texture_);
  return s;
}

Sprite::~Sprite() { Sprites::Unregister(name_); }

}  // namespace md
