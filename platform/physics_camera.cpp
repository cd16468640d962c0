/*
 * Keeps a camera behind and above a vehicle, or straight over it, once per late update. Each
 * update picks the object to follow, refits the offsets if that object was not the last one
 * measured, eases the heading, then places and turns the camera's own object. Both views share the
 * damped yaw. A pending snap skips the damping and is cleared only after the camera has been
 * placed, so it waits while there is no target.
 */
#include "platform/physics_camera.h"

#include "platform/physics.h"
#include "platform/physics_copter.h"
#include "platform/runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace md {
namespace {

float YawOf(const Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

// The short way round, whatever the turns so far; the result stays within -180..180 so the
// camera's heading never winds up after laps of a square or spins in place.
float LerpAngle(float from, float to, float t) {
  // From 170 to -170 the raw difference of -340 becomes +20; at t 0.75 that gives 185, wrapped to
  // -175.
  const float d = std::remainder(to - from, 360.0f);
  return std::remainder(from + d * std::clamp(t, 0.0f, 1.0f), 360.0f);
}

Quat LookRotation(const Vec3& dir, const Vec3& up) {
  return glm::quatLookAtLH(glm::normalize(dir), up);
}

}  // namespace

void VehicleCamera::Describe(ClassBuilder<VehicleCamera>& c) {
  c.Field("target", &VehicleCamera::target);
  c.Field("distance", &VehicleCamera::distance);
  c.Field("height", &VehicleCamera::height);
  c.Field("lookHeight", &VehicleCamera::lookHeight);
  c.Field("positionDamping", &VehicleCamera::positionDamping);
  c.Field("rotationDamping", &VehicleCamera::rotationDamping);
  c.Field("topDownHeight", &VehicleCamera::topDownHeight);
  c.Field("topDown", &VehicleCamera::topDown);
  c.Field("fitToVehicle", &VehicleCamera::fitToVehicle);
  c.Op("TopDownMode", &VehicleCamera::TopDownMode);
  c.Op("ChaseMode", &VehicleCamera::ChaseMode);
  c.Op("ToggleTopDown", &VehicleCamera::ToggleTopDown);
}

GameObject* VehicleCamera::Target() {
  if (target && !target->IsDestroyed()) return target;
  // An explicit target wins; otherwise the tagged object is kept until it is destroyed, inactive
  // or loses its tag.
  if (!found_ || found_->IsDestroyed() || !found_->ActiveInHierarchy() || !found_->CompareTag("Player")) {
    found_ = Runtime::Current().FindWithTag("Player");
  }
  return found_;
}

void VehicleCamera::Fit(const GameObject& vehicle) {
  constexpr float kCarLength = 4.5f, kCarHeight = 2.0f;
  fitted_ = &vehicle;
  // Cleared before the early returns, so a vehicle without a solid box does not inherit the
  // previous one's offsets.
  extra_distance_ = extra_height_ = extra_look_ = 0.0f;
  if (!fitToVehicle) return;
  const auto bounds = SolidBoxBounds(vehicle);
  if (!bounds) return;  // no solid box: the numbers as set
  const float length = bounds->max.z - bounds->min.z, top = bounds->max.y;
  // A box 10.5 m long adds 6 * 0.7 = 4.2 m of distance; a shorter one never brings the camera
  // closer.
  extra_distance_ = std::max(0.0f, length - kCarLength) * 0.7f;
  extra_height_ = std::max(0.0f, top - kCarHeight) * 1.1f;
  extra_look_ = std::max(0.0f, top - kCarHeight) * 0.6f;
  // A copter is watched from further back and above, so the ground ahead and below stays in view.
  if (vehicle.GetComponent<CopterController>()) {
    extra_distance_ += 4.0f;
    extra_height_ += 3.0f;
  }
}

void VehicleCamera::OnLateUpdate() {
  GameObject* t = Target();
  if (!t) return;
  if (t != fitted_) Fit(*t);
  const float dt = static_cast<float>(Time::Delta());
  const Vec3 centre = t->Position();
  const float wanted_yaw = YawOf(t->Forward());
  yaw_ = snap_ ? wanted_yaw : LerpAngle(yaw_, wanted_yaw, rotationDamping * dt);
  const Quat turn = glm::angleAxis(glm::radians(yaw_), Vec3(0, 1, 0));
  const Vec3 back = turn * Vec3(0, 0, -1);
  GameObject& self = game_object();
  Vec3 wanted;
  Quat rot;
  if (topDown) {
    wanted = centre + Vec3(0, topDownHeight, 0) + back * 0.01f;
    // World up is parallel to this view direction, so the heading serves as up instead.
    rot = LookRotation(Vec3(0, -1, 0), turn * Vec3(0, 0, 1));
  } else {
    wanted = centre + back * (distance + extra_distance_) + Vec3(0, height + extra_height_, 0);
  }
  // Exponential easing makes the result independent of how time is split into frames: damping 8
  // over 0.1 s covers about 55% of the gap.
  const float k = snap_ ? 1.0f : 1.0f - std::exp(-positionDamping * dt);
  const Vec3 pos = self.Position() + (wanted - self.Position()) * k;
  self.SetPosition(pos);
  // Aimed from the damped position, not the wanted one, so the vehicle stays centred while the
  // camera lags.
  if (!topDown) rot = LookRotation(centre + Vec3(0, lookHeight + extra_look_, 0) - pos, Vec3(0, 1, 0));
  self.SetRotation(rot);
  snap_ = false;
}

MD_COMPONENT(VehicleCamera);

}  // namespace md
