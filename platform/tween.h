#pragma once
// Value tweens: rotation, scale and any float (a fill amount, a colour alpha) eased over time.
//
//   TweenOptions o; o.ease = Ease::kInOutSine; o.unscaled = true;
//   TweenHandle h = Tween::ScaleTo(button, button.transform().local_scale * 0.98f, 0.2, o);
//   Tween::Cancel(h);
//
// Tweens advance once per frame right after the per-frame hooks, on scaled time unless
// `unscaled` is set (then they run while the game is paused). A tween ends with its target
// object; cancelling leaves the value where it stopped.

#include "platform/object.h"

#include <cstdint>
#include <functional>

namespace md {

enum class Ease {
  kLinear,
  kInSine, kOutSine, kInOutSine,
  kInQuad, kOutQuad, kInOutQuad,
  kInCubic, kOutCubic, kInOutCubic,
  kOutBack, kOutBounce, kOutElastic,
};
float ApplyEase(Ease ease, float t);

enum class LoopType { kRestart, kPingPong };

struct TweenOptions {
  Ease ease = Ease::kLinear;
  int loops = 1;  // runs of the tween; -1 repeats for ever (a ping-pong run counts each way)
  LoopType loop_type = LoopType::kRestart;
  bool unscaled = false;
  double delay = 0.0;
  std::function<void()> on_complete;  // after the last run
};

using TweenHandle = uint64_t;

class Tween {
 public:
  // A float from `from` to `to`, written through `apply`; bound to `target`'s lifetime.
  static TweenHandle Value(GameObject& target, float from, float to, double duration,
                           std::function<void(float)> apply, TweenOptions options = {});
  // Local scale to `to`.
  static TweenHandle ScaleTo(GameObject& target, const Vec3& to, double duration,
                             TweenOptions options = {});
  // Local rotation to the Euler angles `degrees` (interpolated in Euler space, so a turn of more
  // than 180 degrees goes the long way as asked).
  static TweenHandle RotateTo(GameObject& target, const Vec3& degrees, double duration,
                              TweenOptions options = {});

  static void Cancel(TweenHandle handle);
  static void CancelAll(GameObject& target);
  static bool IsActive(TweenHandle handle);
  static size_t ActiveCount();
};

}  // namespace md
