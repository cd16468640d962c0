#pragma once
// The results screen ("Game Over"). It reads the outcome record the mission HUD wrote, shows the
// panel of the outcome, unlocks the next level after a completed mission, and counts the
// earnings up in a fixed chain: level earnings, time reward (5 coins a second left), net
// earnings, then the coin balance. A completed mission is offered a doubled reward and a failed
// one a skip to the next level, both for a rewarded video.
//
// Every count moves 2000 coins a second of game time, so it looks the same at any frame rate.
// The mission's credit is added to the stored balance when the screen opens, in one commit with
// the unlock, and the double reward's share in the commit that spends its video: the count only
// shows coins already saved, so a game closed mid-count loses nothing, and a coin grant that
// arrives meanwhile (a free-coin video paying out) is never overwritten.

#include "platform/registry.h"
#include "platform/routine.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace md {

namespace ui {
class Button;
class Text;
}  // namespace ui

class GameOver : public Component {
 public:
  static inline GameOver* instance = nullptr;
  static void Describe(ClassBuilder<GameOver>& c);

  static constexpr float kCountRate = 2000.0f;  // coins per second
  static constexpr int kCoinsPerSecondLeft = 5;
  static constexpr double kStepPause = 0.2;   // between two counts
  static constexpr double kOfferDelay = 1.0;  // net count done -> double-reward offer
  static constexpr double kRateDelay = 0.5;   // balance saved -> rate dialog
  static constexpr int kRatePanelEvery = 3;   // RateUsOn with "RatePref" set
  static constexpr int kRateAskEvery = 3;     // completed missions between two rate dialogs

  // --- layout fields, in the game's declaration order ----------------------------------------
  GameObject* crash = nullptr;          // failed: time out or wrecked
  GameObject* timeUp = nullptr;         // failed, then skipped by video
  GameObject* levelComplete = nullptr;  // completed
  GameObject* hitOver = nullptr;        // failed: hit allowance used up
  GameObject* loading1 = nullptr;       // Next and Restart's loading overlay
  GameObject* loading2 = nullptr;       // Home's loading overlay
  GameObject* nextButton = nullptr;     // carries a Button and a BubbleFast
  GameObject* restartButton = nullptr;  // carries a Button and a BubbleFast
  GameObject* rateUs = nullptr;         // the small rate panel
  GameObject* overLapPanel = nullptr;   // blocks input while the earnings count
  ui::Text* levelearningText = nullptr;
  ui::Text* netEarningText = nullptr;
  ui::Text* timeRewardText = nullptr;
  ui::Text* totalEarningText = nullptr;
  ui::Text* settingEarningText = nullptr;
  GameObject* StarObject = nullptr;
  float currentDisplayScore = 0.0f;   // level earnings shown
  float currentDisplayScore1 = 0.0f;  // time reward shown
  float currentDisplayScore2 = 0.0f;  // net earnings shown (count-up)
  float currentDisplayScoreDownNet = 0.0f;
  float currentDisplayScoreTotalEarning = 0.0f;
  float counterLevelEarning = 0.0f;
  float counterTimeEarning = 0.0f;
  float counterNetEarning = 0.0f;
  float counterTotalEarning = 0.0f;
  GameObject* DoubleRewardPanel = nullptr;
  GameObject* SkipMissionPanel = nullptr;
  bool totalearningsetbool = false;  // the count is over: the texts follow the store
  GameObject* animatedCoin = nullptr;
  std::vector<ui::Button*> IntrecButtons;  // held off while the earnings count
  GameObject* rateUsBG = nullptr;          // the rate dialog
  // How many levels the game has: the rows of the level table (content/tables/levels.json).
  int32_t levelCount = 0;

  void OnStart() override;
  void OnUpdate() override;

  // --- buttons --------------------------------------------------------------------------------
  void DoubleRewardFunction();
  void SkipMissionFunction();
  void NoThanksDoubleReward();
  void NoThanksSkipMission();
  void NextBtnFun();
  void RestartBtnFun();
  void HomeBtnFun();
  void WatchVideo();
  void WatchVideo1000();
  void DoubleEarning();
  void NewRate();
  void RateUsOn();
  void Later();
  void RateUsAwi();
  void RateUsMy();
  void MoreGames();
  void PrivacyLink();

  // --- the reward dispatcher ----------------------------------------------------------------
  // A completed double-reward video: acts only while the double-reward offer is open.
  void DoDoubleReward();
  // A completed skip video: acts only while the skip offer is open.
  void DoSkipMission();

  // Whether the earnings line's looping tick is playing now.
  bool Ticking(const ui::Text* line) const;

 private:
  // One frame of a count towards `target` in `text`; true once the target is reached.
  bool CountStep(float& shown, float target, ui::Text* text) const;
  Routine CountUpToTarget();
  Routine CountUpToTime();
  Routine CountUpToNet();
  Routine CountUpToNetDouble();
  Routine CountDownToNet();
  Routine CountUpToTotalEarning();
  void StartBalanceCount(bool count_down_first);
  void CommitEarnings();  // the mission's credit, the unlock and the records: one commit
  void UnlockNextLevel();
  void SetButtonsInteractable(bool interactable);
  void RequestVideo(std::string_view reward_kind);
  void SetTick(const ui::Text* line, bool on);

  bool completed_ = false;
  bool last_level_ = false;
  int32_t level_earning_ = 0;  // L of the record
  int32_t time_left_ = 0;      // T of the record
  int64_t credit_ = 0;         // coins this screen credits (doubled by the double reward)
  bool double_offer_open_ = false;
  bool skip_offer_open_ = false;
};

}  // namespace md
