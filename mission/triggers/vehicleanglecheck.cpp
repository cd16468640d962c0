#include "mission/triggers/vehicleanglecheck.h"

#include "platform/physics_vehicle.h"

#include <cmath>

namespace md {

void vehicleanglecheck::Describe(ClassBuilder<vehicleanglecheck>& c) {
  c.Field("MaxAngle", &vehicleanglecheck::MaxAngle);
  c.Field("angle", &vehicleanglecheck::angle);
}

void vehicleanglecheck::OnUpdate() {
  // Pitch from the forward direction: positive when the nose points down, as Euler x does.
  const Vec3 f = game_object().Forward();
  const float pitch = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
  angle = std::fmod(pitch + 360.0f, 360.0f);
  if (auto* vc = game_object().GetComponent<VehicleController>()) vc->SetEngineTorque(TorqueFor(angle, MaxAngle));
}

MD_COMPONENT(vehicleanglecheck);

}  // namespace md
