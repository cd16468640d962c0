#pragma once
// One lane of road traffic: a polyline (points in the lane object's frame) that traffic cars
// follow at the lane's speed, round and round when it loops.

#include "platform/registry.h"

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
  Vec3 World(size_t i) const;
};

}  // namespace md
