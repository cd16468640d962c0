/*
 * Runs the mission result screen: on start it reads the stored outcome, saves the coins and the
 * unlock in one transaction, and then presents them. The presentation is a chain of routines, each
 * starting the next: level line, time line, net line, then the net draining while the balance
 * climbs. After a completed mission the chain can stop at the double-reward panel until
 * DoDoubleReward or NoThanksDoubleReward resumes it; after a failed one it ends with the skip
 * offer. Buttons stay disabled until the balance count is done. Two flags record which offer is
 * open, so a late or repeated answer changes nothing.
 */
#include "results/GameOver.h"

#include "core/LoadingManager.h"
#include "core/keys.h"
#include "effects/BubbleFast.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toast.h"
#include "results/LevelRecords.h"
#include "results/RateUs.h"
#include "services/AdsLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace md {

namespace {

constexpr std::string_view kMissionScene = "Game Play";
constexpr std::string_view kHubScene = "Vehicle Selection";
constexpr std::string_view kNoInternet = "No Internet Connection";

// Accepts null, so a text the layout leaves out is skipped without a check at the call.
void SetText(ui::Text* text, std::string value) {
  if (text) text->text = std::move(value);
}

void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

// Whole coins as plain digits, rounded half to even.
std::string Digits(float value) {
  // In the default rounding mode 2.5 gives "2" and 3.5 gives "4". The wide integer keeps figures
  // beyond the int range printable.
  return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(value))));
}

void SetPulse(GameObject* button, bool on) {
  if (!button) return;
  // A button without a BubbleFast component is left as it is.
  if (auto* pulse = button->GetComponent<BubbleFast>()) pulse->SetEnabled(on);
}

void LoadThroughLoadingScreen(std::string_view scene) {
  // Without a loading manager nothing is loaded: the error is logged and the player stays on this
  // screen.
  if (LoadingManager::instance) LoadingManager::instance->LoadLevel(std::string(scene));
  else Log::Error("GameOver: no loading screen to load \"{}\" with", scene);
}

}  // namespace

void GameOver::Describe(ClassBuilder<GameOver>& c) {
  c.Field("crash", &GameOver::crash);
  c.Field("timeUp", &GameOver::timeUp);
  c.Field("levelComplete", &GameOver::levelComplete);
  c.Field("hitOver", &GameOver::hitOver);
  c.Field("loading1", &GameOver::loading1);
  c.Field("loading2", &GameOver::loading2);
  c.Field("nextButton", &GameOver::nextButton);
  c.Field("restartButton", &GameOver::restartButton);
  c.Field("rateUs", &GameOver::rateUs);
  c.Field("overLapPanel", &GameOver::overLapPanel);
  c.Field("levelearningText", &GameOver::levelearningText);
  c.Field("netEarningText", &GameOver::netEarningText);
  c.Field("timeRewardText", &GameOver::timeRewardText);
  c.Field("totalEarningText", &GameOver::totalEarningText);
  c.Field("settingEarningText", &GameOver::settingEarningText);
  c.Field("StarObject", &GameOver::StarObject);
  c.Field("currentDisplayScore", &GameOver::currentDisplayScore);
  c.Field("currentDisplayScore1", &GameOver::currentDisplayScore1);
  c.Field("currentDisplayScore2", &GameOver::currentDisplayScore2);
  c.Field("currentDisplayScoreDownNet", &GameOver::currentDisplayScoreDownNet);
  c.Field("currentDisplayScoreTotalEarning", &GameOver::currentDisplayScoreTotalEarning);
  c.Field("counterLevelEarning", &GameOver::counterLevelEarning);
  c.Field("counterTimeEarning", &GameOver::counterTimeEarning);
  c.Field("counterNetEarning", &GameOver::counterNetEarning);
  c.Field("counterTotalEarning", &GameOver::counterTotalEarning);
  c.Field("DoubleRewardPanel", &GameOver::DoubleRewardPanel);
  c.Field("SkipMissionPanel", &GameOver::SkipMissionPanel);
  c.Field("totalearningsetbool", &GameOver::totalearningsetbool);
  c.Field("animatedCoin", &GameOver::animatedCoin);
  c.Field("IntrecButtons", &GameOver::IntrecButtons);
  c.Field("rateUsBG", &GameOver::rateUsBG);
  c.Field("levelCount", &GameOver::levelCount);

  c.Op("DoubleRewardFunction", &GameOver::DoubleRewardFunction);
  c.Op("SkipMissionFunction", &GameOver::SkipMissionFunction);
  c.Op("DoDoubleReward", &GameOver::DoDoubleReward);
  c.Op("DoSkipMission", &GameOver::DoSkipMission);
  c.Op("NoThanksDoubleReward", &GameOver::NoThanksDoubleReward);
  c.Op("NoThanksSkipMission", &GameOver::NoThanksSkipMission);
  c.Op("NextBtnFun", &GameOver::NextBtnFun);
  c.Op("RestartBtnFun", &GameOver::RestartBtnFun);
  c.Op("HomeBtnFun", &GameOver::HomeBtnFun);
  c.Op("WatchVideo", &GameOver::WatchVideo);
  c.Op("WatchVideo1000", &GameOver::WatchVideo1000);
  c.Op("DoubleEarning", &GameOver::DoubleEarning);
  // CountUpToTotalEarning schedules this one by its string name, so a rename has to be made in
  // both places.
  c.Op("NewRate", &GameOver::NewRate);
  c.Op("RateUsOn", &GameOver::RateUsOn);
  c.Op("Later", &GameOver::Later);
  c.Op("RateUsAwi", &GameOver::RateUsAwi);
  c.Op("RateUsMy", &GameOver::RateUsMy);
  c.Op("MoreGames", &GameOver::MoreGames);
  c.Op("PrivacyLink", &GameOver::PrivacyLink);
}

// --- screen start ------------------------------------------------------------------------------

void GameOver::OnStart() {
  BindInstance(instance);
  Device& device = Device::Get();
  device.SetSleepTimeout(SleepTimeout::kNever);
  // The counts advance by Time::Delta, so a time scale left slowed or stopped by the mission must
  // not carry over into this screen.
  Time::SetScale(1.0);
  device.SetCursorVisible(true);
  device.SetCursorLocked(false);

  // CountUpToTotalEarning enables the buttons again as its last step, so the player cannot leave
  // through them in the middle of the count.
  SetButtonsInteractable(false);
  if (AdsLoader::instance) AdsLoader::instance->HideBanner();
  // Read before CommitEarnings, because it is where the balance count starts: with 1000 coins held
  // and 300 earned, the texts climb from 1000 to 1300 although 1300 is already stored.
  const int32_t balance = keys::kTotalEarning.Get();
  SetText(totalEarningText, std::to_string(balance));
  SetText(settingEarningText, std::to_string(balance));

  const std::string outcome = keys::kGameOver.Get();
  // Anything but the completed text is handled as a failure; the warning below only tells a known
  // crash from an unknown value.
  completed_ = outcome == keys::kLevelCompleted;
  if (!completed_ && outcome != keys::kCrash) {
    Log::Warn("GameOver: unknown outcome \"{}\"; shown as a failed mission", outcome);
  }
  if (levelCount < 1) {
    Log::Warn("GameOver: the layout gives no level count; this level counts as the last one");
  }
  // With a levelCount of 10, level 10 and above count as last, which keeps the next button hidden
  // even after a win.
  last_level_ = keys::kCurrentLevel.Get() >= levelCount;
  // A failed mission scores nothing (its record carries one star all the same).
  if (AdsLoader::instance) {
    AdsLoader::instance->MissionResultEventLog(completed_ ? keys::kStars.Get() : 0, completed_);
  }
  // The HUD writes no negative figures; a damaged record earns nothing rather than costing coins.
  level_earning_ = std::max(0, keys::kEarning.Get());
  time_left_ = std::max(0, keys::kTime.Get());
  // Multiplied in 64 bits, so a very large stored time cannot overflow before it is added to the
  // credit.
  const int64_t time_reward = int64_t{kCoinsPerSecondLeft} * time_left_;
  credit_ = level_earning_ + time_reward;

  // Has to follow completed_, time_left_ and credit_, which it reads, and come before
  // counterTotalEarning is set, which needs the balance after the payment.
  CommitEarnings();
  if (completed_) {
    SetActive(nextButton, !last_level_);
    SetActive(StarObject, true);
    SetActive(levelComplete, true);
  } else {
    // One failure panel is shown, chosen by the stored hit flag. The next button stays hidden
    // until DoSkipMission brings it back.
    const bool hits = keys::kHitOver.Get() == keys::kHitsOver;
    SetActive(hits ? hitOver : crash, true);
    SetActive(nextButton, false);
  }

  // The counter fields are targets and the currentDisplay fields are the running figures. For 200
  // coins and a time reward of 100, the lines run to 200, 100 and 300, and the later drain starts
  // at 300.
  counterLevelEarning = static_cast<float>(level_earning_);
  counterTimeEarning = static_cast<float>(time_reward);
  counterNetEarning = static_cast<float>(credit_);
  counterTotalEarning = static_cast<float>(keys::kTotalEarning.Get());
  currentDisplayScore = 0.0f;
  currentDisplayScore1 = 0.0f;
  currentDisplayScore2 = 0.0f;
  currentDisplayScoreDownNet = counterNetEarning;
  currentDisplayScoreTotalEarning = static_cast<float>(balance);

  StartRoutine(CountUpToTarget());
}

void GameOver::OnUpdate() {
  // The store already holds the paid balance while the count runs, so writing it earlier would
  // overwrite the climbing figure with the final one.
  if (!totalearningsetbool) return;
  const std::string balance = std::to_string(keys::kTotalEarning.Get());
  SetText(totalEarningText, balance);
  SetText(settingEarningText, balance);
}

void GameOver::CommitEarnings() {
  // The mission's coins are the player's the moment the screen opens, in one commit with the
  // unlock: the count only presents them, so closing the game at any point of it (at the
  // double-reward offer, say) loses nothing. Whatever else this mission's result stores (its
  // per-level records) is written here too, so it stands or falls with the coins.
  PrefTransaction earned;
  // The unlock and the record need a completed mission; the coins below are paid for either
  // outcome.
  if (completed_) {
    UnlockNextLevel();
    // The record takes a 32-bit figure, so a larger credit is cut to the maximum instead of
    // wrapping to a negative one.
    RecordCompletedMission({keys::kCurrentLevel.Get(), time_left_,
                            static_cast<int32_t>(std::min<int64_t>(credit_, std::numeric_limits<int32_t>::max())),
                            keys::kStars.Get()},
                           levelCount);
  }
  keys::AddToBalance(credit_);
}

void GameOver::UnlockNextLevel() {
  const int32_t level = keys::kCurrentLevel.Get();
  if (level >= levelCount) return;  // the last level opens nothing
  // Level 1 is always open, even before level selection has written the key.
  const int32_t unlocked = std::max(1, keys::kUnLockLevel.Get());
  // Only the highest open level opens another. With 10 levels and 4 unlocked, finishing level 4
  // stores 5, while replaying level 2 changes nothing.
  if (level >= unlocked) keys::kUnLockLevel.Set(std::min(unlocked + 1, levelCount));
}

// --- the count chain ---------------------------------------------------------------------------

bool GameOver::CountStep(float& shown, float target, ui::Text* text) const {
  // A negative target is raised to 0, because std::clamp needs its lower bound to be no greater
  // than the upper one.
  const float top = std::max(target, 0.0f);
  // The last step is cut to the target: with a step of 16 and a target of 40 the line shows 16,
  // 32, 40, and the third call returns true. A target of 0 writes "0" and finishes on the first
  // call.
  shown = std::clamp(shown + kCountRate * static_cast<float>(Time::Delta()), 0.0f, top);
  SetText(text, Digits(shown));
  return shown >= top;
}

Routine GameOver::CountUpToTarget() {
  // The call that ends the loop has already written the final figure, so nothing is left to print
  // afterwards.
  while (!CountStep(currentDisplayScore, counterLevelEarning, levelearningText)) {
    co_await NextFrame{};
  }
  SetTick(levelearningText, false);
  // Each stage hands over by starting the next as its own routine and then runs out itself.
  StartRoutine(CountUpToTime());
  co_await NextFrame{};
}

Routine GameOver::CountUpToTime() {
  // The pause comes before the tick is switched on, so the gap between two lines is silent.
  co_await WaitSeconds{kStepPause};
  SetTick(timeRewardText, true);
  while (!CountStep(currentDisplayScore1, counterTimeEarning, timeRewardText)) {
    co_await NextFrame{};
  }
  SetTick(timeRewardText, false);
  StartRoutine(CountUpToNet());
  co_await NextFrame{};
}

Routine GameOver::CountUpToNet() {
  co_await WaitSeconds{kStepPause};
  SetTick(netEarningText, true);
  while (!CountStep(currentDisplayScore2, counterNetEarning, netEarningText)) {
    co_await NextFrame{};
  }
  SetTick(netEarningText, false);
  // The level and time lines keep their figures, so the player can still read what the mission
  // earned once the net line has drained into the balance.
  if (completed_) {
    co_await WaitSeconds{kOfferDelay};
    if (DoubleRewardPanel) {
      DoubleRewardPanel->SetActive(true);
      // This routine ends after opening the panel, and nothing polls the flag. DoDoubleReward or
      // NoThanksDoubleReward has to start the rest of the chain, so a new way of closing the panel
      // must do so too.
      double_offer_open_ = true;  // the chain waits for the player here
    } else {
      StartBalanceCount(true);
    }
  } else {
    // A failed mission gets no doubling offer and goes straight on to the balance.
    StartBalanceCount(false);
  }
  co_await NextFrame{};
}

Routine GameOver::CountUpToNetDouble() {
  co_await WaitSeconds{kStepPause};
  SetTick(netEarningText, true);
  // The net line goes on from where the first count left it: a net of 300 climbs from 300 to 600,
  // not from 0. The balance count follows directly, without a second offer.
  while (!CountStep(currentDisplayScore2, counterNetEarning, netEarningText)) {
    co_await NextFrame{};
  }
  SetTick(netEarningText, false);
  StartBalanceCount(false);
  co_await NextFrame{};
}

void GameOver::StartBalanceCount(bool count_down_first) {
  SetActive(animatedCoin, true);
  // Both counts run side by side in either case; the flag settles only which one is started first.
  if (count_down_first) {
    StartRoutine(CountDownToNet());
    StartRoutine(CountUpToTotalEarning());
  } else {
    StartRoutine(CountUpToTotalEarning());
    StartRoutine(CountDownToNet());
  }
}

Routine GameOver::CountDownToNet() {
  co_await WaitSeconds{kStepPause};
  // Drains at the rate the balance climbs. If the balance took the whole credit, both cover the
  // same distance: 300 runs down to 0 while 1000 rises to 1300.
  while (currentDisplayScoreDownNet > 0.0f) {
    currentDisplayScoreDownNet =
        std::clamp(currentDisplayScoreDownNet - kCountRate * static_cast<float>(Time::Delta()),
                   0.0f, std::max(counterNetEarning, 0.0f));
    SetText(netEarningText, Digits(currentDisplayScoreDownNet));
    co_await NextFrame{};
  }
}

Routine GameOver::CountUpToTotalEarning() {
  co_await WaitSeconds{kStepPause};
  SetTick(netEarningText, true);
  // The coin badge at the top counts with the total, so the two never disagree.
  while (!CountStep(currentDisplayScoreTotalEarning, counterTotalEarning, totalEarningText)) {
    SetText(settingEarningText, Digits(currentDisplayScoreTotalEarning));
    co_await NextFrame{};
  }
  // The loop body is skipped for the step that reaches the target, so the badge gets its final
  // figure here.
  SetText(settingEarningText, Digits(currentDisplayScoreTotalEarning));
  SetTick(netEarningText, false);
  // Sets the end state outright, whichever of the two parallel counts finishes first.
  SetText(netEarningText, "0");
  SetActive(animatedCoin, false);
  totalearningsetbool = true;  // the balance was saved when earned; the texts follow the store
  SetActive(overLapPanel, false);
  if (completed_) {
    Invoke("NewRate", kRateDelay);
    SetPulse(nextButton, true);
  } else {
    SetActive(SkipMissionPanel, true);
    // Without a panel no offer counts as open, and DoSkipMission then turns a skip away.
    skip_offer_open_ = SkipMissionPanel != nullptr;
  }
  SetButtonsInteractable(true);
  co_await NextFrame{};
}

// --- double reward and skip --------------------------------------------------------------------

void GameOver::DoubleRewardFunction() { RequestVideo(keys::reward::kComDoubleReward); }

void GameOver::DoDoubleReward() {
  if (!double_offer_open_) {
    // Declined already, or never offered: the single reward is (being) credited.
    Log::Warn("GameOver: a double reward arrived, but no double-reward offer is open");
    // Nothing has been changed yet at this point, so a refused reward leaves the balance and the
    // running counts alone.
    return;
  }
  double_offer_open_ = false;
  SetActive(DoubleRewardPanel, false);
  // The single share is saved already; the second one joins the payout that spends the video
  // (the reward dispatcher's transaction), so the two stand or fall together.
  const int32_t balance = keys::AddToBalance(credit_);
  // Doubled only after AddToBalance, which must add a single share. With 1000 held and 300 earned,
  // 1300 is stored already, this adds 300 more, and the net target becomes 600 and the balance
  // target 1600. The shown balance still starts at 1000.
  credit_ *= 2;
  counterNetEarning = static_cast<float>(credit_);
  currentDisplayScoreDownNet = counterNetEarning;
  counterTotalEarning = static_cast<float>(balance);
  StartRoutine(CountUpToNetDouble());
}

void GameOver::NoThanksDoubleReward() {
  // A second tap would otherwise start another pair of balance counts on the same figures.
  if (!double_offer_open_) return;
  double_offer_open_ = false;
  SetActive(DoubleRewardPanel, false);
  StartBalanceCount(true);
}

// Only asks for the video. The offer stays open, so a later DoSkipMission is still accepted and a
// request that fails can be repeated.
void GameOver::SkipMissionFunction() { RequestVideo(keys::reward::kSkipMission); }

void GameOver::DoSkipMission() {
  if (!skip_offer_open_) {
    Log::Warn("GameOver: a mission skip arrived, but no skip offer is open");
    return;
  }
  skip_offer_open_ = false;
  SetActive(SkipMissionPanel, false);
  SetPulse(restartButton, false);
  // On the last level there is nothing to go on to, so the button stays hidden even after a skip.
  if (!last_level_ && nextButton) {
    if (auto* button = nextButton->GetComponent<ui::Button>()) button->interactable = true;
    nextButton->SetActive(true);
  }
  SetActive(crash, false);
  SetActive(hitOver, false);
  // Takes the place of whichever failure panel was showing.
  SetActive(timeUp, true);
  // A skip opens the next level under the same rules as a win, but pays no coins and writes no
  // mission record.
  UnlockNextLevel();
}

void GameOver::NoThanksSkipMission() {
  // Closes the offer for good on this screen, and the pulse moves attention to the restart button.
  skip_offer_open_ = false;
  SetActive(SkipMissionPanel, false);
  SetPulse(restartButton, true);
}

// --- leaving -----------------------------------------------------------------------------------

void GameOver::NextBtnFun() {
  if (AdsLoader::instance) AdsLoader::instance->ShowNetwork0Interstitial();
  if (AdsLoader::instance) AdsLoader::instance->NextFromMissionResultEventLog();
  // Stored before the load, so the mission scene starts with the new level already in place. The
  // cap keeps level 10 of 10 at 10. RestartBtnFun leaves this key alone and so loads the same
  // mission.
  keys::kCurrentLevel.Set(std::min(keys::kCurrentLevel.Get() + 1, levelCount));
  SetActive(loading1, true);
  LoadThroughLoadingScreen(kMissionScene);
}

void GameOver::RestartBtnFun() {
  if (AdsLoader::instance) AdsLoader::instance->ShowNetwork0Rewarded();
  // The listener's pause is global and would otherwise keep the reloaded mission silent.
  AudioListener::SetPause(false);
  keys::kR.Set(keys::reward::kNo);  // the video shown here pays nothing
  SetActive(loading1, true);
  LoadThroughLoadingScreen(kMissionScene);
}

void GameOver::HomeBtnFun() {
  if (AdsLoader::instance) AdsLoader::instance->GameOver_HomeAds();
  if (AdsLoader::instance) AdsLoader::instance->BackToMenuFromMissionResultEventLog();
  SetActive(loading2, true);
  LoadThroughLoadingScreen(kHubScene);
}

// --- videos ------------------------------------------------------------------------------------

void GameOver::RequestVideo(std::string_view reward_kind) {
  // Both checks come before anything is stored, so a request that cannot be made leaves the
  // previously stored reward kind as it was.
  if (!Device::Get().InternetReachable()) {
    ui::Toast::Show(std::string(kNoInternet));
    return;
  }
  if (!AdsLoader::instance) {
    Log::Error("GameOver: no ad services to ask for a video");
    return;
  }
  // The pending flag and the kind go to the file together: a kill between them must not leave a
  // pending video that pays whatever kind an earlier screen stored.
  PrefTransaction request;
  AdsLoader::instance->FreeCash();
  keys::kR.Set(reward_kind);
}

// The two videos take the same path and differ only in the stored kind.
void GameOver::WatchVideo() { RequestVideo(keys::reward::kSingle); }
void GameOver::WatchVideo1000() { RequestVideo(keys::reward::kSingle1000); }

void GameOver::DoubleEarning() {
  if (!Device::Get().InternetReachable()) {
    ui::Toast::Show(std::string(kNoInternet));
    return;
  }
  keys::kR.Set(keys::reward::kCompDouble);
  // Doubled in 64 bits, so a figure above half the int range does not overflow. Only the text
  // changes here; the balance is not touched.
  SetText(levelearningText, std::to_string(int64_t{2} * keys::kEarning.Get()));
}

// --- rating and links --------------------------------------------------------------------------

void GameOver::NewRate() {
  // The dialog asks after every few completed missions, not after each one ("rate.ask_every";
  // 1 asks every time). A player who has rated is never asked again.
  if (keys::kRateUs.Get() != 0) return;
  // At least 1, so the upper bound of the clamp below cannot fall under 0.
  const int32_t every = std::max(1, Config::GetInt("rate.ask_every", kRateAskEvery));
  // With an interval of 3, stored counts 0 and 1 become 1 and 2 without a dialog, and a stored 2
  // reaches 3 and asks. A count left over from a longer interval is cut first: a stored 4 is
  // treated as 2, so the dialog comes now.
  const int32_t count = std::clamp(keys::kRateAskCount.Get(), 0, every - 1) + 1;
  if (count < every) {
    keys::kRateAskCount.Set(count);
    return;
  }
  keys::kRateAskCount.Set(0);
  if (RateUs::instance) RateUs::instance->OpenRateUs();
}

void GameOver::RateUsOn() {
  if (keys::kRatePref.Get() == 0) {
    SetActive(rateUs, true);
    return;
  }
  const int32_t calls = keys::kRatePrefCount.Get();
  // While kRatePref is 0 the panel opens on each call; after that it opens on one call in
  // kRatePanelEvery. If that were 3, two calls would store 1 and 2, and the third would open the
  // panel and start again from 0.
  if (calls + 1 >= kRatePanelEvery) {
    SetActive(rateUs, true);
    keys::kRatePrefCount.Set(0);
  } else {
    keys::kRatePrefCount.Set(calls + 1);
  }
}

void GameOver::Later() { SetActive(rateUs, false); }

void GameOver::RateUsAwi() {
  // A player whose rating is already stored goes straight to the store page; others get the rating
  // background first.
  if (keys::kRateUs.Get() != 0) Device::Get().OpenUrl(RateUs::StorePageUrl());
  else SetActive(rateUsBG, true);
}

void GameOver::RateUsMy() { Device::Get().OpenUrl(RateUs::StorePageUrl()); }
void GameOver::MoreGames() { Device::Get().OpenUrl(RateUs::DeveloperPageUrl()); }
void GameOver::PrivacyLink() { Device::Get().OpenUrl(RateUs::PrivacyPolicyUrl()); }

// --- helpers -----------------------------------------------------------------------------------

void GameOver::SetButtonsInteractable(bool interactable) {
  for (ui::Button* button : IntrecButtons) {
    // Entries the layout leaves empty are skipped.
    if (button) button->interactable = interactable;
  }
}

void GameOver::SetTick(const ui::Text* line, bool on) {
  // Each earnings line carries its own looping tick; enabling the player starts it.
  if (!line) return;
  // A line without an AudioSource simply counts in silence.
  if (auto* tick = line->game_object().GetComponent<AudioSource>()) tick->SetEnabled(on);
}

bool GameOver::Ticking(const ui::Text* line) const {
  if (!line) return false;
  const auto* tick = line->game_object().GetComponent<AudioSource>();
  // A missing line, a missing player and a disabled one all count as not ticking.
  return tick && tick->IsActiveAndEnabled() && tick->IsPlaying();
}

MD_COMPONENT(GameOver);

}  // namespace md
