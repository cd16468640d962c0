// The engine's note: revs through the gears with the road speed, a blip on the throttle at a
// standstill, and the sound on the real vehicle following both.

#include "mission/EngineSound.h"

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

}  // namespace
}  // namespace md
