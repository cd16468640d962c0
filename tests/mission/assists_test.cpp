// The driving assists on the player's own input, on level 1's first street and its first right
// turn (at z = 140): each one does its part, and none touches a script's input.

#include "mission/setup/levelscript.h"
#include "platform/input.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>


namespace md {
namespace {

using testing::DrivingGame;

struct Drive {
  float corner_kmh = -1.0f;      // as it comes into the corner (z = 146)
  float kmh = 0.0f;              // at the end
  Vec3 at{0.0f};                 // where the vehicle ended
};

// After the hand-over: the assists given, W held or not, for `seconds`.
Drive DriveWith(const DrivingAssists& assists, bool hold_w, double seconds, bool scripted = false) {
  DrivingGame g(1, 1);
  Drive d;
  EXPECT_TRUE(g.started());
  EXPECT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 40));
  VehicleController::SetAssists(assists);
  if (scripted) VehicleController::SetScriptedInput(DriveInput{});
  Input::SetKey(Key::kW, hold_w);
  auto* car = g.Player()->GetComponent<VehicleController>();
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    g.Frames(1);
    const float z = car->game_object().Position().z;
    if (z > 146.0f && d.corner_kmh < 0.0f) d.corner_kmh = car->SpeedKmh();
  }
  Input::SetKey(Key::kW, false);
  d.kmh = car->SpeedKmh();
  d.at = car->game_object().Position();
  return d;
}

TEST(Assists, NoPedalsNoSteering) {
  // Nothing held and no assist: the vehicle stands.
  EXPECT_LT(DriveWith({}, false, 4.0).kmh, 2.0f);
  // Driving on by itself, at the street's pace (45 km/h), not flat out.
  const Drive on = DriveWith({.accelerate = true}, false, 8.0);
  EXPECT_GT(on.kmh, 25.0f);
  EXPECT_LT(on.kmh, 55.0f);
  // With the steering help too it takes the right turn and drives on along the next street
  // (z = 156.5), not off into the blocks.
  const Drive round = DriveWith({.accelerate = true, .steering = true}, false, 20.0);
  EXPECT_GT(round.at.x, 30.0f);
  EXPECT_NEAR(round.at.z, 156.5f, 5.0f);
  // A script's input is its own: nothing drives it on.
  EXPECT_LT(DriveWith({.accelerate = true, .steering = true, .braking = true}, false, 4.0, true).kmh, 2.0f);
}

TEST(Assists, BrakingHelpSlowsForTheCorner) {
  const Drive flat_out = DriveWith({}, true, 14.0);
  const Drive helped = DriveWith({.braking = true}, true, 14.0);
  EXPECT_GT(flat_out.corner_kmh, 60.0f);
  EXPECT_LT(helped.corner_kmh, 36.0f);
  EXPECT_GT(helped.corner_kmh, 12.0f) << "it slows, it does not stop";
}

}  // namespace
}  // namespace md
