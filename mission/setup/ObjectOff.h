#pragma once
// Removes its own object 3 s of game time after it starts (effects that clean up after
// themselves).

#include "platform/registry.h"

namespace md {

class ObjectOff : public Component {
 public:
  static void Describe(ClassBuilder<ObjectOff>& c);
  static constexpr double kLifetime = 3.0;

  void OnStart() override;
  void Off();
};

}  // namespace md
