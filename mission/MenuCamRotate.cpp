/*
 * Each update advances an angle by frame time, puts the camera on a circle round the target at
 * that angle and turns it to face the centre.
 */
#include "mission/MenuCamRotate.h"

#include "platform/runtime.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace md {

void MenuCamRotate::Describe(ClassBuilder<MenuCamRotate>& c) {
  c.Field("target", &MenuCamRotate::target);
  c.Field("speed", &MenuCamRotate::speed);
  c.Field("distance", &MenuCamRotate::distance);
  c.Field("height", &MenuCamRotate::height);
}

void MenuCamRotate::OnUpdate() {
  if (!target || target->IsDestroyed()) return;
  angle_ += speed * static_cast<float>(Time::Delta());
  const float rad = glm::radians(angle_);
  const Vec3 centre = target->Position();
  // The angle starts on the target's +z side and moves towards +x: with distance 8 and height 3, 0
  // degrees gives an offset of (0, 3, 8) and 90 degrees gives (8, 3, 0).
  const Vec3 eye = centre + Vec3(std::sin(rad) * distance, height, std::cos(rad) * distance);
  gameObject().SetPosition(eye);
  // Look at the target: forward is +z.
  const Vec3 dir = glm::normalize(centre - eye);
  gameObject().SetRotation(glm::quatLookAtLH(dir, Vec3(0, 1, 0)));
}

MD_COMPONENT(MenuCamRotate);

}  // namespace md
