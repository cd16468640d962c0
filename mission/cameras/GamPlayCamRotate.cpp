/*
 * Finds the player once at start, then turns round it by x on each update; without a player the
 * camera stays still.
 */
#include "mission/cameras/GamPlayCamRotate.h"

#include "mission/object_helpers.h"

namespace md {

void GamPlayCamRotate::Describe(ClassBuilder<GamPlayCamRotate>& c) {
  c.Field("cameraRotateSpeed", &GamPlayCamRotate::cameraRotateSpeed);
  c.Field("vehicleRoot", &GamPlayCamRotate::vehicleRoot);
  c.Field("x", &GamPlayCamRotate::x);
}

void GamPlayCamRotate::OnStart() { vehicleRoot = Runtime::Current().FindWithTag("Player"); }

void GamPlayCamRotate::OnUpdate() {
  if (!vehicleRoot || vehicleRoot->IsDestroyed()) return;
  // Eases towards 5 x 0.01 = 0.05 per frame at the default speed, so the orbit starts gently from
  // rest.
  x = Lerp(x, cameraRotateSpeed * 0.01f, 5.0f * static_cast<float>(Time::Delta()));
  RotateAround(game_object(), vehicleRoot->Position(), Vec3(0, 1, 0), x);
}

MD_COMPONENT(GamPlayCamRotate);

}  // namespace md
