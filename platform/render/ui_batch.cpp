#include "platform/render/ui_batch.h"

#include <algorithm>
#include <cmath>

namespace md {

void UiBatch::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
}

void UiBatch::Command(const std::shared_ptr<Texture>& texture, UiKind kind, uint32_t indices, bool opaque) {
  if (commands_.empty() || commands_.back().texture != texture || commands_.back().kind != kind ||
      commands_.back().opaque != opaque) {
    commands_.push_back({texture, kind, static_cast<uint32_t>(indices_.size()), 0, opaque});
  }
  commands_.back().index_count += indices;
}

std::optional<Color> UiBatch::OpaqueCover(float width, float height) const {
  if (commands_.empty() || commands_.front().kind != UiKind::kSolid || indices_.size() < 6) return std::nullopt;
  if (indices_[0] != 0 || indices_[3] != 0 || indices_[5] != 3) return std::nullopt;  // a quad, not a triangle
  // The first quad: four vertices that span the screen, all of one opaque colour.
  Vec2 lo(1e30f), hi(-1e30f);
  for (int k = 0; k < 4; ++k) {
    const UiVertex& v = vertices_[k];
    if (v.color.a < 1.0f || v.color != vertices_[0].color) return std::nullopt;
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // Axis-aligned: two corners share x and two share y.
  const bool square = (vertices_[0].position.x == vertices_[3].position.x || vertices_[0].position.y == vertices_[3].position.y);
  if (!square || lo.x > 0.0f || lo.y > 0.0f || hi.x < width || hi.y < height) return std::nullopt;
  return vertices_[0].color;
}

void UiBatch::Triangle(const Vec2 (&corners)[3], const Vec2 (&uvs)[3], Color color,
                       const std::shared_ptr<Texture>& texture) {
  if (color.a <= 0.0f) return;
  Command(texture, texture ? UiKind::kTextured : UiKind::kSolid, 3);
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (int k = 0; k < 3; ++k) vertices_.push_back({corners[k], uvs[k], color, Vec4(0.0f), Vec2(0.0f)});
  indices_.insert(indices_.end(), {base, base + 1, base + 2});
}

void UiBatch::Quad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color,
                   const std::shared_ptr<Texture>& texture, UiMode mode) {
  if (color.a <= 0.0f) return;
  const UiKind kind = mode == UiMode::kText ? UiKind::kText : texture ? UiKind::kTextured : UiKind::kSolid;
  Command(texture, kind, 6, kind == UiKind::kSolid && color.a >= 1.0f);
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
  const Vec2 half = (max - min) * 0.5f;
  const Vec2 centre = (min + max) * 0.5f;
  radius = std::min({radius, half.x, half.y});
  // One quad of the shape, its distance field worked out per pixel; grown by a pixel where it
  // holds an edge, so the antialiased edge is not cut off.
  auto piece = [&](Vec2 lo, Vec2 hi) {
    Command(nullptr, UiKind::kShape, 6);
    const Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (const Vec2& c : corners) {
      vertices_.push_back({c, Vec2(0.0f), color, Vec4(c - centre, half), Vec2(static_cast<float>(mode), radius)});
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  const float r = std::ceil(radius);
  // A filled shape is one plain colour inside: only its rim (the four corners and a band of
  // two pixels along each side) needs the distance field; the rest is a plain quad, which
  // costs a fraction of it per pixel. Small shapes stay one quad.
  if (mode != UiMode::kRoundRect || half.x < r + 4.0f || half.y < r + 4.0f) {
    piece(min - Vec2(1.0f), max + Vec2(1.0f));
    return;
  }
  const float x[4] = {min.x - 1.0f, min.x + std::max(r, 1.0f), max.x - std::max(r, 1.0f), max.x + 1.0f};
  const float y[4] = {min.y - 1.0f, min.y + std::max(r, 1.0f), max.y - std::max(r, 1.0f), max.y + 1.0f};
  // The rim, bottom row first: corners, the bands between them, the bands up the sides.
  piece({x[0], y[0]}, {x[1], y[1]});
  piece({x[1], y[0]}, {x[2], min.y + 1.0f});
  piece({x[2], y[0]}, {x[3], y[1]});
  piece({x[0], y[1]}, {min.x + 1.0f, y[2]});
  piece({max.x - 1.0f, y[1]}, {x[3], y[2]});
  piece({x[0], y[2]}, {x[1], y[3]});
  piece({x[1], max.y - 1.0f}, {x[2], y[3]});
  piece({x[2], y[2]}, {x[3], y[3]});
  // The inside: a cross of three plain quads that meets the rim edge to edge.
  Rect({x[1], min.y + 1.0f}, {x[2], max.y - 1.0f}, color);
  Rect({min.x + 1.0f, y[1]}, {x[1], y[2]}, color);
  Rect({x[2], y[1]}, {max.x - 1.0f, y[2]}, color);
}

}  // namespace md
