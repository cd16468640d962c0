#pragma once
// Spins the object steadily: `Axis` degrees per second about each axis, times `smooth`.

#include "platform/registry.h"

namespace md {

class AxisRotator : public Component {
 public:
  static void Describe(ClassBuilder<AxisRotator>& c);

  Vec3 Axis{0.0f};
  float smooth{1.0f};

  void OnUpdate() override;
};

}  // namespace md
