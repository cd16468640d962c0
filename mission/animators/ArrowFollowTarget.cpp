/*
 * Follows one object while pointing at another; either half is skipped while its object is missing
 * or destroyed. Target is not set here, so the arrow keeps its rotation until one is assigned.
 */
#include "mission/animators/ArrowFollowTarget.h"

#include "mission/object_helpers.h"

namespace md {

void ArrowFollowTarget::Describe(ClassBuilder<ArrowFollowTarget>& c) {
  c.Field("Target", &ArrowFollowTarget::Target);
  c.Field("PositionToFollow", &ArrowFollowTarget::PositionToFollow);
}

void ArrowFollowTarget::OnCreate() { BindInstance(Instance); }

// Looked up once, replacing any value from the layout.
void ArrowFollowTarget::OnStart() { PositionToFollow = Runtime::Current().FindWithTag("Player"); }

void ArrowFollowTarget::OnUpdate() {
  if (Target && !Target->IsDestroyed()) LookAt(game_object(), Target->Position());
  if (PositionToFollow && !PositionToFollow->IsDestroyed()) {
    game_object().SetPosition(PositionToFollow->Position() + Vec3(0, 1.5f, 0));
  }
}

MD_COMPONENT(ArrowFollowTarget);

}  // namespace md
