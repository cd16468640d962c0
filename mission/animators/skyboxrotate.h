#pragma once
// Turns the sky one degree per second of game time (the sky material's _Rotation).

#include "platform/registry.h"

namespace md {

class skyboxrotate : public Component {
 public:
  static void Describe(ClassBuilder<skyboxrotate>& c);

  void OnUpdate() override;
};

}  // namespace md
