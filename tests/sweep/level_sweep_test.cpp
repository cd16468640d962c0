// Every level played through by the autopilot on the fixed traffic seed: with the vehicle the level
// table says it suits (three stars), and with the Rescue Copter (which flies the road's route low
// and sets down at its end), each mission must end completed inside its time limit. Slow
// (minutes), so it is a test binary of its own: the suited vehicles run with the sweeps in CI,
// the copter on the road levels only in the long run.

#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace md {
namespace {

constexpr int kCopter = 8;

struct LevelRun {
  int level;
  int vehicle;
  int time_limit;
};

void PrintTo(const LevelRun& r, std::ostream* os) { *os << "level " << r.level << ", vehicle " << r.vehicle; }

// Each level with the vehicle it suits (the copter's own levels among them), or the copter on
// every road level.
std::vector<LevelRun> Runs(bool copter_on_roads) {
  std::ifstream in(std::string(MD_CONTENT_DIR) + "/tables/levels.json");
  const nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
  std::vector<LevelRun> runs;
  if (!rows.is_array()) return runs;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int level = static_cast<int>(i) + 1;
    const int vehicle = rows[i].value("vehicle", 1);
    const int limit = rows[i].value("time", 0);
    if (!copter_on_roads) {
      runs.push_back({level, vehicle, limit});
    } else if (vehicle != kCopter) {
      runs.push_back({level, kCopter, limit});
    }
  }
  return runs;
}

struct Outcome {
  bool over = false;
  std::string game_over, hit_over;
  int time_left = 0, stars = 0;
};

Outcome Play(const LevelRun& r) {
  testing::DrivingGame g(r.level, r.vehicle);
  Outcome o;
  if (!g.started()) return o;
  VehicleController::SetAutopilot(true);
  // The opening stops the clock for a while: allow for it on top of the limit.
  o.over = g.RunUntil([&] { return g.rt().ActiveSceneName() == "Game Over"; }, r.time_limit + 60.0);
  VehicleController::SetAutopilot(false);
  o.game_over = g.prefs().GetString("GameOver", "");
  o.hit_over = g.prefs().GetString("HitOver", "");
  o.time_left = g.prefs().GetInt("Time", 0);
  o.stars = g.prefs().GetInt("Stars", 0);
  return o;
}

TEST(LevelSweepTable, HasARowForEveryLevel) { EXPECT_EQ(Runs(false).size(), 20u); }

// The vehicle a level suits, driven cleanly, finishes with three stars: the limits are tuned so
// that a clean drive is what three stars take (the left-over time is printed to tune them by).
class LevelSweep : public ::testing::TestWithParam<LevelRun> {};

TEST_P(LevelSweep, TheSuitedVehicleFinishesWithThreeStars) {
  const LevelRun r = GetParam();
  const Outcome o = Play(r);
  ASSERT_TRUE(o.over) << "still playing after " << r.time_limit + 60 << " s";
  ASSERT_EQ(o.game_over, "LevelCompleted") << "HitOver " << o.hit_over;
  std::printf("level %d vehicle %d: %d s of %d left\n", r.level, r.vehicle, o.time_left, r.time_limit);
  EXPECT_EQ(o.stars, 3) << o.time_left << " s left";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSweep, ::testing::ValuesIn(Runs(false)),
                         [](const ::testing::TestParamInfo<LevelRun>& info) {
                           return "Level" + std::to_string(info.param.level) + "_Vehicle" +
                                  std::to_string(info.param.vehicle);
                         });

// The copter finishes every road level too, inside its limit: it flies the route low and sets
// down at its end.
class CopterSweep : public ::testing::TestWithParam<LevelRun> {};

TEST_P(CopterSweep, TheCopterFinishesTheRoadLevelInsideItsLimit) {
  const LevelRun r = GetParam();
  const Outcome o = Play(r);
  ASSERT_TRUE(o.over) << "still playing after " << r.time_limit + 60 << " s";
  EXPECT_EQ(o.game_over, "LevelCompleted") << "HitOver " << o.hit_over;
  std::printf("level %d copter: %d s of %d left\n", r.level, o.time_left, r.time_limit);
}

INSTANTIATE_TEST_SUITE_P(Levels, CopterSweep, ::testing::ValuesIn(Runs(true)),
                         [](const ::testing::TestParamInfo<LevelRun>& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace md
