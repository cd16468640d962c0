/*
 * Turns gameplay moments into text messages and hands them to the analytics service. OnLateUpdate
 * advances the play clock; the events that carry a time read its float copy, format it with
 * ConvertToTime and append it to their prefix. All of them leave through LogEvent, the one place
 * here that calls the service. The static text builders use no object state, so other code can
 * produce the same wording without an instance.
 */
#include "services/UAnalytical.h"

#include "platform/runtime.h"
#include "platform/services/analytics.h"

#include <cmath>

namespace md {

void UAnalytical::Describe(ClassBuilder<UAnalytical>& c) {
  c.Field("TotalGamePlayTime", &UAnalytical::TotalGamePlayTime);
  c.Op("LogEvent", &UAnalytical::LogEvent);
  c.Op("GameQuitLogEvent", &UAnalytical::GameQuitLogEvent);
  c.Op("OpenGarageEventLog", &UAnalytical::OpenGarageEventLog);
  c.Op("OpenShopEventLog", &UAnalytical::OpenShopEventLog);
  c.Op("MissionOrLevelStartedEventLog", &UAnalytical::MissionOrLevelStartedEventLog);
  c.Op("PauseEventLog", &UAnalytical::PauseEventLog);
  c.Op("BackToMenuFromPauseEventLog", &UAnalytical::BackToMenuFromPauseEventLog);
  c.Op("BackToMenuFromMissionResultEventLog", &UAnalytical::BackToMenuFromMissionResultEventLog);
  c.Op("NextFromMissionResultEventLog", &UAnalytical::NextFromMissionResultEventLog);
  c.Op("MissionResultEventLog", &UAnalytical::MissionResultEventLog);
  c.Op("ItemPurchaseEventLog", &UAnalytical::ItemPurchaseEventLog);
}

// The double holds the precise sum and the public float mirrors it. The float was last written as
// the cast of the double, so any difference means that someone assigned it, and the clock then
// restarts from the assigned value.
void UAnalytical::OnLateUpdate() {
  // Scaled: a mission paused at time scale 0 adds nothing.
  if (TotalGamePlayTime != static_cast<float>(clock_)) clock_ = TotalGamePlayTime;  // set from outside
  clock_ += Time::Delta();
  TotalGamePlayTime = static_cast<float>(clock_);
}

void UAnalytical::OnDestroy() {
  // The long-lived object goes only when the application quits; a copy living in a scene goes
  // with every scene change, which is no quit.
  if (game_object().IsPersistent()) GameQuitLogEvent();
}

// Fields are not padded with zeros: 3725.9 seconds gives 1 hour, leaves 125.9, then 2 minutes and
// 5 seconds, so the text is "1:2:5".
std::string UAnalytical::FormatTime(float Seconds) {
  // Truncated towards zero at every step, in whole seconds as the clock is a float.
  const double total = static_cast<double>(Seconds);
  const auto h = static_cast<int64_t>(std::trunc(total / 3600.0));
  const double r = total - static_cast<double>(h) * 3600.0;
  const auto m = static_cast<int64_t>(std::trunc(r / 60.0));
  const auto s = static_cast<int64_t>(std::trunc(r - static_cast<double>(m) * 60.0));
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

// The time arrives already formatted, which lets a caller without this clock supply its own.
// Mission 3 at "0:1:5" gives "MissionStarted_MissionNumber:3_GameTime0:1:5".
std::string UAnalytical::MissionStartedText(int mission, const std::string& time) {
  return "MissionStarted_MissionNumber:" + std::to_string(mission) + "_GameTime" + time;
}

// Both outcomes share the "MissionComplete" prefix; only the status at the end tells a failure
// from a success.
std::string UAnalytical::MissionResultText(int score, bool successful) {
  return "MissionComplete_Score:" + std::to_string(score) + "Mission Status:" +
         (successful ? " Successfull" : " Failed");
}

std::string UAnalytical::ItemPurchaseText(const std::string& name, int price) {
  return "ItemPurchased_Name:" + name + "_ItemPrice:" + std::to_string(price);
}

void UAnalytical::LogEvent(const std::string& Message) { Analytics::LogEvent(Message); }

// Called from OnDestroy for the persistent object, and also registered as an op, so it can be
// triggered by name as well.
void UAnalytical::GameQuitLogEvent() {
  LogEvent("GameQuit_GameplayTime: " + ConvertToTime(TotalGamePlayTime));
}
void UAnalytical::OpenGarageEventLog() {
  LogEvent("GarageOpened_GamePlayTime:" + ConvertToTime(TotalGamePlayTime));
}
void UAnalytical::OpenShopEventLog() { LogEvent("ShopOpened_GameTime:" + ConvertToTime(TotalGamePlayTime)); }
void UAnalytical::MissionOrLevelStartedEventLog(int MissionNumber) {
  LogEvent(MissionStartedText(MissionNumber, ConvertToTime(TotalGamePlayTime)));
}
// Unlike the mission start, the result carries the score and status but no play time.
void UAnalytical::MissionResultEventLog(int LevelScore, bool IsMissionSuccessful) {
  LogEvent(MissionResultText(LevelScore, IsMissionSuccessful));
}
void UAnalytical::ItemPurchaseEventLog(const std::string& ItemName, int ItemPrice) {
  LogEvent(ItemPurchaseText(ItemName, ItemPrice));
}
void UAnalytical::PauseEventLog() { LogEvent("GamePaused_AtGameTime:" + ConvertToTime(TotalGamePlayTime)); }
void UAnalytical::BackToMenuFromPauseEventLog() {
  LogEvent("BackToMenuFromPause_GameTime:" + ConvertToTime(TotalGamePlayTime));
}
void UAnalytical::BackToMenuFromMissionResultEventLog() {
  LogEvent("BackToMenuFromMission_GameTime:" + ConvertToTime(TotalGamePlayTime));
}
void UAnalytical::NextFromMissionResultEventLog() {
  LogEvent("NextMissionFromGameOver_GameTime" + ConvertToTime(TotalGamePlayTime));
}

MD_COMPONENT(UAnalytical);

}  // namespace md
