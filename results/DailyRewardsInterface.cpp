/*
 * Connects a DailyRewards component to the panel on the same object. It looks the component up on
 * creation, listens to its two events while enabled, and collects the day cards and binds the
 * buttons on start. When the time base settles without an error, OnInitialize paints the cards,
 * may open the panel and starts the frame loop. That loop moves the calendar's clock on and either
 * rewrites the countdown or, once the wait is over, has UpdateUI work out the cards again. A claim
 * goes from the button into DailyRewards and comes back through OnClaimPrize, which fills the
 * pop-up. While readyToClaim is set, the countdown leaves the status line alone.
 */
#include "results/DailyRewardsInterface.h"

#include "core/keys.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/toast.h"
#include "services/AdsLoader.h"

namespace md {
namespace {

// Accepts null, so an object the layout leaves unset is skipped and callers need no check of their
// own.
void SetActive(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

// dailyRewards and dailyRewardsUI are not registered here: OnCreate and OnStart fill them in code.
void DailyRewardsInterface::Describe(ClassBuilder<DailyRewardsInterface>& c) {
  c.Field("rewardPanel", &DailyRewardsInterface::rewardPanel);
  c.Field("isDebug", &DailyRewardsInterface::isDebug);
  c.Field("panelDebug", &DailyRewardsInterface::panelDebug);
  c.Field("buttonAdvanceDay", &DailyRewardsInterface::buttonAdvanceDay);
  c.Field("buttonAdvanceHour", &DailyRewardsInterface::buttonAdvanceHour);
  c.Field("buttonReset", &DailyRewardsInterface::buttonReset);
  c.Field("buttonReloadScene", &DailyRewardsInterface::buttonReloadScene);
  c.Field("panelReward", &DailyRewardsInterface::panelReward);
  c.Field("textReward", &DailyRewardsInterface::textReward);
  c.Field("buttonCloseReward", &DailyRewardsInterface::buttonCloseReward);
  c.Field("buttonClaim", &DailyRewardsInterface::buttonClaim);
  c.Field("textTimeDue", &DailyRewardsInterface::textTimeDue);
  c.Field("dailyRewardsListButtons", &DailyRewardsInterface::dailyRewardsListButtons);
  c.Field("RewardScrollbar", &DailyRewardsInterface::RewardScrollbar);
  c.Field("readyToClaim", &DailyRewardsInterface::readyToClaim);
  c.Field("dayText", &DailyRewardsInterface::dayText);
  c.Field("dayNum", &DailyRewardsInterface::dayNum);
  c.Field("textVehicle", &DailyRewardsInterface::textVehicle);
  c.Field("textBalance", &DailyRewardsInterface::textBalance);
  c.Op("DailyRewardDouble", &DailyRewardsInterface::DailyRewardDouble);
  c.Op("UpdateUI", &DailyRewardsInterface::UpdateUI);
  c.Op("OnClaimButton", &DailyRewardsInterface::OnClaimButton);
  c.Op("OnCloseRewardButton", &DailyRewardsInterface::OnCloseRewardButton);
  c.Op("AdvanceDay", &DailyRewardsInterface::AdvanceDay);
  c.Op("AdvanceHour", &DailyRewardsInterface::AdvanceHour);
  c.Op("ResetCalendar", &DailyRewardsInterface::ResetCalendar);
  c.Op("ReloadScene", &DailyRewardsInterface::ReloadScene);
}

void DailyRewardsInterface::OnCreate() {
  // Hidden first, because there is no settled time to show until OnInitialize has run.
  SetActive(rewardPanel, false);
  dailyRewards = game_object().GetComponent<DailyRewards>();
  if (!dailyRewards) Log::Error("DailyRewardsInterface: no DailyRewards on \"{}\"", game_object().Path());
}

void DailyRewardsInterface::OnEnable() {
  if (!dailyRewards) return;
  // The ids are kept so that OnDisable can remove exactly these two listeners. Both lambdas
  // capture this, so they must not stay registered longer than the panel lives.
  claim_listener_ = dailyRewards->onClaimPrize.Add([this](int day) { OnClaimPrize(day); });
  init_listener_ =
      dailyRewards->onInitialize.Add([this](bool error, std::string message) { OnInitialize(error, message); });
}

void DailyRewardsInterface::OnDisable() {
  if (!dailyRewards) return;
  dailyRewards->onClaimPrize.Remove(claim_listener_);
  dailyRewards->onInitialize.Remove(init_listener_);
}

bool DailyRewardsInterface::ShowsDebugControls() const {
  return isDebug || Config::GetBool("qa.test_controls", false);
}

void DailyRewardsInterface::OnStart() {
  // An object that is already destroyed gets no cards and no button bindings.
  if (!dailyRewards || game_object().IsDestroyed()) return;
  dailyRewardsUI.clear();
  const int days = static_cast<int>(dailyRewards->rewards.size());
  for (int d = 1; d <= days; ++d) {
    // Days count from 1 and the list from 0, so day 3 takes entry 2. A list shorter than the
    // rewards gives null here; that day is logged and skipped, and the remaining days still get
    // their cards.
    GameObject* card_object =
        d <= static_cast<int>(dailyRewardsListButtons.size()) ? dailyRewardsListButtons[static_cast<size_t>(d - 1)] : nullptr;
    DailyRewardUI* card = card_object ? card_object->GetComponent<DailyRewardUI>() : nullptr;
    if (!card) {
      Log::Error("DailyRewardsInterface: no day card for day {} of {}", d, days);
      continue;
    }
    card->day = d;
    card->reward = dailyRewards->GetReward(d);
    dailyRewardsUI.push_back(card);
  }
  SetActive(panelDebug, ShowsDebugControls());
  // The bindings are added here and not taken off again, so this must run once per panel: a second
  // pass would bind the handlers twice and one tap would claim twice.
  if (buttonClaim) buttonClaim->AddListener([this] { OnClaimButton(); });
  if (buttonCloseReward) buttonCloseReward->AddListener([this] { OnCloseRewardButton(); });
  if (buttonAdvanceDay) buttonAdvanceDay->AddListener([this] { AdvanceDay(); });
  if (buttonAdvanceHour) buttonAdvanceHour->AddListener([this] { AdvanceHour(); });
  if (buttonReset) buttonReset->AddListener([this] { ResetCalendar(); });
  if (buttonReloadScene) buttonReloadScene->AddListener([this] { ReloadScene(); });
  UpdateUI();
}

void DailyRewardsInterface::OnInitialize(bool error, std::string errorMessage) {
  if (error) {
    Log::Warn("DailyRewardsInterface: the calendar stays hidden: {}", errorMessage);
    // Returning here also means Tick is not started, so neither the clock nor the countdown runs.
    return;
  }
  // Runs before the test below because it calls CheckRewards, so availableReward is up to date
  // when it decides whether the panel opens.
  UpdateUI();
  if (dailyRewards->keepOpen || dailyRewards->availableReward > 0) SetActive(rewardPanel, true);
  CheckTimeDifference();
  StartRoutine(Tick());
}

Routine DailyRewardsInterface::Tick() {
  for (;;) {
    // The clock moves before the countdown is worked out, so the text shows this frame's time. The
    // loop has no null check: it is started from OnInitialize, which runs as a listener of
    // dailyRewards.
    dailyRewards->TickTime();
    CheckTimeDifference();
    if (textBalance) textBalance->text = std::to_string(keys::kTotalEarning.Get());
    co_await NextFrame{};
  }
}

void DailyRewardsInterface::UpdateUI() {
  if (!dailyRewards) return;
  dailyRewards->CheckRewards();
  bool any_available = false;
  for (DailyRewardUI* card : dailyRewardsUI) {
    // The available day is tested first, so it wins even if lastReward is equal or higher. With
    // lastReward 2 and availableReward 3, days 1 and 2 are claimed, day 3 can be claimed and day 4
    // onwards is locked. An availableReward of 0 matches no card.
    if (card->day == dailyRewards->availableReward) {
      card->state = DailyRewardState::UNCLAIMED_AVAILABLE;
      any_available = true;
    } else if (card->day <= dailyRewards->lastReward) {
      card->state = DailyRewardState::CLAIMED;
    } else {
      card->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    }
    card->Refresh();
  }
  if (textBalance) textBalance->text = std::to_string(keys::kTotalEarning.Get());
  if (any_available) {
    if (textTimeDue) textTimeDue->text = "You can claim your reward!";
    if (buttonClaim) buttonClaim->interactable = true;
    readyToClaim = true;
  } else {
    // The status line is left as it is here; CheckTimeDifference writes the countdown once
    // readyToClaim is false.
    if (buttonClaim) buttonClaim->interactable = false;
    readyToClaim = false;
  }
}

void DailyRewardsInterface::CheckTimeDifference() {
  if (readyToClaim || !dailyRewards || !dailyRewards->isInitialized) return;
  const TimeSpan t = dailyRewards->GetTimeDifference();
  if (t.ticks > 0) {
    if (textTimeDue) {
      textTimeDue->text =
          fmt::format("Come back in {} for your next reward", DailyRewardsCore::GetFormattedTime(t));
    }
  } else {
    // UpdateUI has the last word on this flag. If a card is available it stays set and the
    // countdown stops; if none is, it is cleared again and the next frame repeats the check.
    readyToClaim = true;
    UpdateUI();
  }
}

void DailyRewardsInterface::OnClaimButton() {
  if (!dailyRewards) return;
  dailyRewards->ClaimPrize();
  readyToClaim = false;
  UpdateUI();
}

void DailyRewardsInterface::OnCloseRewardButton() {
  SetActive(panelReward, false);
  // Closing the pop-up gives up the doubling, so a later DailyRewardDouble call is refused.
  double_offered_ = false;
  SetActive(rewardPanel, dailyRewards && dailyRewards->keepOpen);
}

void DailyRewardsInterface::OnClaimPrize(int day) {
  SetActive(panelReward, true);
  // Remembered because DailyRewardDouble looks up the amount to double by this day.
  dayNum = day;
  double_offered_ = true;
  const Reward r = dailyRewards->GetReward(day);
  if (textReward) {
    // A prize below 1 has no amount to print, so its unit text is shown instead.
    textReward->text = r.reward >= 1 ? fmt::format("You got           {}", r.reward) : fmt::format("You got {}!", r.unit);
  }
  int vehicle = 0;
  // Day 3 gives vehicle 5, day 5 vehicle 7 and day 7 vehicle 10. On other days 0 stays, which
  // writes no ownership and clears the line an earlier claim may have left.
  if (day == 3) vehicle = 5;
  else if (day == 5) vehicle = 7;
  else if (day == 7) vehicle = 10;
  if (vehicle) keys::kVehicleOwned.Set(vehicle, 1);
  if (textVehicle) textVehicle->text = vehicle ? "+ A NEW VEHICLE IN THE GARAGE!" : "";
  if (dayText) dayText->text = "Day " + std::to_string(dayNum);
}

void DailyRewardsInterface::DailyRewardDouble() {
  // Tested before the offer is used up, so a player who is offline can try again from the same
  // pop-up.
  if (!Device::Get().InternetReachable()) {
    ui::Toast::Show("No Internet Connection");
    return;
  }
  // Only the prize of the pop-up on screen, and only once: a second tap or a call with the
  // pop-up gone asks for no second video.
  if (!double_offered_) {
    Log::Warn("DailyRewardsInterface: no claimed prize on offer to double");
    return;
  }
  double_offered_ = false;
  if (AdsLoader::instance) AdsLoader::instance->FreeCash();
  else Log::Error("DailyRewardsInterface: no ad services to ask for a video");
  keys::kDailyRewardD.Set(dailyRewards ? dailyRewards->GetReward(dayNum).reward : 0);
  keys::kR.Set(keys::reward::kDailyDouble);
  SetActive(panelReward, false);
  SetActive(rewardPanel, dailyRewards && dailyRewards->keepOpen);
}

void DailyRewardsInterface::AdvanceDay() {
  if (!dailyRewards) return;
  // The offset adds up over taps: two days and one hour leave debugTime at 49 hours. `now` itself
  // is not changed here.
  dailyRewards->debugTime = dailyRewards->debugTime + TimeSpan::FromDays(1);
  UpdateUI();
}

void DailyRewardsInterface::AdvanceHour() {
  if (!dailyRewards) return;
  dailyRewards->debugTime = dailyRewards->debugTime + TimeSpan::FromHours(1);
  UpdateUI();
}

void DailyRewardsInterface::ResetCalendar() {
  if (!dailyRewards) return;
  dailyRewards->Reset();
  dailyRewards->debugTime = {};
  dailyRewards->lastRewardTime = DateTime::MinValue();
  // With the flag cleared, the next Tick goes through CheckTimeDifference again, which repaints
  // the cards if no wait is left.
  readyToClaim = false;
}

void DailyRewardsInterface::ReloadScene() { Runtime::Current().LoadScene(Runtime::Current().ActiveSceneName()); }

MD_COMPONENT(DailyRewardsInterface);

}  // namespace md
