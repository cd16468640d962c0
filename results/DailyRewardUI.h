#pragma once
// One day card of the daily-reward panel: its day, its reward and its state. Refresh shows the
// claimed mark `checkIn` on a claimed day and pulses (BubbleFast on the card) the day that can
// be claimed now; the card's background and status strip take the colour of the state.

#include "platform/registry.h"
#include "platform/ui/graphic.h"
#include "results/DailyRewards.h"

namespace md {

enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

template <>
struct EnumNames<DailyRewardState> {
  static constexpr std::string_view kNames[] = {"UNCLAIMED_AVAILABLE", "UNCLAIMED_UNAVAILABLE", "CLAIMED"};
};

class DailyRewardUI : public Component {
 public:
  static void Describe(ClassBuilder<DailyRewardUI>& c);
  static inline DailyRewardUI* _instance = nullptr;  // the last card created

  // --- fields, in the game's declaration order -----------------------------------------------
  ui::Image* checkIn = nullptr;            // the claimed mark
  ui::Image* claimImageBG = nullptr;       // the card's face
  ui::Image* claimStatusImages = nullptr;  // the strip along the card's foot
  ui::Text* dailyRewardText = nullptr;     // the coins
  int day = 0;                             // 1-based
  Reward reward;
  DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
  // Filled from `reward` and `day` too, so the reward list is the one place the prizes are written.
  ui::Text* dayText = nullptr;
  ui::Text* unitText = nullptr;
  ui::Image* rewardImage = nullptr;

  void OnCreate() override;
  void Refresh();
};

}  // namespace md
