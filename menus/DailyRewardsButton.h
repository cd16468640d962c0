#pragma once
// The main menu's DAILY REWARD button: its second line tells at a glance what the calendar has
// ("CHECKING TIME..." while the time base settles, "READY!" with the button pulsing when a
// reward waits, "NEXT IN HH:MM:SS" while counting down, "UNAVAILABLE" when no time service
// answered), and a tap opens the calendar's window, or says why it cannot.

#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace md {

class BubbleFast;
class DailyRewards;
class DailyRewardsInterface;

class DailyRewardsButton : public Component {
 public:
  static void Describe(ClassBuilder<DailyRewardsButton>& c);
  static constexpr std::string_view kUnavailableToast =
      "Daily rewards need the time service, which did not answer. Try again next time you play.";

  DailyRewards* dailyRewards = nullptr;
  DailyRewardsInterface* panel = nullptr;
  GameObject* window = nullptr;  // shown by Open, hidden by Close
  ui::Text* statusText = nullptr;
  BubbleFast* pulse = nullptr;
  ui::Image* face = nullptr;  // gold while a reward waits
  ui::Text* label = nullptr;

  void OnUpdate() override;
  void Open();
  void Close();
};

}  // namespace md
