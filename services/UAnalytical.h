#pragma once
// Gameplay analytics: each event is one text, a fixed prefix, sometimes a value, and mostly the
// play time of this object's life as hours:minutes:seconds. The clock counts scaled time, so a
// paused mission adds nothing. The quit event goes out by itself when the application quits.

#include "platform/registry.h"

#include <string>

namespace md {

class UAnalytical : public Component {
 public:
  static void Describe(ClassBuilder<UAnalytical>& c);

  float TotalGamePlayTime = 0.0f;

 private:
  // Summed in double: a float alone drifts by seconds over hours of small frame steps.
  double clock_ = 0.0;

 public:

  void OnLateUpdate() override;
  // The application is quitting (the runtime is torn down).
  void OnDestroy() override;

  // One custom event named by the whole message; dropped when analytics is not initialised.
  void LogEvent(const std::string& Message);
  std::string ConvertToTime(float Seconds) const { return FormatTime(Seconds); }

  void GameQuitLogEvent();
  void OpenGarageEventLog();
  void OpenShopEventLog();
  void MissionOrLevelStartedEventLog(int MissionNumber);
  void MissionResultEventLog(int LevelScore, bool IsMissionSuccessful);
  void ItemPurchaseEventLog(const std::string& ItemName, int ItemPrice);
  void PauseEventLog();
  void BackToMenuFromPauseEventLog();
  void BackToMenuFromMissionResultEventLog();
  void NextFromMissionResultEventLog();

  // The texts, shared with AdsLoader's forwarders.
  static std::string FormatTime(float Seconds);
  static std::string MissionStartedText(int mission, const std::string& time);
  static std::string MissionResultText(int score, bool successful);
  static std::string ItemPurchaseText(const std::string& name, int price);
};

}  // namespace md
