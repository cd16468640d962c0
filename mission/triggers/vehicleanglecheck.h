#pragma once
// The torque switch: every frame it reads the vehicle's pitch (x Euler angle, 0..360) and gives
// the vehicle controller on the same object 4000 below `MaxAngle` and 5000 from it up.

#include "platform/registry.h"

namespace md {

class vehicleanglecheck : public Component {
 public:
  static void Describe(ClassBuilder<vehicleanglecheck>& c);
  static constexpr float kLowTorque = 4000.0f;
  static constexpr float kHighTorque = 5000.0f;

  float MaxAngle = 0.0f;
  float angle = 0.0f;

  static float TorqueFor(float pitch, float max_angle) { return pitch < max_angle ? kLowTorque : kHighTorque; }

  void OnUpdate() override;
};

}  // namespace md
