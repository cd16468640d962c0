// The human-like driver: the route follower with a person's limits (keys on or off, a reaction
// delay, an unsteady hand). The sweep over traffic seeds and the starting vehicles is the
// figure for how well a person can drive level 1; it runs under the `long` label.

#include "core/keys.h"
#include "mission/hud/UIManager.h"
#include "mission/setup/levelscript.h"
#include "platform/physics_vehicle.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace md {
namespace {

using testing::DrivingGame;

struct LevelRun {
  bool completed = false;
  double seconds = 0.0;  // from the hand-over to the results
};

// Level 1 from the hand-over to the results screen, driven by the human-like driver with the
// assists given.
LevelRun DriveLevel1(int vehicle, int seed, const DrivingAssists& assists) {
  DrivingGame g(1, vehicle, seed);
  LevelRun run;
  if (!g.started()) return run;
  if (!g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 40)) return run;
  VehicleController::SetAssists(assists);
  VehicleController::SetHumanDriver(static_cast<uint32_t>(seed));
  const double start = g.Now();
  // Each counted hit is printed with where it happened, to see what a failed run ran into.
  int hits = UIManager::instance ? UIManager::instance->carhit : 0;
  g.RunUntil(
      [&] {
        if (g.rt().ActiveSceneName() == "Game Over") return true;
        if (UIManager::instance && UIManager::instance->carhit < hits) {
          hits = UIManager::instance->carhit;
          auto* car = g.Player() ? g.Player()->GetComponent<VehicleController>() : nullptr;
          const Vec3 at = car ? car->game_object().Position() : Vec3(0.0f);
          std::printf("  hit at %.1f s, (%.0f, %.0f), %.0f km/h\n", g.Now() - start, at.x, at.z,
                      car ? car->SpeedKmh() : 0.0f);
        }
        return false;
      },
      150);
  run.seconds = g.Now() - start;
  run.completed = keys::kGameOver.Get() == keys::kLevelCompleted;
  return run;
}

TEST(HumanDriverTest, KeysAreOnOrOffAndTheSameSeedDrivesTheSameWay) {
  auto drive = [](uint32_t seed) {
    DrivingGame g(1, 1);
    EXPECT_TRUE(g.started());
    EXPECT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 40));
    VehicleController::SetAssists({});  // the driver's own keys, unassisted
    VehicleController::SetHumanDriver(seed);
    std::vector<float> steer;
    VehicleController* car = g.Player()->GetComponent<VehicleController>();
    for (int i = 0; i < 6 * 60; ++i) {
      g.Frames(1);
      const DriveInput& in = car->input();
      EXPECT_TRUE(in.throttle == 0.0f || in.throttle == 1.0f) << in.throttle;
      EXPECT_TRUE(in.brake == 0.0f || in.brake == 1.0f) << in.brake;
      EXPECT_TRUE(in.steer == -1.0f || in.steer == 0.0f || in.steer == 1.0f) << in.steer;
      steer.push_back(car->steer_angle());
    }
    return steer;
  };
  const auto a = drive(3), b = drive(3), c = drive(4);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(HumanDriverTest, ReactsAQuarterSecondLate) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 40));
  VehicleController* car = g.Player()->GetComponent<VehicleController>();
  VehicleController::SetHumanDriver(1);
  g.Frames(1);
  const double from = g.Now();
  ASSERT_TRUE(g.RunUntil([&] { return car->input().throttle > 0.0f; }, 2));
  EXPECT_NEAR(g.Now() - from, 0.25, 0.05);
}

// The figure: each starting vehicle finishes level 1 in at least 9 of 10 traffic seeds, with the
// assists off and with all of them on; one test per vehicle and setting.
struct SweepCase {
  int vehicle;
  bool assisted;
};

class HumanDriverSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(HumanDriverSweep, Level1InNineOfTenTrafficSeeds) {
  const SweepCase c = GetParam();
  const DrivingAssists assists = c.assisted ? DrivingAssists{true, true, true} : DrivingAssists{};
  const char* setting = c.assisted ? "assists on" : "assists off";
  int done = 0;
  for (int seed = 1; seed <= 10; ++seed) {
    const LevelRun r = DriveLevel1(c.vehicle, seed, assists);
    done += r.completed ? 1 : 0;
    std::printf("%s, vehicle %d seed %2d: %s in %.1f s\n", setting, c.vehicle, seed,
                r.completed ? "finished" : "failed", r.seconds);
  }
  std::printf("%s, vehicle %d: %d of 10\n", setting, c.vehicle, done);
  std::fflush(stdout);
  EXPECT_GE(done, 9) << setting << ", vehicle " << c.vehicle;
}

INSTANTIATE_TEST_SUITE_P(StartingVehicles, HumanDriverSweep,
                         ::testing::Values(SweepCase{1, false}, SweepCase{2, false}, SweepCase{3, false},
                                           SweepCase{1, true}, SweepCase{2, true}, SweepCase{3, true}),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           return std::string(info.param.assisted ? "AssistsOn" : "AssistsOff") + "Vehicle" +
                                  std::to_string(info.param.vehicle);
                         });

}  // namespace
}  // namespace md
