// The engine's note: revs through the gears with the road speed, a blip on the throttle at a
// standstill, and the sound on the real vehicle following both.

#include "mission/vehicle/EngineSound.h"

#include "mission/setup/levelscript.h"
#include "platform/audio/audio_source.h"
#include "platform/physics_vehicle.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

TEST(EngineSoundTest, RevsClimbThroughEachGearAndDropAtTheChange) {
  struct Case {
    float speed, throttle, revs;
  } cases[] = {
      {0.0f, 0.0f, 0.0f},        // idle
      {0.0f, 1.0f, 0.45f},       // standing on the throttle, going nowhere
      {0.125f, 0.0f, 0.5f},      // half-way through first gear
      {0.2499f, 1.0f, 0.9996f},  // the top of first
      {0.25f, 1.0f, 0.45f},      // second gear: down to where the throttle holds it
      {0.25f, 0.0f, 0.35f},
      {1.0f, 1.0f, 1.0f},        // flat out in top gear
      {-0.125f, 0.0f, 0.5f},     // reversing sounds as fast as forwards
      {3.0f, 1.0f, 1.0f},        // faster than the top speed (downhill): held at the limit
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EngineSound::TargetRevs(c.speed, c.throttle, 4), c.revs, 1e-3) << c.speed << " " << c.throttle;
  }
  EXPECT_NEAR(EngineSound::TargetRevs(0.5f, 0.0f, 0), 0.5f, 1e-3) << "no gears counts as one";
}

TEST(EngineSoundTest, TheVehiclesEngineIdlesRevsWithTheDriveAndFallsSilentWhenStopped) {
  testing::DrivingGame g(1, 7);  // the fire tender
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  auto* engine = g.Player()->GetComponent<EngineSound>();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->source(), nullptr);
  EXPECT_TRUE(engine->source()->isPlaying()) << "idling since the opening";
  g.Seconds(1.0);
  const float idle = engine->source()->pitch;
  EXPECT_NEAR(idle, engine->idlePitch, 0.05f);
  VehicleController::SetScriptedInput(DriveInput{1, 0, 0, false});
  g.Seconds(3.0);
  EXPECT_GT(engine->source()->pitch, idle + 0.3f);
  EXPECT_GT(engine->source()->volume, engine->volume);
  g.Player()->GetComponent<VehicleController>()->StopEngine();
  g.Frames(2);
  EXPECT_TRUE(engine->source()->mute);
}

}  // namespace
}  // namespace md
