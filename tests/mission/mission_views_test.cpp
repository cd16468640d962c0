// The driving camera's other views on the shipped "Game Play" scene: the VIEW button's three
// views, the circling view of a wreck, and the view from above where a fire crew takes over.

#include "mission/cameras/CameraShake.h"
#include "mission/cameras/GamPlayCamRotate.h"
#include "mission/cameras/MenuCamRotate.h"
#include "mission/cameras/SmoothFollowCamera.h"
#include "mission/setup/levelscript.h"
#include "platform/physics.h"
#include "platform/physics_camera.h"
#include "platform/physics_vehicle.h"
#include "platform/ui/automation.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace md {
namespace {

using testing::DrivingGame;

// A timed-out hand-over returns from this helper only, and the calling test carries on after it.
void ToTheDrive(DrivingGame& g) {
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  g.Seconds(1.5);
}

// Height is left out so that a raised camera does not count as farther away: (3, 10, 4) and the
// origin are 5 apart.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(MissionViewsTest, TheViewButtonGoesFromTheChaseViewToTheViewFromAboveToTheCloseViewAndBack) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ToTheDrive(g);
  GameObject* rig = g.Find("VehicleCameraRig");
  auto* chase = rig->GetComponent<VehicleCamera>();
  auto* close = rig->GetComponent<SmoothFollowCamera>();
  // The wait after each tap gives the camera time to settle in its new view before its position is
  // measured.
  auto tap = [&] {
    ASSERT_TRUE(ui::Tap(g.rt(), "Canvas/Controls/TopDown").ok);
    g.Seconds(1.5);
  };
  // The three views rest on two components: the chase view is VehicleCamera enabled with topDown
  // off, the view from above is the same component with topDown on, and the close view is
  // SmoothFollowCamera enabled with VehicleCamera off.
  EXPECT_TRUE(chase->enabled() && !chase->topDown && !close->enabled());
  tap();
  EXPECT_TRUE(chase->topDown);
  EXPECT_GT(rig->Position().y - g.Player()->Position().y, 15.0f);
  tap();
  EXPECT_FALSE(chase->enabled());
  EXPECT_TRUE(close->enabled());
  EXPECT_EQ(close->tempObj.get(), g.Player());
  // Closer behind the vehicle than the chase view, looking at it.
  EXPECT_NEAR(Flat(rig->Position(), g.Player()->Position()), close->distance, 0.5f);
  EXPECT_LT(close->distance, chase->distance);
  EXPECT_LT(rig->Position().y - g.Player()->Position().y, 4.5f);
  tap();
  EXPECT_TRUE(chase->enabled() && !chase->topDown && !close->enabled());
}

TEST(MissionViewsTest, AWreckIsWatchedFromACameraThatJoltsThenCirclesIt) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ToTheDrive(g);
  GameObject* rig = g.Find("VehicleCameraRig");
  GameObject* player = g.Player();
  // The lift gives the vehicle room to be turned over above the road; the half turn about z puts
  // its wheels up.
  player->GetComponent<Rigidbody>()->MovePosition(player->Position() + Vec3(0, 2.5f, 0),
                                                  EulerDegrees(Vec3(0, 0, 180)));
  ASSERT_TRUE(g.RunUntil([&] { return !player->active_self(); }, 3));
  auto* shake = rig->GetComponent<CameraShake>();
  // The jolt lasts only a few frames, so it is polled for; a fixed wait could step right past it.
  ASSERT_TRUE(g.RunUntil([&] { return shake->Shaking; }, 0.2));
  g.Frames(10);
  EXPECT_FALSE(shake->Shaking);  // a jolt of a few frames
  EXPECT_FALSE(rig->GetComponent<VehicleCamera>()->enabled());
  GameObject* wreck = g.Find("RookieHatchWreck");
  ASSERT_NE(wreck, nullptr);
  auto* orbit = rig->GetComponent<GamPlayCamRotate>();
  EXPECT_TRUE(orbit->enabled());
  EXPECT_EQ(orbit->vehicleRoot.get(), wreck);
  // Round the wreck at the same distance, a little further each frame.
  const Vec3 before = rig->Position() - wreck->Position();
  const float radius = Flat(rig->Position(), wreck->Position());
  g.Seconds(2.0);
  const Vec3 after = rig->Position() - wreck->Position();
  EXPECT_NEAR(Flat(rig->Position(), wreck->Position()), radius, 0.3f);
  // Both headings are taken from the wreck, so movement of the wreck itself does not count as
  // circling, and abs accepts either direction. An offset of (1, 0, 1) has a heading of 45
  // degrees.
  const float turned = std::abs(glm::degrees(std::atan2(after.x, after.z) - std::atan2(before.x, before.z)));
  EXPECT_GT(turned, 3.0f);
}

TEST(MissionViewsTest, AtTheFireTheDriveEndsWithAViewFromAboveAndTheCameraCirclesTheCrew) {
  DrivingGame g(2, 7);
  ASSERT_TRUE(g.started());
  ToTheDrive(g);
  GameObject* rig = g.Find("VehicleCameraRig");
  GameObject* player = g.Player();
  // Placing the vehicle at the fire saves the drive there; the coordinates belong to level 2's
  // layout and have to follow it.
  player->GetComponent<Rigidbody>()->MovePosition(Vec3(0, 0.6f, 203), EulerDegrees(Vec3(0, 0, 0)));
  ASSERT_TRUE(g.RunUntil([&] { return g.Shown("Levels/Level2/FireZone/Steam"); }, 2));
  EXPECT_TRUE(rig->GetComponent<VehicleCamera>()->topDown);
  EXPECT_FALSE(player->GetComponent<VehicleController>()->engineRunning);
  // The two waits bracket the switch: the view from above must still hold 1.9 s after the steam is
  // seen and be gone by 2.1 s.
  g.Seconds(1.9);
  EXPECT_TRUE(rig->GetComponent<VehicleCamera>()->enabled());
  g.Seconds(0.2);
  EXPECT_FALSE(rig->GetComponent<VehicleCamera>()->enabled());
  EXPECT_TRUE(rig->GetComponent<MenuCamRotate>()->enabled());
  EXPECT_TRUE(g.Shown("VehicleCameraRig"));  // no final cutscene takes the screen from it
}

}  // namespace
}  // namespace md
