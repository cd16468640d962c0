// Scenario steps that drive the daily-reward calendar's time, so a scenario can walk a week of
// claims headless:
//   {"time_service": {"time": "2026-12-25T10:00:00Z", "fail": 2, "delay": 0.5, "answer": "ok",
//                     "advance_hours": 24, "offset_minutes": 60}}
//       starts the web time service in this process on 127.0.0.1 at a free port (the first time)
//       and points "time_service.url" at it, then applies the settings (tools/time_service);
//       run it before the menu starts. {"time_service": {"requests": 3}} checks how many time
//       requests it has had.
//   {"device_clock": {"set": "2026-12-25T10:00:30Z", "shift_hours": -24, "utc_offset_minutes": 60,
//                     "release": true}}
//       the device's clock: a fixed reading, a shift, another time zone, or back to the system.
//   {"calendar": {"advance_hours": 23.5}}
//       moves the time of every live calendar (and the service time it keeps) forward.

#include "app/runner.h"
#include "platform/config.h"
#include "platform/runtime.h"
#include "platform/wall_clock.h"
#include "results/DailyRewardsCore.h"
#include "tools/time_service/time_service.h"

#include <memory>

namespace md {
namespace {

std::unique_ptr<tools::TimeService>& Service() {
  static std::unique_ptr<tools::TimeService> service;
  return service;
}

StepResult StepTimeService(Runner&, const nlohmann::json& step) {
  const auto& args = step["time_service"];
  if (!args.is_object()) return {false, "time_service takes an object of settings"};
  auto& service = Service();
  if (!service) {
    service = std::make_unique<tools::TimeService>(0);
    if (!service->ok()) {
      const std::string why = service->error();
      service.reset();
      return {false, "time_service: " + why};
    }
    Config::Override("time_service.url", service->Url());
  }
  nlohmann::json settings = args;
  if (settings.contains("requests")) {
    const auto want = settings["requests"];
    settings.erase("requests");
    if (!want.is_number_integer()) return {false, "time_service.requests takes a whole number"};
    if (service->requests() != want.get<int>()) {
      return {false, "the time service had " + std::to_string(service->requests()) + " requests, expected " +
                         want.dump()};
    }
  }
  std::string why;
  if (!settings.empty() && !service->Control(settings.dump(), &why)) return {false, "time_service: " + why};
  return {true, "time service at " + service->Url() + ": " + service->StateJson()};
}

StepResult StepDeviceClock(Runner&, const nlohmann::json& step) {
  const auto& args = step["device_clock"];
  if (!args.is_object()) return {false, "device_clock takes an object"};
  WallClock& clock = WallClock::Get();
  for (const auto& [key, v] : args.items()) {
    if (key == "release" && v.is_boolean()) {
      if (v.get<bool>()) clock.Release();
    } else if (key == "set" && v.is_string()) {
      const auto t = ParseRoundTrip(v.get<std::string>());
      if (!t) return {false, "device_clock.set needs an ISO 8601 date-time, got " + v.dump()};
      clock.SetNow(*t);
    } else if (key == "shift_hours" && v.is_number()) {
      clock.Shift(TimeSpan::FromSeconds(v.get<double>() * 3600.0));
    } else if (key == "utc_offset_minutes" && v.is_number_integer() && std::abs(v.get<int>()) <= 14 * 60) {
      clock.SetUtcOffsetMinutes(v.get<int>());
    } else {
      return {false, "device_clock: unknown or malformed member \"" + key + "\": " + v.dump()};
    }
  }
  return {true, "device clock reads " + FormatRoundTrip(clock.Now())};
}

StepResult StepCalendar(Runner& r, const nlohmann::json& step) {
  const auto& args = step["calendar"];
  if (!args.is_object() || !args["advance_hours"].is_number()) {
    return {false, "calendar takes {\"advance_hours\": hours}"};
  }
  const auto calendars = r.game().runtime().FindObjectsOfType<DailyRewardsCore>();
  if (calendars.empty()) return {false, "no live daily-reward calendar"};
  const TimeSpan span = TimeSpan::FromSeconds(args["advance_hours"].get<double>() * 3600.0);
  for (DailyRewardsCore* c : calendars) {
    if (!c->isInitialized) return {false, "the calendar's time base is not settled yet"};
    c->AdvanceTime(span);
  }
  return {true, "calendar time " + FormatRoundTrip(calendars.front()->now)};
}

[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("time_service", StepTimeService);
  Runner::AddStep("device_clock", StepDeviceClock);
  Runner::AddStep("calendar", StepCalendar);
  return true;
}();

}  // namespace
}  // namespace md
