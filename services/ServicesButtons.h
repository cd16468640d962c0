#pragma once
// A screen's buttons for the game-services screens (leaderboards, achievements). The hub that
// carries the forwarders lives on the start scene's object, out of reach of a layout's bindings,
// so a screen binds these and they pass the tap on.

#include "platform/registry.h"

namespace md {

class ServicesButtons : public Component {
 public:
  static void Describe(ClassBuilder<ServicesButtons>& c);

  void ShowLeaderboardUI();
  void ShowAchievementsUI();
};

}  // namespace md
