/*
 * Keeps the calendar's current time in now. InitializeDate sets it from the wall clock or the
 * world clock and then calls OnTimeBase with the outcome; after that TickTime adds the real time
 * elapsed and RefreshTime reads the source again. Both do nothing until isInitialized is set, and
 * both move last_tick_ so that no interval is counted twice.
 */
#include "results/DailyRewardsCore.h"

#include "platform/config.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/wall_clock.h"
#include "results/WorldClockBuilder.h"

#include <cstdlib>

namespace md {

bool DailyRewardsCore::KeepSingleton() {
  if (isSingleton && first_ && first_ != this && !first_->IsDestroyed()) {
    Destroy(&game_object());
    return false;
  }
  if (!first_ || first_->IsDestroyed()) BindInstance(first_);
  return true;
}

Routine DailyRewardsCore::InitializeDate() {
  if (!useWorldClockApi) {
    now = WallClock::Get().Now();
    isInitialized = true;
  } else {
    if (worldClockUrl.empty()) worldClockUrl = Config::GetString("time_service.url");
    using State = WorldClockBuilder::State;
    // The state is tested again after each wait, so calendars that start together can share one
    // request: one asks while the others let frames pass until it succeeds or fails.
    while (WorldClockBuilder::currentState == State::NotInitialized ||
           WorldClockBuilder::currentState == State::Initializing) {
      if (WorldClockBuilder::currentState == State::NotInitialized) {
        Routine ask = WorldClockBuilder::InitializeWorldClock(worldClockUrl, maxRetries, worldClockFMT);
        co_await ask;
      } else {
        co_await NextFrame{};  // another calendar's request is under way
      }
    }
    if (WorldClockBuilder::currentState == State::Initialized) {
      worldClock = WorldClockBuilder::instance;
      now = WorldClockBuilder::CurrentDate();
      isInitialized = true;
    } else {
      isErrorConnect = true;
      errorMessage = WorldClockBuilder::errorMessage;
    }
  }
  // Ticks count from here, so time spent waiting for the answer is not added to now.
  last_tick_ = Time::Realtime();
  OnTimeBase(isErrorConnect);
}

void DailyRewardsCore::TickTime() {
  if (!isInitialized) return;
  const double real = Time::Realtime();
  now = now + TimeSpan::FromSeconds(real - last_tick_);
  last_tick_ = real;
  if (useWorldClockApi) WorldClockBuilder::Mirror(now);
}

void DailyRewardsCore::RefreshTime() {
  if (!isInitialized) return;
  now = useWorldClockApi ? WorldClockBuilder::CurrentDate() : WallClock::Get().Now();
  last_tick_ = Time::Realtime();
}

void DailyRewardsCore::AdvanceTime(TimeSpan span) {
  now = now + span;
  if (useWorldClockApi && isInitialized) WorldClockBuilder::Mirror(now);
}

std::string DailyRewardsCore::GetFormattedTime(TimeSpan span) {
  // Truncated towards zero, whole seconds: 59.9 s left read 00:00:59.
  const int64_t total = span.ticks / TimeSpan::kTicksPerSecond;
  const int64_t s = std::llabs(total);
  // Hours are not wrapped into days: 90061 s reads 25:01:01. The sign comes from the whole
  // seconds, so -0.5 s reads 00:00:00 without a minus.
  return fmt::format("{}{:02}:{:02}:{:02}", total < 0 ? "-" : "", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace md
