/*
 * Tells the time from the system clock or a fixed reading, with a shift added to either. The
 * offset is chosen separately: the one set by hand, else the system's at that moment.
 */
#include "platform/wall_clock.h"

#include "platform/runtime.h"

#include <chrono>
#include <ctime>

namespace md {
namespace {

int SystemOffsetMinutes() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes.
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace

WallClock& WallClock::Get() {
  if (WallClock* game = Runtime::CurrentModuleState<WallClock>()) return *game;
  static WallClock system;
  system.Release();
  return system;
}

int WallClock::UtcOffsetMinutes() const { return offset_ ? *offset_ : SystemOffsetMinutes(); }

DateTime WallClock::Now() const {
  if (fixed_) return (*fixed_ + shift_).At(UtcOffsetMinutes());
  using namespace std::chrono;
  const int64_t ticks =
      duration_cast<duration<int64_t, std::ratio<1, TimeSpan::kTicksPerSecond>>>(system_clock::now().time_since_epoch())
          .count();
  return DateTime{ticks, UtcOffsetMinutes()} + shift_;
}

void WallClock::Shift(TimeSpan span) { shift_ = shift_ + span; }

void WallClock::SetNow(DateTime t) {
  fixed_ = t;
  // An earlier shift would move the reading away from t; a later Shift still moves it. The chosen
  // UTC offset is kept.
  shift_ = {};
}

void WallClock::Release() {
  fixed_.reset();
  shift_ = {};
  offset_.reset();
}

}  // namespace md
