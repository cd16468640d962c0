#pragma once
// The reward dispatcher: when an ad network reports a rewarded video as earned, it pays what the
// reward kind under "R" names, if a free-cash video is pending ("FreeCash" = 1). Lives on the
// long-lived ad services object, so a completion that arrives after a scene change still lands.

#include "platform/registry.h"

namespace md {

class OnRewardedComplete : public Component {
 public:
  static inline OnRewardedComplete* instance = nullptr;
  static void Describe(ClassBuilder<OnRewardedComplete>& c);

  void OnCreate() override;
  void GiveReward();
};

}  // namespace md
