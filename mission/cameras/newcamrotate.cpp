/*
 * Accumulates gyroscope readings into the object's local rotation, after enabling the sensor at
 * start.
 */
#include "mission/cameras/newcamrotate.h"

#include "mission/object_helpers.h"

namespace md {

void newcamrotate::Describe(ClassBuilder<newcamrotate>& c) {
  (void)c;
}

void newcamrotate::OnStart() {
  Input::SetGyroEnabled(true);
  Input::SetSensorCompensation(true);
}

void newcamrotate::OnFixedUpdate() {
  const Vec3 rate = Input::GyroRotationRate();
  Transform& t = transform();
  // Multiplied on the right, the step turns about the object's own axes; normalizing stops
  // rounding error building up.
  t.local_rotation = glm::normalize(t.local_rotation * EulerDegrees(Vec3(-rate.x, -rate.y, rate.z)));
}

MD_COMPONENT(newcamrotate);

}  // namespace md
