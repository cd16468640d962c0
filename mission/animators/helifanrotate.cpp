/*
 * Turns the local rotation by a fixed step on each update.
 */
#include "mission/animators/helifanrotate.h"

#include "mission/object_helpers.h"

namespace md {

void helifanrotate::Describe(ClassBuilder<helifanrotate>& c) {
  c.Field("Speed", &helifanrotate::Speed);
  c.Field("rotation", &helifanrotate::rotation);
}

void helifanrotate::OnUpdate() {
  // A zero axis cannot be normalized.
  if (glm::length(rotation) <= 0) return;
  Transform& t = transform();
  // Only the direction of rotation counts: (20, 0, 0) spins no faster than (1, 0, 0).
  t.local_rotation = glm::normalize(t.local_rotation * glm::angleAxis(glm::radians(Speed), glm::normalize(rotation)));
}

MD_COMPONENT(helifanrotate);

}  // namespace md
