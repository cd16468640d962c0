#pragma once
// The daily-reward calendar's time base: the web time service (through WorldClockBuilder) or
// the device's clock. Once settled, `now` advances with real time every frame the calendar
// ticks, so a paused game does not stop it, and it is read again from the time base when the
// app comes back from the background. DailyRewards builds on it.

#include "platform/date_time.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/ui/types.h"
#include "results/WorldClock.h"

#include <optional>
#include <string>

namespace md {

class DailyRewardsCore : public Component {
 public:
  // --- fields, in the game's declaration order -----------------------------------------------
  int instanceId = 0;
  bool isSingleton = true;
  std::string worldClockUrl;  // empty: configuration "time_service.url"
  std::string worldClockFMT = "yyyy-MM-dd'T'HH:mmzzz";
  bool useWorldClockApi = true;
  std::optional<WorldClock> worldClock;
  std::string errorMessage;
  bool isErrorConnect = false;
  DateTime now{};
  int maxRetries = 3;
  ui::ListenerList<bool, std::string> onInitialize;  // (error, message), once settled
  bool isInitialized = false;

  // Advances `now` by the real time since the last tick (unscaled, never clamped: a long frame
  // must not make the calendar lag).
  void TickTime();
  // Reads `now` from the time base again.
  void RefreshTime();
  // "HH:MM:SS" of a span. The hours are whole hours, so a span of more than a day (a clock
  // set back) reads as 30:00:00, not 06:00:00.
  static std::string GetFormattedTime(TimeSpan span);

  // Moves the calendar's time (and the shared service time) by `span`: QA and scenarios.
  void AdvanceTime(TimeSpan span);

 protected:
  template <typename T>
  static void DescribeCore(ClassBuilder<T>& c) {
    c.template Field<int>("instanceId", &T::instanceId);
    c.template Field<bool>("isSingleton", &T::isSingleton);
    c.template Field<std::string>("worldClockUrl", &T::worldClockUrl);
    c.template Field<std::string>("worldClockFMT", &T::worldClockFMT);
    c.template Field<bool>("useWorldClockApi", &T::useWorldClockApi);
    c.template Field<std::string>("errorMessage", &T::errorMessage);
    c.template Field<bool>("isErrorConnect", &T::isErrorConnect);
    c.template Field<DateTime>("now", &T::now);
    c.template Field<int>("maxRetries", &T::maxRetries);
    c.template Field<bool>("isInitialized", &T::isInitialized);
    c.Op("TickTime", static_cast<void (T::*)()>(&T::TickTime));
    c.Op("RefreshTime", static_cast<void (T::*)()>(&T::RefreshTime));
  }

  // Removes a second calendar; true when this one stays.
  bool KeepSingleton();
  // Settles the time base; then the subclass's OnTimeBase(error) runs.
  Routine InitializeDate();
  virtual void OnTimeBase(bool error) = 0;

 private:
  static inline DailyRewardsCore* first_ = nullptr;  // the calendar that stays when isSingleton
  double last_tick_ = 0.0;  // the runtime's real time at the last tick
};

}  // namespace md
