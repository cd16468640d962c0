#pragma once
// A second start-up screen: 2 s of game time after it starts, it loads "Vehicle Selection" in the
// background and lets it take over as soon as it is ready.

#include <memory>

#include "platform/registry.h"
#include "platform/runtime.h"

namespace md {

class Splash : public Component {
 public:
  static constexpr double kWaitSeconds = 2.0;
  static constexpr const char* kScene = "Vehicle Selection";

  void OnStart() override;

 private:
  Routine WaitAndLoad();
};

}  // namespace md
