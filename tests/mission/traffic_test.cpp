// Road traffic on the shipped level 1: cars give way to the player's vehicle, on a straight and
// round a bend where a look straight ahead does not see it.

#include "mission/traffic/TrafficCar.h"
#include "mission/traffic/TrafficLane.h"
#include "mission/traffic/TrafficSpawner.h"
#include "mission/hud/UIManager.h"
#include "mission/setup/levelscript.h"
#include "mission/object_helpers.h"
#include "platform/physics.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

using testing::DrivingGame;

struct YieldCase {
  const char* name;
  float player_s;  // metres along level 1's lane where the player's vehicle stands
  float car_s;     // where the traffic car starts
};

// Level 1's lane runs north up x = 163.5, west along z = 163.5, then south down x = -3.5.
class TrafficYieldTest : public ::testing::TestWithParam<YieldCase> {};

TEST_P(TrafficYieldTest, AStandingPlayerIsWaitedForNotHit) {
  const YieldCase& c = GetParam();
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 40));
  // Only the car of the test on the road.
  GameObject* spawner = g.Find("TraficSpaw");
  ASSERT_NE(spawner, nullptr);
  const Template* sedan = spawner->GetComponent<TrafficSpawner>()->carTemplates.at(0);
  spawner->SetActive(false);
  for (GameObject* car : g.rt().FindObjectsWithTag("TrafficCar")) Destroy(car);
  g.Frames(1);
  TrafficLane* lane = g.Find("Levels/Level1/Traffic")->GetComponent<TrafficLane>();
  ASSERT_NE(lane, nullptr);

  // The player's vehicle stands across the lane, crosswise, brakes on.
  Vec3 dir;
  const Vec3 at = lane->PointAt(c.player_s, &dir);
  GameObject* player = g.Player();
  const Quat across = glm::angleAxis(glm::radians(YawDegrees(dir) + 90.0f), Vec3(0, 1, 0));
  player->GetComponent<Rigidbody>()->MovePosition(at + Vec3(0, 0.6f, 0), across);
  VehicleController::SetScriptedInput(DriveInput{0.0f, 0.0f, 0.0f, true});
  g.Seconds(1.0);

  GameObject* car = g.rt().Instantiate(*sedan, lane->PointAt(c.car_s), Quat(1, 0, 0, 0));
  ASSERT_NE(car, nullptr);
  auto* driver = car->GetComponent<TrafficCar>();
  driver->lane = lane;
  driver->distance = c.car_s;
  driver->speed = lane->speed / 3.6f;
  driver->Place();
  g.Seconds(12.0);

  EXPECT_EQ(UIManager::instance->carhit, UIManager::kHitAllowance);
  EXPECT_LT(driver->speed, 0.1f);
  EXPECT_LT(driver->distance, c.player_s);
  EXPECT_GT(glm::length(car->Position() - player->Position()), 3.5f);
}

INSTANTIATE_TEST_SUITE_P(Level1, TrafficYieldTest,
                         ::testing::Values(YieldCase{"Straight", 384.0f, 344.0f},
                                           YieldCase{"RoundTheBend", 330.0f, 300.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace md
