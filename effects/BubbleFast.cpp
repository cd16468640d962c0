#include "effects/BubbleFast.h"

namespace md {

void BubbleFast::Describe(ClassBuilder<BubbleFast>& c) {
  c.Field("id1", &BubbleFast::id1);
  c.Field("id2", &BubbleFast::id2);
}

void BubbleFast::OnEnable() {
  transform().local_scale = Vec3(1.0f);
  ShrinkThenGrow();
}

void BubbleFast::ShrinkThenGrow() {
  TweenOptions shrink;
  shrink.ease = Ease::kInOutSine;
  shrink.unscaled = true;
  shrink.on_complete = [this] {
    TweenOptions grow;
    grow.ease = Ease::kInOutSine;
    grow.unscaled = true;
    grow.on_complete = [this] { ShrinkThenGrow(); };
    // Back by the reciprocal factor, so each cycle ends where it began.
    id2 = Tween::ScaleTo(game_object(), transform().local_scale * 1.0204081f, 0.2, grow);
  };
  id1 = Tween::ScaleTo(game_object(), transform().local_scale * 0.98f, 0.2, shrink);
}

void BubbleFast::OnDisable() {
  // The scale stays where the pulse stopped.
  Tween::Cancel(id1);
  Tween::Cancel(id2);
}

MD_COMPONENT(BubbleFast);

}  // namespace md
