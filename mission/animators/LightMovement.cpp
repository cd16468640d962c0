/*
 * Hands the whole swing to one endless tween at start, so there is no per-frame work here and
 * later changes to axis go unread.
 */
#include "mission/animators/LightMovement.h"

#include "mission/object_helpers.h"

namespace md {

void LightMovement::Describe(ClassBuilder<LightMovement>& c) {
  c.Field("axis", &LightMovement::axis);
}

void LightMovement::OnStart() {
  TweenOptions o;
  o.ease = Ease::kLinear;
  o.loops = -1;
  o.loop_type = LoopType::kPingPong;
  o.unscaled = true;
  Tween::RotateTo(game_object(), axis, 1.0, o);
}

MD_COMPONENT(LightMovement);

}  // namespace md
