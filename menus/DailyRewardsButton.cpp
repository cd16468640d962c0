/*
 * Polls the rewards component on each update and maps its state to the button's text, colours and
 * pulse, so nothing has to notify the button when a reward becomes ready. The error flag is tested
 * first, then whether the component is initialized, and only then is the remaining time read. Open
 * makes the same two tests before showing the window, so a tap answers in line with the status
 * text.
 */
#include "menus/DailyRewardsButton.h"

#include "effects/BubbleFast.h"
#include "platform/ui/toast.h"
#include "results/DailyRewards.h"
#include "results/DailyRewardsInterface.h"

namespace md {
namespace {

const Color kMuted{0.70f, 0.75f, 0.82f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kDark{0.07f, 0.09f, 0.14f, 1.0f};
const Color kGoldFace{1.00f, 0.78f, 0.20f, 1.0f};
const Color kBlueFace{0.20f, 0.35f, 0.70f, 1.0f};
const Color kGreyFace{0.20f, 0.24f, 0.32f, 1.0f};
const Color kCountdown{0.85f, 0.88f, 0.95f, 1.0f};

}  // namespace

void DailyRewardsButton::Describe(ClassBuilder<DailyRewardsButton>& c) {
  c.Field("dailyRewards", &DailyRewardsButton::dailyRewards);
  c.Field("panel", &DailyRewardsButton::panel);
  c.Field("window", &DailyRewardsButton::window);
  c.Field("statusText", &DailyRewardsButton::statusText);
  c.Field("pulse", &DailyRewardsButton::pulse);
  c.Field("face", &DailyRewardsButton::face);
  c.Field("label", &DailyRewardsButton::label);
  c.Op("Open", &DailyRewardsButton::Open);
  c.Op("Close", &DailyRewardsButton::Close);
}

void DailyRewardsButton::OnUpdate() {
  if (!dailyRewards || !statusText) return;
  Color face_color = kGreyFace;
  Color status_color = kMuted;
  bool waiting = false;
  if (dailyRewards->isErrorConnect) {
    statusText->text = "UNAVAILABLE";
  } else if (!dailyRewards->isInitialized) {
    statusText->text = "CHECKING TIME...";
  } else {
    const TimeSpan t = dailyRewards->GetTimeDifference();
    // Either sign is enough: a positive `availableReward`, or a countdown at or below zero. The
    // line therefore turns to READY! when the time runs out, even if `availableReward` is still 0.
    waiting = dailyRewards->availableReward > 0 || t.ticks <= 0;
    statusText->text = waiting ? "READY!" : "NEXT IN " + DailyRewardsCore::GetFormattedTime(t);
    face_color = waiting ? kGoldFace : kBlueFace;
    status_color = waiting ? kDark : kCountdown;
  }
  statusText->color = status_color;
  if (face) face->color = face_color;
  if (label) label->color = waiting ? kDark : kWhite;
  // Called only when the state changes, because BubbleFast's OnEnable resets the scale to 1 and
  // starts a new tween.
  if (pulse && pulse->enabled() != waiting) pulse->SetEnabled(waiting);
}

void DailyRewardsButton::Open() {
  if (!dailyRewards || dailyRewards->isErrorConnect) {
    ui::Toast::Show(std::string(kUnavailableToast), 3.0);
    return;
  }
  if (!dailyRewards->isInitialized) {
    ui::Toast::Show("Checking the time... one moment.");
    return;
  }
  if (window) window->SetActive(true);
  if (panel && panel->rewardPanel) panel->rewardPanel->SetActive(true);
}

void DailyRewardsButton::Close() {
  if (window) window->SetActive(false);
}

MD_COMPONENT(DailyRewardsButton);

}  // namespace md
