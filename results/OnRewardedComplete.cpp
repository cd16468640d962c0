#include "results/OnRewardedComplete.h"

#include "core/keys.h"
#include "menus/RobotSelection.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "results/GameOver.h"

namespace md {

void OnRewardedComplete::Describe(ClassBuilder<OnRewardedComplete>& c) {
  c.Op("GiveReward", &OnRewardedComplete::GiveReward);
}

void OnRewardedComplete::OnCreate() {
  if (instance && instance != this) {
    Destroy(&game_object());
    return;
  }
  BindInstance(instance);
}

void OnRewardedComplete::GiveReward() {
  if (keys::kFreeCash.Get() != 1) return;  // no free-cash video pending: nothing to pay
  const std::string kind = keys::kR.Get();
  // Settling the video, the grant and the reset of "R" land together: a kill in between must
  // neither spend the video for nothing nor leave it pending to pay twice.
  PrefTransaction payout;
  auto add_coins = [](int64_t coins) { keys::AddToBalance(coins); };
  if (kind == keys::reward::kSingle) {
    keys::kFreeCash.Set(0);
    add_coins(100);
  } else if (kind == keys::reward::kComDoubleReward) {
    keys::kFreeCash.Set(0);
    // The offering screen may have closed while the video played: then there is nothing to
    // double, but the pending video is still settled.
    if (GameOver::instance) GameOver::instance->DoDoubleReward();
    else Log::Warn("double reward earned, but the results screen is gone");
  } else if (kind == keys::reward::kSkipMission) {
    keys::kFreeCash.Set(0);
    if (GameOver::instance) GameOver::instance->DoSkipMission();
    else Log::Warn("mission skip earned, but the results screen is gone");
  } else if (kind == keys::reward::kDailyDouble) {
    keys::kFreeCash.Set(0);
    add_coins(keys::kDailyRewardD.Get());
  } else if (kind == keys::reward::kSingle1000) {
    keys::kFreeCash.Set(0);
    add_coins(1000);
  } else if (kind == keys::reward::kUnlockCar) {
    keys::kFreeCash.Set(0);
    if (RobotSelection::instance) RobotSelection::instance->OnVideoUnlockFunction();
    else Log::Warn("vehicle unlock earned, but the vehicle selection is gone");
  }
  keys::kR.Set(keys::reward::kSingle);
}

MD_COMPONENT(OnRewardedComplete);

}  // namespace md
