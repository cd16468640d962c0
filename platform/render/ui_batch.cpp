#include "platform/render/ui_batch.h"

#include <algorithm>

namespace md {

void UiBatch::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
}

void UiBatch::Command(const std::shared_ptr<Texture>& texture, uint32_t indices) {
  if (commands_.empty() || commands_.back().texture != texture) {
    commands_.push_back({texture, static_cast<uint32_t>(indices_.size()), 0});
  }
  commands_.back().index_count += indices;
}

void UiBatch::Triangle(const Vec2 (&corners)[3], const Vec2 (&uvs)[3], Color color,
                       const std::shared_ptr<Texture>& texture) {
  if (color.a <= 0.0f) return;
  Command(texture, 3);
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (int k = 0; k < 3; ++k) vertices_.push_back({corners[k], uvs[k], color, Vec4(0.0f), Vec2(0.0f)});
  indices_.insert(indices_.end(), {base, base + 1, base + 2});
}

void UiBatch::Quad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color,
                   const std::shared_ptr<Texture>& texture, UiMode mode) {
  if (color.a <= 0.0f) return;
  Command(texture, 6);
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (int k = 0; k < 4; ++k) {
    vertices_.push_back({corners[k], uvs[k], color, Vec4(0.0f), Vec2(static_cast<float>(mode), 0.0f)});
  }
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiBatch::Rect(Vec2 min, Vec2 max, Color color, const std::shared_ptr<Texture>& texture, Vec2 uv_min,
                   Vec2 uv_max) {
  const Vec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const Vec2 uvs[4] = {{uv_min.x, uv_max.y}, uv_max, {uv_max.x, uv_min.y}, uv_min};
  Quad(corners, uvs, color, texture);
}

void UiBatch::RoundRect(Vec2 min, Vec2 max, Color color, float radius) {
  Shape(min, max, color, radius, UiMode::kRoundRect);
}

void UiBatch::RoundRing(Vec2 min, Vec2 max, Color color, float radius) {
  Shape(min, max, color, radius, UiMode::kRoundRing);
}

void UiBatch::Shape(Vec2 min, Vec2 max, Color color, float radius, UiMode mode) {
  if (color.a <= 0.0f || max.x <= min.x || max.y <= min.y) return;
  Command(nullptr, 6);
  const Vec2 half = (max - min) * 0.5f;
  const Vec2 centre = (min + max) * 0.5f;
  radius = std::min({radius, half.x, half.y});
  // Grown by a pixel so the antialiased edge is not cut off.
  const Vec2 grow(1.0f);
  const Vec2 corners[4] = {min - grow, {max.x + 1, min.y - 1}, max + grow, {min.x - 1, max.y + 1}};
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (const Vec2& c : corners) {
    vertices_.push_back({c, Vec2(0.0f), color, Vec4(c - centre, half), Vec2(static_cast<float>(mode), radius)});
  }
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace md
