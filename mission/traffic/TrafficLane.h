#pragma once
// One lane of road traffic: a polyline (points in the lane object's frame) that traffic cars
// follow at the lane's speed, round and round when it loops.

#include "platform/registry.h"

#include <glm/mat4x4.hpp>

#include <vector>

namespace md {

class TrafficLane : public Component {
 public:
  static void Describe(ClassBuilder<TrafficLane>& c);

  std::vector<Vec3> points;
  bool loop = true;
  float speed = 40.0f;  // km/h

  float Length() const;
  // The point `s` metres along the lane (wrapped when it loops, held at the ends otherwise), and
  // the lane's direction there.
  Vec3 PointAt(float s, Vec3* direction = nullptr) const;

 private:
  // The lane in world space with the distance along it at each point, worked out again only
  // when the lane's transform or its points change: every traffic car asks for its point each
  // fixed step, and walking the polyline through the transform per car was most of traffic's cost.
  void Refresh() const;

  mutable glm::mat4 cached_to_world_{0.0f};
  mutable std::vector<Vec3> world_;
  mutable std::vector<float> along_;  // along_[i]: metres from point 0 to point i (and the close)
  mutable std::vector<Vec3> cached_points_;
};

}  // namespace md
