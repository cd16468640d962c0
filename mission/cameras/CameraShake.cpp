/*
 * Offsets the object at random round its starting pose, by an intensity that shrinks each frame
 * until the shake ends.
 */
#include "mission/cameras/CameraShake.h"

#include "mission/object_helpers.h"

namespace md {

void CameraShake::Describe(ClassBuilder<CameraShake>& c) {
  c.Field("Shaking", &CameraShake::Shaking);
  c.Field("ShakeDecay", &CameraShake::ShakeDecay);
  c.Field("ShakeIntensity", &CameraShake::ShakeIntensity);
  c.Field("OriginalPos", &CameraShake::OriginalPos);
}

void CameraShake::OnStart() {
  OriginalPos = game_object().Position();
  OriginalRot = game_object().Rotation();
  // These replace any values set in the layout.
  ShakeDecay = 0.02f;
  ShakeIntensity = 0.1f;
  Shaking = true;
}

void CameraShake::OnUpdate() {
  if (ShakeIntensity > 0) {
    // Measured from the stored start, not the current position, so the offsets do not add up to a
    // drift.
    game_object().SetPosition(OriginalPos + RandomInUnitSphere() * ShakeIntensity);
    const float r = ShakeIntensity * 0.2f;
    const Quat q(OriginalRot.w + RandomRange(-r, r), OriginalRot.x + RandomRange(-r, r),
                 OriginalRot.y + RandomRange(-r, r), OriginalRot.z + RandomRange(-r, r));
    // Random changes to the four parts break the unit length a rotation needs.
    game_object().SetRotation(glm::normalize(q));
    // Taken off per frame, not per second: 0.1 at 0.02 a time lasts about five frames.
    ShakeIntensity -= ShakeDecay;
  } else {
    Shaking = false;
  }
}

MD_COMPONENT(CameraShake);

}  // namespace md
