/*
 * Draws one reward card from its day, reward and state. These fields are only read when Refresh
 * runs, so a change to them shows after the next call. Refresh fills the texts and picture first,
 * then derives the claimed mark, the pulse and the colours from the state, skipping whichever
 * widgets are not set.
 */
#include "results/DailyRewardUI.h"

#include "effects/BubbleFast.h"

#include <string>

namespace md {
namespace {

const Color kAvailableFace{1.0f, 0.78f, 0.20f, 1.0f};
const Color kClaimedFace{0.10f, 0.30f, 0.19f, 1.0f};
const Color kWaitingFace{0.20f, 0.24f, 0.32f, 1.0f};
const Color kAvailableStrip{0.16f, 0.62f, 0.33f, 1.0f};
const Color kClaimedStrip{0.16f, 0.62f, 0.33f, 1.0f};
const Color kWaitingStrip{0.12f, 0.15f, 0.21f, 1.0f};
const Color kDarkText{0.07f, 0.09f, 0.14f, 1.0f};
const Color kLightText{1.0f, 1.0f, 1.0f, 1.0f};
const Color kGoldCoin{1.0f, 0.78f, 0.20f, 1.0f};
const Color kDeepCoin{0.80f, 0.45f, 0.05f, 1.0f};  // stands out on the gold face

}  // namespace

void DailyRewardUI::Describe(ClassBuilder<DailyRewardUI>& c) {
  c.Field("checkIn", &DailyRewardUI::checkIn);
  c.Field("claimImageBG", &DailyRewardUI::claimImageBG);
  c.Field("claimStatusImages", &DailyRewardUI::claimStatusImages);
  c.Field("dailyRewardText", &DailyRewardUI::dailyRewardText);
  c.Field("day", &DailyRewardUI::day);
  c.Field("reward", &DailyRewardUI::reward);
  c.Field("state", &DailyRewardUI::state);
  c.Field("dayText", &DailyRewardUI::dayText);
  c.Field("unitText", &DailyRewardUI::unitText);
  c.Field("rewardImage", &DailyRewardUI::rewardImage);
  c.Op("Refresh", &DailyRewardUI::Refresh);
}

void DailyRewardUI::OnCreate() { BindInstance(_instance); }

void DailyRewardUI::Refresh() {
  // A reward of 1 or more shows its amount here and its unit in unitText: 50 with COINS reads 50
  // and COINS. With 0 the unit takes the amount's place and unitText is emptied, so no 0 is shown.
  if (dailyRewardText) dailyRewardText->text = reward.reward >= 1 ? std::to_string(reward.reward) : reward.unit;
  if (unitText) unitText->text = reward.reward >= 1 ? reward.unit : std::string();
  if (dayText) dayText->text = "DAY " + std::to_string(day);
  // An empty sprite name leaves the card the picture it already has.
  if (rewardImage && !reward.sprite.empty()) rewardImage->sprite = reward.sprite;

  BubbleFast* pulse = game_object().GetComponent<BubbleFast>();
  const bool available = state == DailyRewardState::UNCLAIMED_AVAILABLE;
  const bool claimed = state == DailyRewardState::CLAIMED;
  if (checkIn) checkIn->game_object().SetActive(claimed);
  if (pulse) pulse->SetEnabled(available);
  // A state that is neither available nor claimed takes the waiting colours, here and on the
  // strip.
  if (claimImageBG) claimImageBG->color = available ? kAvailableFace : claimed ? kClaimedFace : kWaitingFace;
  if (claimStatusImages) {
    claimStatusImages->color = available ? kAvailableStrip : claimed ? kClaimedStrip : kWaitingStrip;
  }
  // Dark text on the gold face of the day to claim.
  const Color ink = available ? kDarkText : kLightText;
  if (dailyRewardText) dailyRewardText->color = ink;
  if (dayText) dayText->color = ink;
  if (unitText) unitText->color = ink;
  if (rewardImage) rewardImage->color = available ? kDeepCoin : kGoldCoin;
}

MD_COMPONENT(DailyRewardUI);

}  // namespace md
