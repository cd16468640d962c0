#pragma once
// A stand-in for the level triggers, so a mission can be finished or lost before real levels
// exist: when the player's vehicle (tag "Player") enters it, a Finish marks the mission
// completed at once and a Wreck reports a wrecked vehicle to the HUD (wreck message, controls
// off, vehicle hidden, the HUD fails the mission 4 s later). Real levels replace both with their
// finish point and the vehicle's wreck sensor.

#include "platform/registry.h"

#include <string_view>

namespace md {

enum class StandInOutcome { kFinish, kWreck };

template <>
struct EnumNames<StandInOutcome> {
  static constexpr std::string_view kNames[] = {"Finish", "Wreck"};
};

class StandInTrigger : public Component {
 public:
  static void Describe(ClassBuilder<StandInTrigger>& c);

  StandInOutcome outcome = StandInOutcome::kFinish;

  void OnTriggerEnter(GameObject& other) override;
};

}  // namespace md
