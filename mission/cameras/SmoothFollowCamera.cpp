/*
 * Keeps no easing state of its own: each late update reads the camera's current yaw and height,
 * moves them part of the way to the followed object's, then places and aims the camera.
 */
#include "mission/cameras/SmoothFollowCamera.h"

#include "mission/object_helpers.h"

namespace md {

void SmoothFollowCamera::Describe(ClassBuilder<SmoothFollowCamera>& c) {
  c.Field("target", &SmoothFollowCamera::target);
  c.Field("distance", &SmoothFollowCamera::distance);
  c.Field("height", &SmoothFollowCamera::height);
  c.Field("heightDamping", &SmoothFollowCamera::heightDamping);
  c.Field("rotationDamping", &SmoothFollowCamera::rotationDamping);
  c.Field("tempObj", &SmoothFollowCamera::tempObj);
}

void SmoothFollowCamera::OnStart() { tempObj = Runtime::Current().FindWithTag("Player"); }

void SmoothFollowCamera::OnLateUpdate() {
  if (!tempObj || tempObj->IsDestroyed()) return;
  GameObject* t = target && !target->IsDestroyed() ? target : tempObj;
  const float dt = static_cast<float>(Time::Delta());
  const float wanted_yaw = YawDegrees(t->Forward());
  const float wanted_height = t->Position().y + height;
  GameObject& self = game_object();
  // At 60 frames a second a damping of 3 covers 3 / 60 = 0.05 of the remaining angle per frame.
  const float yaw = LerpAngle(YawDegrees(self.Forward()), wanted_yaw, rotationDamping * dt);
  const float y = Lerp(self.Position().y, wanted_height, heightDamping * dt);
  const Vec3 forward = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * Vec3(0, 0, 1);
  Vec3 pos = t->Position() - forward * distance;
  // The offset is level, so y still holds the target's own height until the eased one replaces it.
  pos.y = y;
  self.SetPosition(pos);
  LookAt(self, t->Position());
}

MD_COMPONENT(SmoothFollowCamera);

}  // namespace md
