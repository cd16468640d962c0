#pragma once
// The start-up loader: attached by the privacy gate once the notice is accepted (or was accepted
// before). It waits 3 s of game time and then loads the scene at build position 1 directly, so the
// start-up screen shows for at least that long on every start.

#include "platform/registry.h"
#include "platform/runtime.h"

namespace md {

class LoadingSplashPrivacy : public Component {
 public:
  static constexpr double kWaitSeconds = 3.0;
  static constexpr int kNextScene = 1;  // build position of the first menu scene

  void OnStart() override;

 private:
  Routine WaitAndLoad();
};

}  // namespace md
