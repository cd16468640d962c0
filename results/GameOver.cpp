#include "results/GameOver.h"

namespace md {

void GameOver::Describe(ClassBuilder<GameOver>& c) {
  c.Op("DoDoubleReward", &GameOver::DoDoubleReward);
  c.Op("DoSkipMission", &GameOver::DoSkipMission);
}

void GameOver::OnStart() { BindInstance(instance); }

void GameOver::DoDoubleReward() { ++double_rewards; }
void GameOver::DoSkipMission() { ++skips; }

MD_COMPONENT(GameOver);

}  // namespace md
