#pragma once
// The device's own clock: the date and time the phone shows, with its local UTC offset.
// Game code reaches the clock of the running game through `WallClock::Get()`: each runtime has
// its own, made with it and gone with it, so a new game (or a second one in the same process)
// starts on the system time. QA and tests move it (a shift, or a fixed reading that stands
// still) to walk the calendar through days without waiting for them.

#include "platform/date_time.h"

#include <optional>

namespace md {

class WallClock {
 public:
  // The running game's clock; while no game runs, the system time (which nothing can move:
  // a move made then is forgotten by the next Get).
  static WallClock& Get();

  // Now, at the local offset.
  DateTime Now() const;
  int UtcOffsetMinutes() const;

  // Moves the clock by `span` (negative: back).
  void Shift(TimeSpan span);
  // Makes the clock read `t` and stand still there (until the next SetNow or Release).
  void SetNow(DateTime t);
  // Back to the system time (shifts and fixed readings forgotten).
  void Release();
  // A time zone other than the system's (nullopt: the system's).
  void SetUtcOffsetMinutes(std::optional<int> minutes) { offset_ = minutes; }

 private:
  TimeSpan shift_{};
  std::optional<DateTime> fixed_;
  std::optional<int> offset_;
};

}  // namespace md
