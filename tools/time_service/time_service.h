#pragma once
// A web time service to run the daily-reward calendar against: a small HTTP/1.1 server on
// 127.0.0.1 (a free port unless one is asked for) that answers every GET with the time as a
// JSON object:
//
//   {"currentDateTime": "2026-12-25T10:00+00:00", "utcOffset": "00:00:00",
//    "isDayLightSavingsTime": false, "dayOfTheWeek": "Friday", "timeZoneName": "UTC",
//    "currentFileTime": 134112600000000000, "ordinalDate": "2026-359", "serviceResponse": null}
//
// It can be told to misbehave: answer late, fail a number of requests (HTTP 500), send broken
// JSON, a time in another format, or no time at all. Settings change while it runs, from the
// process that owns it (Set) or from anyone over HTTP:
//
//   POST /control  {"time": "2026-12-25T10:00:00Z", "advance_hours": 24, "offset_minutes": 60,
//                   "fail": 2, "delay": 1.5, "answer": "ok"}      -> the state, as below
//   GET  /control  -> {"requests": 3, "failures_left": 0, "time": "...", ...}
//
// "answer": "ok", "broken_json", "other_format" (25/12/2026 10:00:00), "no_time" (the object
// without currentDateTime) or "error" (every request fails). "time" fixes the service's clock at
// that instant, from where it runs on with real time; without it the service tells the system
// time. Requests to /control are not counted.
//
// One thread serves every connection (poll, no blocking on a slow client); it stops when the
// object is destroyed.

#include "platform/date_time.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace md::tools {

enum class TimeAnswer { kOk, kBrokenJson, kOtherFormat, kNoTime, kError };

struct TimeServiceSettings {
  std::optional<DateTime> time;  // the clock reads this at `set_at` (nullopt: system time)
  TimeSpan shift{};              // added to whichever clock
  int offset_minutes = 0;        // the time zone the answer is written in
  int fail = 0;                  // requests still to fail with HTTP 500
  double delay_seconds = 0.0;    // every answer this late
  TimeAnswer answer = TimeAnswer::kOk;
};

class TimeService {
 public:
  // Listens on 127.0.0.1:`port` (0: a free one). `error` says why when it could not.
  explicit TimeService(int port = 0, TimeServiceSettings settings = {});
  ~TimeService();
  TimeService(const TimeService&) = delete;
  TimeService& operator=(const TimeService&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // The address the calendar asks.
  std::string Url() const;

  // Applies a control object (the form POST /control takes). False with the reason when a
  // member is unknown or of the wrong kind; nothing changes then.
  bool Control(const std::string& json_text, std::string* error);
  void Set(const TimeServiceSettings& settings);
  TimeServiceSettings settings() const;
  // The time the service tells now.
  DateTime Now() const;
  // Time requests answered or failed so far (not /control).
  int requests() const { return requests_; }
  // The state as GET /control shows it.
  std::string StateJson() const;

  // The body of a time answer for `t` (exposed for the tests of the format).
  static std::string AnswerBody(const DateTime& t, TimeAnswer answer);

 private:
  struct Connection;
  void Serve();
  void Respond(Connection& c);
  DateTime NowLocked() const;

  int fd_ = -1;
  int port_ = 0;
  std::string error_;
  mutable std::mutex mutex_;
  TimeServiceSettings settings_;
  double set_at_ = 0.0;  // steady seconds when settings_.time was set
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace md::tools
