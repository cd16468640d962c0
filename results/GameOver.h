#pragma once
// The results screen of a mission. (Being built up: for now the parts the reward dispatcher
// calls.)

#include "platform/registry.h"

namespace md {

class GameOver : public Component {
 public:
  static inline GameOver* instance = nullptr;
  static void Describe(ClassBuilder<GameOver>& c);

  void OnStart() override;

  // A completed double-reward video.
  void DoDoubleReward();
  // A completed skip-mission video.
  void DoSkipMission();

  int double_rewards = 0;
  int skips = 0;
};

}  // namespace md
