#pragma once
// Spins a rotor by `Speed` degrees every frame about the axis `rotation`, whatever the frame time.

#include "platform/registry.h"

namespace md {

class helifanrotate : public Component {
 public:
  static void Describe(ClassBuilder<helifanrotate>& c);

  float Speed{10.0f};
  Vec3 rotation{20.0f, 0.0f, 0.0f};

  void OnUpdate() override;
};

}  // namespace md
