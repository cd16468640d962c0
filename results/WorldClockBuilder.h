#pragma once
// The web time service's client, shared by every calendar of the run. InitializeWorldClock asks
// the service (over the game's HTTP client, awaited by a routine, never blocking the frame) up
// to `maxRetries` failed attempts in this run in total, then parses currentDateTime with the
// calendar's pattern. A second calendar that starts meanwhile waits for this request instead of
// sending its own.
//
// An answer that is not JSON, or whose time does not fit the pattern, counts as a failed attempt
// like a refused connection: the next attempt may well get a whole answer.
//
// The service time runs on with the runtime's real time from the moment of the answer, whether
// or not a calendar is on screen to tick it: a calendar that starts after a mission starts from
// the time it is now, not from when the last calendar stopped looking.

#include "platform/date_time.h"
#include "platform/routine.h"
#include "results/WorldClock.h"

#include <optional>
#include <string>

namespace md {

class WorldClockBuilder {
 public:
  enum class State { NotInitialized = 0, Initializing = 1, Initialized = 2, FailedToInitialize = 3 };

  static inline std::string errorMessage;
  static inline int connectrionRetries = 0;  // failed attempts so far in this run
  static inline std::optional<WorldClock> instance;
  static inline DateTime worldClockDate{};
  static inline State currentState = State::NotInitialized;

  // The service time now: worldClockDate plus the real time since it was last set.
  static DateTime CurrentDate();
  // Sets worldClockDate to a calendar's time (its tick).
  static void Mirror(DateTime t);

  static Routine InitializeWorldClock(std::string worldClockUrl, int maxRetries, std::string worldClockFMT);

  // A new run: forgets the answer and the failures (the game calls it at start; tests too).
  static void Reset();

 private:
  static inline double set_at_ = 0.0;  // the runtime's real time when worldClockDate was set
};

}  // namespace md
