#pragma once
// Swings a light between its rotation and the Euler angles `axis`, a second each way, for ever,
// in real time (it keeps swinging under a paused game).

#include "platform/registry.h"

namespace md {

class LightMovement : public Component {
 public:
  static void Describe(ClassBuilder<LightMovement>& c);

  Vec3 axis{0.0f};

  void OnStart() override;
};

}  // namespace md
