// A player's road across a restart: the game binary claims day 1 in one run and, started again an
// hour later on the same data folder, counts down from that claim and offers day 2 a day after it.
// Each run starts its own time service (the scenario's time_service step) told the time of that run.

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace md {
namespace {

struct GameRun {
  int exit_code = -1;
  nlohmann::json report;
};

GameRun Play(const testing::TempDir& dir, const std::string& name, const std::string& script) {
  const auto path = dir / (name + ".json");
  std::ofstream(path) << script;
  const std::string command = std::string(MD_GAME_BINARY) + " --headless --script " + path.string() +
                              " --data-dir " + (dir / "data").string() + " 2>/dev/null";
  GameRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return run;
  std::string out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  const int status = ::pclose(pipe.release());
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.report = nlohmann::json::parse(out, nullptr, false);
  return run;
}

std::string FailedSteps(const GameRun& run) {
  std::string out;
  if (!run.report.is_object()) return "no report";
  for (const auto& s : run.report["steps"]) {
    if (!s["ok"].get<bool>()) out += s["message"].get<std::string>() + "\n";
  }
  return out;
}

TEST(DailyRewardsRoad, ClaimSurvivesARestartAndTheNextDayFollowsIt) {
  testing::TempDir dir;
  const GameRun first = Play(dir, "first", R"({"steps": [
    {"time_service": {"time": "2026-12-25T09:00:00Z", "offset_minutes": 60}},
    {"device_clock": {"set": "2026-12-25T10:00:30+01:00", "utc_offset_minutes": 60}},
    {"tap": "PrivacyCanvas/Panel/Accept"},
    {"until": {"scene": "Menu"}, "timeout": 5},
    {"until": {"text": "READY!"}, "timeout": 120},
    {"tap": "Canvas/Daily Reward"},
    {"tap": "Canvas/DailyRewards/Window/Panel/Claim"},
    {"expect": {"pref": "TotalEarning", "equals": 100}}
  ]})");
  ASSERT_EQ(first.exit_code, 0) << FailedSteps(first);

  // An hour later: 23 hours to go, counted from the stored claim.
  const GameRun second = Play(dir, "second", R"({"steps": [
    {"time_service": {"time": "2026-12-25T10:00:00Z", "offset_minutes": 60}},
    {"device_clock": {"set": "2026-12-25T11:00:30+01:00", "utc_offset_minutes": 60}},
    {"until": {"scene": "Menu"}, "timeout": 10},
    {"until": {"field": "DailyRewards.isInitialized", "equals": true}, "timeout": 120},
    {"expect": {"field": "DailyRewards.availableReward", "equals": 0}},
    {"expect": {"pref": "LastReward", "equals": 1}},
    {"calendar": {"advance_hours": 22.99}},
    {"frames": 2},
    {"expect": {"field": "DailyRewards.availableReward", "equals": 0}},
    {"calendar": {"advance_hours": 0.02}},
    {"until": {"text": "READY!"}, "timeout": 2},
    {"tap": "Canvas/Daily Reward"},
    {"tap": "Canvas/DailyRewards/Window/Panel/Claim"},
    {"expect": {"text": "Day 2"}},
    {"expect": {"pref": "TotalEarning", "equals": 300}},
    {"time_service": {"requests": 1}}
  ]})");
  EXPECT_EQ(second.exit_code, 0) << FailedSteps(second);
}

}  // namespace
}  // namespace md
