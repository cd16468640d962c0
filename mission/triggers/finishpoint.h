#pragma once
// The finish of a level: it takes its place at the level's second child and stays hidden until
// the player gets control. The arriving player's vehicle is stopped there for good (engine off,
// control taken, its body made kinematic), the final cutscene starts and the banner goes. The
// mission is won when `Delay` is called (the final cutscene's animation calls it at its end).

#include "platform/registry.h"

namespace md {

class VehicleController;

class finishpoint : public Component {
 public:
  static void Describe(ClassBuilder<finishpoint>& c);

  VehicleController* vehicleController = nullptr;
  int levelNum = 0;

  void OnStart() override;
  void OnTriggerEnter(GameObject& other) override;
  void Delay();

 private:
  bool placed_ = false;
};

}  // namespace md
