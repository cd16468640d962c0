#pragma once
// The daily-reward panel, on the object of its DailyRewards: the day cards, the claim button,
// the status line ("Come back in HH:MM:SS for your next reward", every frame), the claim pop-up
// with "Day N" and the prize, the double-by-video offer, and the test controls (advance a day or
// an hour, reset, reload), shown only with `isDebug` or configuration "qa.test_controls".
//
// The panel appears once the calendar's time base is settled; when no time service answers it
// stays hidden for the run.

#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "results/DailyRewardUI.h"
#include "results/DailyRewards.h"

#include <vector>

namespace md {

class DailyRewardsInterface : public Component {
 public:
  static void Describe(ClassBuilder<DailyRewardsInterface>& c);

  // --- fields, in the game's declaration order -----------------------------------------------
  GameObject* rewardPanel = nullptr;
  bool isDebug = false;
  GameObject* panelDebug = nullptr;
  ui::Button* buttonAdvanceDay = nullptr;
  ui::Button* buttonAdvanceHour = nullptr;
  ui::Button* buttonReset = nullptr;
  ui::Button* buttonReloadScene = nullptr;
  GameObject* panelReward = nullptr;
  ui::Text* textReward = nullptr;
  ui::Button* buttonCloseReward = nullptr;
  ui::Button* buttonClaim = nullptr;
  ui::Text* textTimeDue = nullptr;
  std::vector<GameObject*> dailyRewardsListButtons;  // the day cards, in day order
  ui::Scrollbar* RewardScrollbar = nullptr;
  bool readyToClaim = false;
  std::vector<DailyRewardUI*> dailyRewardsUI;
  DailyRewards* dailyRewards = nullptr;
  ui::Text* dayText = nullptr;
  int dayNum = 0;
  // The pop-up's line for a vehicle won with the coins (days 3, 5 and 7).
  ui::Text* textVehicle = nullptr;
  // The coin balance, so a claim is seen to land.
  ui::Text* textBalance = nullptr;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

  void OnInitialize(bool error, std::string errorMessage);
  void OnClaimPrize(int day);
  void DailyRewardDouble();
  void UpdateUI();
  void CheckTimeDifference();

  // The button handlers (bound in code when the panel starts).
  void OnClaimButton();
  void OnCloseRewardButton();
  void AdvanceDay();
  void AdvanceHour();
  void ResetCalendar();
  void ReloadScene();

 private:
  Routine Tick();
  bool ShowsDebugControls() const;

  uint64_t claim_listener_ = 0;
  uint64_t init_listener_ = 0;
  bool double_offered_ = false;  // the open pop-up's prize may still be doubled, once
};

}  // namespace md
