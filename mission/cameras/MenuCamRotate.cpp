/*
 * Eases the per-frame turn x up from zero and orbits vehicleRoot by it, at whatever height and
 * distance the camera already has.
 */
#include "mission/cameras/MenuCamRotate.h"

#include "mission/object_helpers.h"

namespace md {

void MenuCamRotate::Describe(ClassBuilder<MenuCamRotate>& c) {
  c.Field("cameraRotateSpeed", &MenuCamRotate::cameraRotateSpeed);
  c.Field("vehicleRoot", &MenuCamRotate::vehicleRoot);
  c.Field("x", &MenuCamRotate::x);
}

void MenuCamRotate::OnUpdate() {
  // Nothing moves, and x does not build up, while there is no vehicle.
  if (!vehicleRoot || vehicleRoot->IsDestroyed()) return;
  x = Lerp(x, cameraRotateSpeed * 0.01f, 5.0f * static_cast<float>(Time::Delta()));
  RotateAround(game_object(), vehicleRoot->Position(), Vec3(0, 1, 0), x);
}

MD_COMPONENT(MenuCamRotate);

}  // namespace md
