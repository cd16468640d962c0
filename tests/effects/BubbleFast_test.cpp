/*
 * Checks that the pulse swings a button's scale between 1 and 0.98 on unscaled time, and that
 * disabling it freezes the scale and leaves no tween running.
 */
#include "effects/BubbleFast.h"

#include "platform/runtime.h"
#include "tests/platform/runtime_fixture.h"

#include <gtest/gtest.h>

namespace md::testing {
namespace {

TEST(BubbleFast, PulsesOnRealTimeAndStopsWhereItWasWhenDisabled) {
  Runtime rt;
  GameObject* button = rt.CreateObject("Next");
  auto* pulse = button->AddComponent<BubbleFast>();
  rt.time().time_scale = 0.0;  // a paused game still pulses
  RunSeconds(rt, 0.2);
  EXPECT_NEAR(button->transform().local_scale.x, 0.98f, 1e-4f);
  RunSeconds(rt, 0.2);
  EXPECT_NEAR(button->transform().local_scale.x, 1.0f, 1e-4f);
  // The tolerance accepts 0.979 to 1.001, the whole swing, so this catches drift out of the range
  // and not a wrong phase.
  RunSeconds(rt, 4.1);  // ten cycles later it has not drifted
  EXPECT_NEAR(button->transform().local_scale.x, 0.99f, 0.011f);
  pulse->SetEnabled(false);
  const float stopped = button->transform().local_scale.x;
  RunSeconds(rt, 1.0);
  EXPECT_FLOAT_EQ(button->transform().local_scale.x, stopped);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  pulse->SetEnabled(true);  // starts again from 1
  EXPECT_FLOAT_EQ(button->transform().local_scale.x, 1.0f);
}

}  // namespace
}  // namespace md::testing
