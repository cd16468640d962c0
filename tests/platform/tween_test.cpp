/*
 * Moves tweens through simulated frames of a Runtime and reads the result back from the target's
 * transform or a captured variable. A tween starts with a static Tween call on a target object,
 * advances as frames run, and ends by completion, by Tween::Cancel or with its target.
 * Tween::ActiveCount takes no Runtime, so the exact counts expected here need nothing left over
 * from another test.
 */
#include "platform/tween.h"

#include "platform/runtime.h"
#include "tests/platform/runtime_fixture.h"

#include <gtest/gtest.h>

namespace md::testing {
namespace {

TEST(Tween, EaseCurvesStartAndEndInPlace) {
  for (Ease e : {Ease::kLinear, Ease::kInSine, Ease::kOutSine, Ease::kInOutSine, Ease::kInQuad,
                 Ease::kOutQuad, Ease::kInOutQuad, Ease::kInCubic, Ease::kOutCubic,
                 Ease::kInOutCubic, Ease::kOutBack, Ease::kOutBounce, Ease::kOutElastic}) {
    EXPECT_NEAR(ApplyEase(e, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(ApplyEase(e, 1.0f), 1.0f, 1e-5f);
  }
  EXPECT_NEAR(ApplyEase(Ease::kInOutSine, 0.5f), 0.5f, 1e-6f);
  EXPECT_LT(ApplyEase(Ease::kInOutSine, 0.25f), 0.25f);  // slow start
}

TEST(Tween, UnscaledTweenRunsWhilePausedAndScaledOneWaits) {
  Runtime rt;
  GameObject* a = rt.CreateObject("A");
  GameObject* b = rt.CreateObject("B");
  TweenOptions unscaled;
  unscaled.unscaled = true;
  Tween::ScaleTo(*a, Vec3(2.0f), 0.5, unscaled);
  Tween::ScaleTo(*b, Vec3(2.0f), 0.5);
  rt.time().time_scale = 0.0;
  // 0.6 s outlasts both 0.5 s tweens, but at time scale 0 only the unscaled one reaches its end;
  // the other stays at 1.0 and is the one still counted.
  RunSeconds(rt, 0.6);
  EXPECT_FLOAT_EQ(a->transform().local_scale.x, 2.0f);
  EXPECT_FLOAT_EQ(b->transform().local_scale.x, 1.0f);
  EXPECT_EQ(Tween::ActiveCount(), 1u);
}

TEST(Tween, PingPongLoopsForEverUntilCancelledWhereItStopped) {
  Runtime rt;
  GameObject* light = rt.CreateObject("Light");
  TweenOptions o;
  o.loops = -1;
  o.loop_type = LoopType::kPingPong;
  TweenHandle h = Tween::RotateTo(*light, Vec3(0, 40, 0), 1.0, o);
  RunSeconds(rt, 1.0);
  EXPECT_NEAR(ToEulerDegrees(light->transform().local_rotation).y, 40.0f, 0.5f);
  RunSeconds(rt, 1.0);
  EXPECT_NEAR(ToEulerDegrees(light->transform().local_rotation).y, 0.0f, 0.5f);
  // A leg takes 1 s, so half of the third leg stops near 20 degrees.
  RunSeconds(rt, 0.5);
  Tween::Cancel(h);
  const float stopped = ToEulerDegrees(light->transform().local_rotation).y;
  RunSeconds(rt, 1.0);
  EXPECT_FALSE(Tween::IsActive(h));
  EXPECT_FLOAT_EQ(ToEulerDegrees(light->transform().local_rotation).y, stopped);
  EXPECT_NEAR(stopped, 20.0f, 1.0f);
}

TEST(Tween, SequenceThroughCompletionAndTargetDestructionEndsIt) {
  Runtime rt;
  GameObject* button = rt.CreateObject("Button");
  float value = 0.0f;
  int completed = 0;
  TweenOptions first;
  // The follow-up tween starts inside the completion callback, and must not disturb the final 1.0
  // in that same frame.
  first.on_complete = [&] {
    ++completed;
    Tween::Value(*button, 1.0f, 0.0f, 0.2, [&](float v) { value = v; });
  };
  Tween::Value(*button, 0.0f, 1.0f, 0.2, [&](float v) { value = v; }, first);
  RunSeconds(rt, 0.2);
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(value, 1.0f);
  RunSeconds(rt, 0.1);
  EXPECT_LT(value, 1.0f);
  // The second tween still has about half of its 0.2 s to go, so it is the loss of its target that
  // ends it.
  Destroy(button);
  rt.Frame(kStep);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

}  // namespace
}  // namespace md::testing
