/*
 * Turns a polyline authored in the lane object's frame into world-space positions that can be
 * looked up by distance. Refresh fills two parallel arrays, world points and running lengths, and
 * the queries binary-search the lengths and interpolate within one segment. Length and PointAt
 * deal with short point lists before reading those arrays, because the arrays are empty when there
 * are no points.
 */
#include "mission/traffic/TrafficLane.h"

#include <algorithm>
#include <cmath>

namespace md {

void TrafficLane::Describe(ClassBuilder<TrafficLane>& c) {
  c.Field("points", &TrafficLane::points);
  c.Field("loop", &TrafficLane::loop);
  c.Field("speed", &TrafficLane::speed);
}

void TrafficLane::Refresh() const {
  const glm::mat4 to_world = game_object().LocalToWorld();
  // The emptiness test forces a rebuild while nothing has been built yet, even if the transform
  // and points happen to equal the cached values.
  if (to_world == cached_to_world_ && cached_points_ == points && !world_.empty()) return;
  cached_to_world_ = to_world;
  cached_points_ = points;
  world_.clear();
  along_.clear();
  for (const Vec3& p : points) world_.push_back(Vec3(to_world * glm::vec4(p, 1.0f)));
  // The first point is repeated at the end so that the closing stretch is an ordinary segment with
  // its own length.
  if (loop && world_.size() > 1) world_.push_back(world_.front());
  float len = 0.0f;
  for (size_t i = 0; i < world_.size(); ++i) {
    if (i > 0) len += glm::length(world_[i] - world_[i - 1]);
    along_.push_back(len);
  }
}

float TrafficLane::Length() const {
  if (points.size() < 2) return 0.0f;
  Refresh();
  return along_.back();
}

Vec3 TrafficLane::PointAt(float s, Vec3* direction) const {
  if (points.empty()) return game_object().Position();
  Refresh();
  if (points.size() == 1) return world_[0];
  const float total = along_.back();
  // With all points in one spot the length is 0, and fmod by 0 would give NaN. The early returns
  // leave `direction` unwritten, so a caller should initialise it.
  if (total <= 0) return world_[0];
  // fmod keeps the sign of s, hence the second pass. On a 10 m square loop, s = -5 becomes 35, the
  // search finds index 4 (40 m), and segment 3 is used at its halfway point.
  if (loop) s = std::fmod(std::fmod(s, total) + total, total);
  else s = std::clamp(s, 0.0f, total);
  // The segment that ends at or past s, as a walk from the first point would find it.
  const size_t idx = static_cast<size_t>(std::lower_bound(along_.begin(), along_.end(), s) - along_.begin());
  const size_t i = std::min(idx == 0 ? 0 : idx - 1, world_.size() - 2);
  const Vec3 a = world_[i], b = world_[i + 1];
  const float seg = along_[i + 1] - along_[i];
  if (direction) *direction = seg > 0 ? (b - a) / seg : Vec3(0, 0, 1);
  return seg > 0 ? a + (b - a) * std::min(1.0f, (s - along_[i]) / seg) : a;
}

MD_COMPONENT(TrafficLane);

}  // namespace md
