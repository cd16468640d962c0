#pragma once
// A pedestrian walking its path (points in its parent's frame), back and forth or round. It is
// a light body, so a car that hits it is barely slowed; the player's hit sensor then swaps it
// for its knocked-down figure.

#include "platform/registry.h"

#include <vector>

namespace md {

class Pedestrian : public Component {
 public:
  static void Describe(ClassBuilder<Pedestrian>& c);

  std::vector<Vec3> points;
  float speed = 1.4f;  // m/s
  bool pingPong = true;
  int index = 0;

  void OnFixedUpdate() override;

 private:
  int step_ = 1;
};

}  // namespace md
