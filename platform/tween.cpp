/*
 * Eases values over time. The Tween functions wrap a change in a callback that takes progress and
 * add it to the runtime's list, which an update hook steps through. Step turns elapsed time into
 * eased progress, calls the callback, then starts the next run or marks the tween dead. Cancelling
 * only sets the same mark, and entries are removed solely at the end of Step, so indices stay
 * valid while callbacks start or cancel tweens.
 */
#include "platform/tween.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace md {
namespace {

struct TweenState {
  TweenHandle handle;
  GameObject* target;
  std::function<void(float)> apply;  // receives the eased progress 0..1
  double duration;
  double elapsed = 0.0;
  bool forward = true;
  // Counts down to 0 as runs finish; a negative value is never decremented, so it repeats without
  // end.
  int runs_left;
  TweenOptions options;
  bool dead = false;
};

// Cancels an object's tweens when it is destroyed, so no tween writes into a dead object.
class TweenAnchor final : public Component {
 public:
  void OnDestroy() override { Tween::CancelAll(game_object()); }
};

struct TweenSystem {
  std::vector<TweenState> tweens;
  TweenHandle next = 1;
  // One system per runtime, made on first use (ModuleState), stepping from the runtime's
  // update hooks.
  TweenSystem() { Runtime::Current().AddUpdateHook([this] { Step(); }); }

  void Step() {
    const double scaled = Time::Delta();
    const double unscaled = Time::UnscaledDelta();
    const size_t n = tweens.size();  // tweens started by a callback run from the next frame
    for (size_t i = 0; i < n; ++i) {
      if (tweens[i].dead) continue;
      TweenState& t = tweens[i];
      double dt = t.options.unscaled ? unscaled : scaled;
      if (t.options.delay > 0) {
        t.options.delay -= dt;
        if (t.options.delay > 0) continue;
        // Time beyond the delay counts toward the run: with 0.05 s of delay left and a 0.08 s
        // frame, the delay reaches -0.03 and the run starts at 0.03 s.
        dt = -t.options.delay;
        t.options.delay = 0;
      }
      t.elapsed += dt;
      // Frame deltas that add up to the duration may fall short by a rounding error.
      const double raw = t.duration <= 0 || t.elapsed + 1e-6 >= t.duration
                             ? 1.0
                             : t.elapsed / t.duration;
      const float p = ApplyEase(t.options.ease, static_cast<float>(raw));
      const auto apply = t.apply;  // the callback may start tweens and move the vector
      // The way back mirrors the eased value, not the time: kInQuad at half time gives 0.25, so a
      // backward run passes 0.75.
      apply(t.forward ? p : 1.0f - p);
      if (raw < 1.0) continue;
      // Looked up again by index, because a tween started inside the callback may have reallocated
      // the vector and left t dangling.
      TweenState& done = tweens[i];
      if (done.runs_left > 0) --done.runs_left;
      if (done.runs_left == 0) {
        done.dead = true;
        if (done.options.on_complete) {
          // Copied out for the same reason: the std::function must outlive a reallocation that its
          // own call may cause. Nothing touches done afterwards.
          auto cb = done.options.on_complete;
          cb();
        }
        continue;
      }
      // The overshoot carries into the next run: a duration of 0.2 with 0.25 elapsed goes on from
      // 0.05. After a long frame fmod drops whole extra runs, so a frame uses up at most one run.
      // The 1e-9 floor keeps a zero duration from dividing by zero.
      done.elapsed = std::fmod(done.elapsed - done.duration, std::max(done.duration, 1e-9));
      if (done.options.loop_type == LoopType::kPingPong) done.forward = !done.forward;
    }
    std::erase_if(tweens, [](const TweenState& t) { return t.dead; });
  }

  TweenHandle Add(GameObject& target, double duration, std::function<void(float)> apply,
                  TweenOptions options) {
    // One anchor per object is enough, since it cancels by target and not by handle.
    if (!target.GetComponent<TweenAnchor>()) target.AddComponent<TweenAnchor>();
    TweenState t{next++, &target, std::move(apply), duration};
    t.runs_left = options.loops == 0 ? 1 : options.loops;
    t.options = std::move(options);
    tweens.push_back(std::move(t));
    return tweens.back().handle;
  }
};

TweenSystem& System() { return Runtime::Current().ModuleState<TweenSystem>(); }

}  // namespace

// Only the input is clamped. kOutBack and kOutElastic overshoot on the way, e.g. kOutBack gives
// about 1.09 at t = 0.5, so callbacks must accept values above 1.
float ApplyEase(Ease ease, float t) {
  constexpr float kPi = std::numbers::pi_v<float>;
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::kLinear: return t;
    case Ease::kInSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::kOutSine: return std::sin(t * kPi / 2.0f);
    case Ease::kInOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::kInQuad: return t * t;
    case Ease::kOutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::kInOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::kInCubic: return t * t * t;
    case Ease::kOutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::kInOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::kOutBack: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
      return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    }
    case Ease::kOutBounce: {
      // Four parabolas that join at 1: at t = 1/2.75 the first gives 1, and the second, shifted to
      // -0.5/2.75, gives 0.25 + 0.75 = 1.
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
      if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
    case Ease::kOutElastic: {
      // At t = 1 the formula would leave about 1.0005, so the ends are returned exactly.
      if (t == 0.0f || t == 1.0f) return t;
      constexpr float c4 = (2 * kPi) / 3;
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    }
  }
  return t;
}

TweenHandle Tween::Value(GameObject& target, float from, float to, double duration,
                         std::function<void(float)> apply, TweenOptions options) {
  return System().Add(
      target, duration,
      [from, to, apply = std::move(apply)](float p) { apply(from + (to - from) * p); },
      std::move(options));
}

TweenHandle Tween::ScaleTo(GameObject& target, const Vec3& to, double duration,
                           TweenOptions options) {
  // The start is read at the call, not after the delay, so scale changes made during the delay are
  // overwritten.
  const Vec3 from = target.transform().local_scale;
  GameObject* obj = &target;
  return System().Add(
      target, duration,
      [obj, from, to](float p) { obj->transform().local_scale = from + (to - from) * p; },
      std::move(options));
}

TweenHandle Tween::RotateTo(GameObject& target, const Vec3& degrees, double duration,
                            TweenOptions options) {
  const Vec3 from = ToEulerDegrees(target.transform().local_rotation);
  GameObject* obj = &target;
  return System().Add(
      target, duration,
      [obj, from, degrees](float p) {
        // A turn from 0 to 720 degrees about one axis passes 180 at p = 0.25 and goes round twice.
        obj->transform().local_rotation = EulerDegrees(from + (degrees - from) * p);
      },
      std::move(options));
}

// Handles count up from 1, so 0 matches nothing. A tween cancelled by an earlier callback of the
// same frame is skipped by Step.
void Tween::Cancel(TweenHandle handle) {
  for (auto& t : System().tweens) {
    if (t.handle == handle) t.dead = true;
  }
}

void Tween::CancelAll(GameObject& target) {
  for (auto& t : System().tweens) {
    if (t.target == &target) t.dead = true;
  }
}

bool Tween::IsActive(TweenHandle handle) {
  for (const auto& t : System().tweens) {
    if (t.handle == handle && !t.dead) return true;
  }
  return false;
}

size_t Tween::ActiveCount() {
  size_t n = 0;
  for (const auto& t : System().tweens) n += t.dead ? 0 : 1;
  return n;
}

}  // namespace md
