#pragma once
// The vehicle-selection screen (the hub). (Being built up: for now the part the reward
// dispatcher calls.)

#include "platform/registry.h"

namespace md {

class RobotSelection : public Component {
 public:
  static inline RobotSelection* instance = nullptr;
  static void Describe(ClassBuilder<RobotSelection>& c);

  void OnCreate() override;
  // A completed unlock video: the vehicle on show becomes owned.
  void OnVideoUnlockFunction();

  int unlocks = 0;
};

}  // namespace md
