/*
 * Measures the lane and finds places on it by walking its segments in world space, so moving the
 * lane object moves the whole route. Nothing is cached: each call works from the current points.
 */
#include "mission/TrafficLane.h"

#include <cmath>

namespace md {

void TrafficLane::Describe(ClassBuilder<TrafficLane>& c) {
  c.Field("points", &TrafficLane::points);
  c.Field("loop", &TrafficLane::loop);
  c.Field("speed", &TrafficLane::speed);
}

// The wrapped index makes the point after the last one the first again, which closes a loop. The
// list must not be empty.
Vec3 TrafficLane::World(size_t i) const {
  return Vec3(gameObject().LocalToWorld() * glm::vec4(points[i % points.size()], 1.0f));
}

float TrafficLane::Length() const {
  if (points.size() < 2) return 0.0f;
  float len = 0.0f;
  // Four points make four segments in a loop and three in an open lane.
  const size_t n = loop ? points.size() : points.size() - 1;
  for (size_t i = 0; i < n; ++i) len += glm::length(World(i + 1) - World(i));
  return len;
}

Vec3 TrafficLane::PointAt(float s, Vec3* direction) const {
  if (points.empty()) return gameObject().Position();
  if (points.size() == 1) return World(0);
  const float total = Length();
  if (total <= 0) return World(0);
  // fmod keeps the sign, so the second pass brings negatives into range: -5 on a 100 m loop
  // becomes 95.
  if (loop) s = std::fmod(std::fmod(s, total) + total, total);
  else s = std::clamp(s, 0.0f, total);
  const size_t n = loop ? points.size() : points.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 a = World(i), b = World(i + 1);
    const float seg = glm::length(b - a);
    // With segments of 10 and 20 m, s = 15 leaves 5 for the second, a quarter of the way along.
    // The last segment takes whatever remains, so rounding cannot run past the end.
    if (s <= seg || i + 1 == n) {
      if (direction) *direction = seg > 0 ? (b - a) / seg : Vec3(0, 0, 1);
      return seg > 0 ? a + (b - a) * std::min(1.0f, s / seg) : a;
    }
    s -= seg;
  }
  return World(0);
}

MD_COMPONENT(TrafficLane);

}  // namespace md
