/*
 * Adds a small turn to the local rotation each frame, scaled by frame time.
 */
#include "mission/animators/AxisRotator.h"

#include "mission/object_helpers.h"

namespace md {

void AxisRotator::Describe(ClassBuilder<AxisRotator>& c) {
  c.Field("Axis", &AxisRotator::Axis);
  c.Field("smooth", &AxisRotator::smooth);
}

void AxisRotator::OnUpdate() {
  Transform& t = transform();
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding errors
  // from building up.
  t.local_rotation = glm::normalize(t.local_rotation * EulerDegrees(Axis * static_cast<float>(Time::Delta()) * smooth));
}

MD_COMPONENT(AxisRotator);

}  // namespace md
