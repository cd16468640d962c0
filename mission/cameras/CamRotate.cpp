/*
 * Eases a turn per frame, x, towards a drag or idle value and then orbits vehicleRoot by it.
 */
#include "mission/cameras/CamRotate.h"

#include "mission/object_helpers.h"

namespace md {

void CamRotate::Describe(ClassBuilder<CamRotate>& c) {
  c.Field("cameraRotateSpeed", &CamRotate::cameraRotateSpeed);
  c.Field("vehicleRoot", &CamRotate::vehicleRoot);
  c.Field("x", &CamRotate::x);
}

void CamRotate::OnUpdate() {
  const float dt = static_cast<float>(Time::Delta());
  // A single finger held still changes neither value, so the orbit carries on at its last rate;
  // two fingers count as no drag.
  if (Input::TouchCount() == 1) {
    const Touch t = Input::GetTouch(0);
    if (t.phase == TouchPhase::kMoved) {
      // At speed 5 a drag aims for at most 10 either way, against 0.1 when idle.
      x = Lerp(x, std::clamp(t.delta.x, -2.0f, 2.0f) * cameraRotateSpeed, 3.0f * dt);
      fieldOfView = Lerp(std::clamp(fieldOfView, 50.0f, 60.0f), 50.0f, dt);
    }
  } else {
    x = Lerp(x, cameraRotateSpeed * 0.02f, 3.0f * dt);
    fieldOfView = Lerp(std::clamp(fieldOfView, 50.0f, 60.0f), 60.0f, dt);
  }
  SetMainCameraFieldOfView(fieldOfView);
  if (vehicleRoot && !vehicleRoot->IsDestroyed()) {
    RotateAround(game_object(), vehicleRoot->Position(), Vec3(0, 1, 0), x);
  }
}

MD_COMPONENT(CamRotate);

}  // namespace md
