#include "platform/physics_vehicle.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace md {
namespace {

// Per-run driving state: the mode the settings chose and what scripts ask of the player's car.
struct DrivingState {
  MobileControlMode mode = MobileControlMode::kTouchButtons;
  std::optional<DriveInput> scripted;
  bool autopilot = false;
  std::optional<uint32_t> human;
  float steering_response = 1.0f;
  DrivingAssists assists;
};

DrivingState& State() { return Runtime::Current().ModuleState<DrivingState>(); }

constexpr float kKmh = 3.6f;

float Clamp01(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }
float ClampSigned(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f); }

DriveInput Sanitised(DriveInput in) {
  in.throttle = Clamp01(in.throttle);
  in.brake = Clamp01(in.brake);
  in.steer = ClampSigned(in.steer);
  return in;
}

// Keyboard and gamepad; tilt modes read the same keys as a tilted phone.
DriveInput KeyboardAndPad() {
  DriveInput in;
  float throttle = 0, brake = 0, steer = 0;
  if (Input::GetKey(Key::kW) || Input::GetKey(Key::kUp)) throttle = 1;
  if (Input::GetKey(Key::kS) || Input::GetKey(Key::kDown)) brake = 1;
  if (Input::GetKey(Key::kD) || Input::GetKey(Key::kRight)) steer += 1;
  if (Input::GetKey(Key::kA) || Input::GetKey(Key::kLeft)) steer -= 1;
  throttle = std::max(throttle, Input::GetAxis(GamepadAxis::kRightTrigger));
  brake = std::max(brake, Input::GetAxis(GamepadAxis::kLeftTrigger));
  // The input layer has already taken the stick's dead zone out and rescaled the rest, so a
  // small deflection steers a little.
  steer += Input::GetAxis(GamepadAxis::kLeftX);
  in.throttle = throttle;
  in.brake = brake;
  in.steer = steer;
  in.handbrake = Input::GetKey(Key::kSpace) || Input::GetGamepadButton(GamepadButton::kWest);
  return in;
}

float MoveTowards(float from, float to, float step) {
  if (std::abs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}

}  // namespace

// --- global switches -------------------------------------------------------------------------------

MobileControlMode VehicleController::MobileMode() { return State().mode; }
void VehicleController::SetMobileMode(MobileControlMode mode) { State().mode = mode; }
void VehicleController::SetMobileMode(int mode) {
  if (mode < 0 || mode > 3) {
    Log::Warn("mobile-control mode {} does not exist (0..3); the mode stays", mode);
    return;
  }
  State().mode = static_cast<MobileControlMode>(mode);
}
void VehicleController::SetScriptedInput(std::optional<DriveInput> input) {
  State().scripted = input ? std::optional<DriveInput>(Sanitised(*input)) : std::nullopt;
}
std::optional<DriveInput> VehicleController::ScriptedInput() { return State().scripted; }
void VehicleController::SetAutopilot(bool on) { State().autopilot = on; }
bool VehicleController::Autopilot() { return State().autopilot; }
void VehicleController::SetHumanDriver(std::optional<uint32_t> seed) { State().human = seed; }
std::optional<uint32_t> VehicleController::HumanDriverSeed() { return State().human; }
void VehicleController::SetSteeringResponse(float factor) {
  State().steering_response = std::isfinite(factor) ? std::clamp(factor, 0.25f, 2.0f) : 1.0f;
}
float VehicleController::SteeringResponse() { return State().steering_response; }
void VehicleController::SetAssists(const DrivingAssists& assists) { State().assists = assists; }
DrivingAssists VehicleController::Assists() { return State().assists; }

// --- the controller ---------------------------------------------------------------------------------

void VehicleController::Describe(ClassBuilder<VehicleController>& c) {
  c.Field("wheels", &VehicleController::wheels);
  c.Field("frontWheels", &VehicleController::frontWheels);
  c.Field("drive", &VehicleController::drive);
  c.Field("wheelRadius", &VehicleController::wheelRadius);
  c.Field("suspensionRestLength", &VehicleController::suspensionRestLength);
  c.Field("suspensionStiffness", &VehicleController::suspensionStiffness);
  c.Field("suspensionDamping", &VehicleController::suspensionDamping);
  c.Field("suspensionCompression", &VehicleController::suspensionCompression);
  c.Field("frictionSlip", &VehicleController::frictionSlip);
  c.Field("rollInfluence", &VehicleController::rollInfluence);
  c.Field("engineTorque", &VehicleController::engineTorque);
  c.Field("brakeTorque", &VehicleController::brakeTorque);
  c.Field("handbrakeTorque", &VehicleController::handbrakeTorque);
  c.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
  c.Field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
  c.Field("steerSpeed", &VehicleController::steerSpeed);
  c.Field("maxSpeed", &VehicleController::maxSpeed);
  c.Field("maxReverseSpeed", &VehicleController::maxReverseSpeed);
  c.Field("downforce", &VehicleController::downforce);
  c.Field("engineRunning", &VehicleController::engineRunning);
  c.Field("canControl", &VehicleController::canControl);
  c.Field("playerInput", &VehicleController::playerInput);
  c.Op("StartEngine", &VehicleController::StartEngine);
  c.Op("StopEngine", &VehicleController::StopEngine);
  c.Op("EnableControl", &VehicleController::EnableControl);
  c.Op("DisableControl", &VehicleController::DisableControl);
  c.Op("SetEngineTorque", &VehicleController::SetEngineTorque);
}

void VehicleController::OnStart() {
  body_ = game_object().GetComponent<Rigidbody>();
  if (!body_) Log::Warn("VehicleController on \"{}\" has no Rigidbody", game_object().Path());
  const Quat inv = glm::inverse(game_object().Rotation());
  wheel_rest_.clear();
  wheel_rest_rot_.clear();
  for (GameObject* w : wheels) {
    wheel_rest_.push_back(w ? inv * (w->Position() - game_object().Position()) : Vec3(0.0f));
    wheel_rest_rot_.push_back(w ? inv * w->Rotation() : Quat(1, 0, 0, 0));
  }
  wheel_spin_.assign(wheels.size(), 0.0f);
}

bool VehicleController::EnsureVehicle() {
  if (vehicle_ && vehicle_->Alive()) return true;
  vehicle_.reset();
  if (!body_ || !body_->IsActiveAndEnabled() || wheels.empty()) return false;
  PhysicsWorld* world = Physics::World();
  if (!world) return false;
  std::vector<VehicleWheelDesc> descs;
  for (size_t i = 0; i < wheel_rest_.size(); ++i) {
    VehicleWheelDesc d;
    d.connection = wheel_rest_[i] + Vec3(0, suspensionRestLength, 0);
    d.front = static_cast<int>(i) < frontWheels;
    descs.push_back(d);
  }
  VehicleTuning t;
  t.wheel_radius = wheelRadius;
  t.suspension_rest_length = suspensionRestLength;
  t.suspension_stiffness = suspensionStiffness;
  t.suspension_damping = suspensionDamping;
  t.suspension_compression = suspensionCompression;
  t.max_suspension_travel = suspensionRestLength;
  t.friction_slip = frictionSlip;
  t.roll_influence = rollInfluence;
  t.max_suspension_force = std::max(20000.0f, body_->mass * 60.0f);
  vehicle_ = world->CreateVehicle(*body_, descs, t);
  return vehicle_ != nullptr;
}

void VehicleController::SetMobileInput(const DriveInput& input) {
  mobile_ = Sanitised(input);
  mobile_frame_ = Time::FrameCount();
}

DriveInput VehicleController::PlayerInput() const {
  DriveInput in = KeyboardAndPad();
  // The on-screen controls count only while they report this frame (hidden controls don't).
  if (mobile_frame_ + 1 >= Time::FrameCount()) {
    in.throttle = std::max(in.throttle, mobile_.throttle);
    in.brake = std::max(in.brake, mobile_.brake);
    in.steer += mobile_.steer;
    in.handbrake = in.handbrake || mobile_.handbrake;
  }
  return Sanitised(in);
}

DrivingRoute* VehicleController::Route() {
  // The level's route lives as long as the scene; look it up again only once it is hidden.
  if (!route_ || route_->IsDestroyed() || !route_->IsActiveAndEnabled()) {
    route_ = Runtime::Current().FindObjectOfType<DrivingRoute>();
  }
  return route_;
}

DriveInput VehicleController::Assisted(DriveInput in) {
  const DrivingAssists a = Assists();
  if (!a.accelerate && !a.steering && !a.braking) return in;
  const DrivingRoute* route = Route();
  RoutePlan plan;
  const bool guided = route && !route->points.empty();
  if (guided) plan = guide_.Plan(*this, *route);
  const bool on_road = guided && plan.off_route <= kAssistReach && plan.ahead;
  const float v = SpeedKmh() / kKmh;  // m/s, forward positive
  const bool pedals = in.throttle > 0.05f || in.brake > 0.05f;
  if (a.accelerate && !pedals && !in.handbrake && !reversing_) {
    // The road's pace where there is a road, a town pace elsewhere.
    const float pace = on_road ? plan.target_speed : 40.0f / kKmh;
    in.throttle = std::clamp((pace - v) * 0.25f + 0.15f, 0.0f, 1.0f);
  }
  if (a.steering && on_road && std::abs(in.steer) < 0.05f && v > 1.0f) in.steer = plan.input.steer;
  if (a.braking && on_road && v > 3.0f && v > plan.target_speed + 1.5f) {
    // Only while going forward, so a held brake never turns into reversing.
    in.brake = std::max(in.brake, std::clamp((v - plan.target_speed) * 0.15f, 0.0f, 1.0f));
    in.throttle = 0.0f;
  }
  return in;
}

void VehicleController::OnUpdate() {
  DriveInput in;
  player_steered_ = false;
  if (playerInput) {
    if (auto scripted = ScriptedInput()) {
      in = *scripted;
    } else if (const auto seed = HumanDriverSeed()) {
      if (!human_ || human_->seed() != *seed) human_.emplace(*seed);
      DrivingRoute* route = Route();
      if (route) in = Assisted(human_->Next(*this, *route));
      player_steered_ = true;
    } else if (Autopilot()) {
      if (DrivingRoute* route = Route()) in = autopilot_.Next(*this, *route);
    } else {
      in = Assisted(PlayerInput());
      player_steered_ = true;
    }
  }
  if (!canControl) in = DriveInput{0.0f, 0.6f, 0.0f, true};
  input_ = Sanitised(in);
  PlaceWheels();
}

void VehicleController::OnFixedUpdate() {
  if (!EnsureVehicle() || body_->isKinematic) return;
  const float dt = static_cast<float>(Time::FixedStep());
  const float speed = vehicle_->ForwardSpeed();  // m/s
  const float kmh = speed * kKmh;

  // Steering eases towards the input, with less lock at speed.
  // The player's own steering answers as quickly as the settings ask; scripts and the autopilot
  // keep the vehicle's rate.
  const float speed_t = std::clamp(std::abs(kmh) / std::max(1.0f, maxSpeed), 0.0f, 1.0f);
  float steer_rate = steerSpeed * (player_steered_ ? SteeringResponse() : 1.0f);
  if (player_steered_) {
    // Keys and buttons are all or nothing: at speed the wheels turn in more gently, so a tap
    // does not throw the car across the road, and let go they come back to straight quickly.
    const bool returning = std::abs(input_.steer) < std::abs(steer_) || input_.steer * steer_ < 0.0f;
    steer_rate *= returning ? 2.0f : 1.0f - 0.5f * speed_t;
  }
  steer_ = MoveTowards(steer_, input_.steer, steer_rate * dt);
  const float lock = glm::radians(maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * speed_t);

  float throttle = engineRunning ? input_.throttle : 0.0f;
  float brake = input_.brake;
  // Brake held at a standstill reverses; throttle ends reversing. A player does not have to wait
  // for a dead stop: below a walking pace the reverse drive brakes the last km/h itself.
  const float reverse_below = player_steered_ ? 6.0f : 2.0f;
  if (throttle > 0.05f) reversing_ = false;
  else if (brake > 0.05f && kmh < reverse_below && engineRunning && canControl) reversing_ = true;
  else if (brake <= 0.05f && kmh > 2.0f) reversing_ = false;
  float drive_force = 0.0f;
  const float full = engineTorque / std::max(0.05f, wheelRadius);
  if (reversing_) {
    const float room = std::clamp((maxReverseSpeed + kmh) / (0.15f * maxReverseSpeed), 0.0f, 1.0f);
    drive_force = -full * 0.6f * brake * room;
    brake = 0.0f;
  } else {
    const float room = std::clamp((maxSpeed - kmh) / (0.1f * maxSpeed), 0.0f, 1.0f);
    drive_force = full * throttle * room;
  }
  // Rolling resistance and a holding brake keep a parked car parked.
  const bool idle = throttle < 0.05f && !reversing_;
  float idle_brake = 0.0f;
  if (idle && brake < 0.05f) idle_brake = std::abs(kmh) < 3.0f ? 0.25f : 0.04f;

  const size_t n = vehicle_->WheelCount();
  size_t driven = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool front = static_cast<int>(i) < frontWheels;
    if (drive == DriveWheels::kAll || (drive == DriveWheels::kFront) == front) ++driven;
  }
  driven = std::max<size_t>(driven, 1);
  const size_t fronts = std::min<size_t>(n, static_cast<size_t>(std::max(0, frontWheels)));
  const float brake_force = brakeTorque / std::max(0.05f, wheelRadius);
  for (size_t i = 0; i < n; ++i) {
    const bool front = static_cast<int>(i) < frontWheels;
    const bool is_driven = drive == DriveWheels::kAll || (drive == DriveWheels::kFront) == front;
    vehicle_->SetSteering(i, front ? steer_ * lock : 0.0f);
    vehicle_->SetEngineForce(i, is_driven ? drive_force / static_cast<float>(driven) : 0.0f);
    // Six tenths of the braking on the front axle keeps the tail behind under hard braking.
    const float share = (front ? 0.6f : 0.4f) /
                        static_cast<float>(std::max<size_t>(1, front ? fronts : n - fronts));
    float b = (brake + idle_brake) * brake_force * share;
    if (input_.handbrake && !front) b += handbrakeTorque / std::max(0.05f, wheelRadius);
    vehicle_->SetBrake(i, b);
  }

  // Downforce grows with speed; in the air the body's spin is damped so a jump lands wheels
  // first and a bump does not end in a roll.
  const Vec3 up = game_object().Up();
  body_->AddForce(-up * downforce * speed * speed);
  if (WheelsOnGround() == 0) {
    const Vec3 w = body_->angular_velocity();
    const Vec3 fwd = game_object().Forward();
    const float roll = glm::dot(w, fwd);
    body_->SetAngularVelocity(w - fwd * roll * 0.04f);
  }
}

int VehicleController::WheelsOnGround() const {
  if (!vehicle_ || !vehicle_->Alive()) return 0;
  int n = 0;
  for (size_t i = 0; i < vehicle_->WheelCount(); ++i) n += vehicle_->Wheel(i).in_contact ? 1 : 0;
  return n;
}

float VehicleController::SpeedKmh() const {
  if (vehicle_ && vehicle_->Alive()) return vehicle_->ForwardSpeed() * kKmh;
  // Without wheels (a copter on its skids) the body's own speed along its nose.
  return body_ && body_->IsActiveAndEnabled() ? glm::dot(body_->velocity(), game_object().Forward()) * kKmh
                                              : 0.0f;
}

void VehicleController::PlaceWheels() {
  if (!vehicle_ || !vehicle_->Alive()) return;
  const GameObject& self = game_object();
  const Quat rot = self.Rotation();
  const float dt = static_cast<float>(Time::Delta());
  const float spin_rate = vehicle_->ForwardSpeed() / std::max(0.05f, wheelRadius);
  const float lock = glm::radians(maxSteerAngle);
  for (size_t i = 0; i < wheels.size() && i < vehicle_->WheelCount(); ++i) {
    GameObject* w = wheels[i];
    if (!w) continue;
    const WheelState s = vehicle_->Wheel(i);
    float len = std::clamp(s.suspension_length, 0.0f, suspensionRestLength);
    if (!s.in_contact) len = suspensionRestLength;
    wheel_spin_[i] = std::fmod(wheel_spin_[i] + spin_rate * dt, 6.2831853f);
    const Vec3 local = wheel_rest_[i] + Vec3(0, suspensionRestLength - len, 0);
    const bool front = static_cast<int>(i) < frontWheels;
    const Quat yaw = glm::angleAxis(front ? steer_ * lock : 0.0f, Vec3(0, 1, 0));
    const Quat spin = glm::angleAxis(wheel_spin_[i], Vec3(1, 0, 0));
    w->SetPosition(self.Position() + rot * local);
    w->SetRotation(rot * yaw * spin * wheel_rest_rot_[i]);
  }
}

void VehicleController::OnDisable() { vehicle_.reset(); }

// --- the route and the autopilot ------------------------------------------------------------------

void DrivingRoute::Describe(ClassBuilder<DrivingRoute>& c) {
  c.Field("points", &DrivingRoute::points);
  c.Field("speeds", &DrivingRoute::speeds);
  c.Field("cruiseSpeed", &DrivingRoute::cruiseSpeed);
  c.Field("stopAtEnd", &DrivingRoute::stopAtEnd);
}

Vec3 DrivingRoute::WorldPoint(size_t i) const {
  const glm::mat4 m = game_object().LocalToWorld();
  return Vec3(m * glm::vec4(points[i], 1.0f));
}

float DrivingRoute::SpeedAt(size_t i) const {
  return i < speeds.size() && speeds[i] > 0 ? speeds[i] : cruiseSpeed;
}

void RouteFollower::Measure(const VehicleController& vehicle) {
  measured_ = &vehicle;
  if (const auto bounds = SolidBoxBounds(vehicle.game_object())) {
    nose_ = bounds->max.z;
    tail_ = bounds->min.z;
    half_width_ = std::max(std::abs(bounds->min.x), std::abs(bounds->max.x));
  }
  // Wheelbase: from the steered wheels to the others.
  float fz = 0, rz = 0;
  int nf = 0, nr = 0;
  for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
    if (!vehicle.wheels[i]) continue;
    const float z = vehicle.wheels[i]->transform().local_position.z;
    if (static_cast<int>(i) < vehicle.frontWheels) fz += z, ++nf;
    else rz += z, ++nr;
  }
  if (nf && nr) wheelbase_ = std::max(1.0f, std::abs(fz / static_cast<float>(nf) - rz / static_cast<float>(nr)));
}

DriveInput RouteFollower::Next(const VehicleController& vehicle, const DrivingRoute& route) {
  last_plan_ = Plan(vehicle, route);
  const RoutePlan& plan = last_plan_;
  DriveInput in = plan.input;
  if (route.points.empty()) return in;
  const float v = std::max(0.0f, vehicle.SpeedKmh() / kKmh);
  // Stuck against something: back out with the wheels turned the other way, then go on; never
  // into what stands behind (a driver looks back first and stops backing when it gets close).
  const float dt = static_cast<float>(Time::Delta());
  if (backing_ > 0) {
    backing_ -= dt;
    if (BlockedBehind(vehicle)) {
      backing_ = 0.0f;
      return DriveInput{0.0f, 0.0f, in.steer, true};
    }
    return DriveInput{0.0f, 1.0f, -in.steer, false};
  }
  stuck_ = in.throttle > 0.3f && v < 0.8f ? stuck_ + dt : 0.0f;
  // Standing behind something that does not move off (traffic waiting for us, a car across the
  // road): back off and try again, as a driver would, rather than wait for ever.
  held_ = plan.blocked && v < 0.5f ? held_ + dt : 0.0f;
  if (stuck_ > 2.0f || held_ > 3.0f) {
    stuck_ = held_ = 0;
    if (!BlockedBehind(vehicle)) backing_ = 1.5f;
  }
  return in;
}

bool RouteFollower::BlockedBehind(const VehicleController& vehicle) const {
  const GameObject& car = vehicle.game_object();
  const Vec3 back = -car.Forward();
  const Vec3 tail = car.Position() + Vec3(0, 0.9f, 0) + back * (-tail_ + 0.3f);
  const float edge = std::max(0.3f, half_width_ - 0.2f);
  RaycastHit hit;
  for (float side : {-edge, 0.0f, edge}) {
    if (Physics::Raycast(tail + car.Right() * side, back, 4.0f, &hit, vehicle.body()) && hit.object &&
        !hit.object->CompareTag("Ground")) {
      return true;
    }
  }
  return false;
}

RoutePlan RouteFollower::Plan(const VehicleController& vehicle, const DrivingRoute& route) {
  RoutePlan plan;
  DriveInput& in = plan.input;
  if (measured_ != &vehicle) Measure(vehicle);
  const size_t n = route.points.size();
  if (n == 0) return plan;
  if (route_ != &route) {
    route_ = &route;
    target_ = 0;
  }
  const GameObject& car = vehicle.game_object();
  const Vec3 pos = car.Position();
  const Quat inv = glm::inverse(car.Rotation());
  auto flat = [](Vec3 v) { return Vec3(v.x, 0.0f, v.z); };
  // Move on past points that are reached or already behind.
  while (target_ + 1 < n) {
    const Vec3 local = inv * (route.WorldPoint(target_) - pos);
    const float d = glm::length(flat(route.WorldPoint(target_) - pos));
    if (d < 7.0f || (local.z < 0.0f && d < 20.0f)) ++target_;
    else break;
  }
  const float v = std::max(0.0f, vehicle.SpeedKmh() / kKmh);
  // Aim at a point a speed-dependent distance ahead along the route.
  const float look = std::clamp(6.0f + 0.6f * v, 7.0f, 22.0f);
  Vec3 from = pos;
  Vec3 aim = route.WorldPoint(target_);
  float left = look;
  for (size_t i = target_; i < n; ++i) {
    const Vec3 p = route.WorldPoint(i);
    const float seg = glm::length(flat(p - from));
    if (seg >= left) {
      aim = from + (p - from) * (left / std::max(seg, 1e-3f));
      left = 0;
      break;
    }
    left -= seg;
    from = p;
    aim = p;
  }
  if (left > 0 && n >= 2) {  // past the end: carry on straight through the finish
    const Vec3 dir = flat(route.WorldPoint(n - 1) - route.WorldPoint(n - 2));
    if (glm::length(dir) > 1e-3f) aim += glm::normalize(dir) * left;
  }
  const Vec3 local = inv * (aim - pos);
  const float alpha = std::atan2(local.x, std::max(local.z, 0.1f));
  const float want = std::atan(2.0f * wheelbase_ * std::sin(alpha) / look);
  const float lock = glm::radians(std::max(5.0f, vehicle.maxSteerAngle));
  in.steer = std::clamp(want / lock, -1.0f, 1.0f);
  if (local.z < 0) in.steer = local.x >= 0 ? 1.0f : -1.0f;

  // Speed: the slowest of the coming points, with room to brake at 4 m/s².
  float target_speed = route.SpeedAt(target_) / kKmh;
  float dist = glm::length(flat(route.WorldPoint(target_) - pos));
  for (size_t i = target_; i < n && dist < 80.0f; ++i) {
    if (i > target_) dist += glm::length(flat(route.WorldPoint(i) - route.WorldPoint(i - 1)));
    const float vi = route.SpeedAt(i) / kKmh;
    target_speed = std::min(target_speed, std::sqrt(vi * vi + 2.0f * 4.0f * dist));
  }
  if (route.stopAtEnd) {
    const float to_end = glm::length(flat(route.WorldPoint(n - 1) - pos)) +
                         (target_ + 1 < n ? 1000.0f : 0.0f);
    target_speed = std::min(target_speed, std::sqrt(2.0f * 3.0f * std::max(0.0f, to_end - 1.0f)));
    if (target_ + 1 >= n && to_end < 1.5f) {
      in = DriveInput{0.0f, 0.0f, 0.0f, true};
      plan.target_speed = 0.0f;
      return plan;
    }
  }
  target_speed *= std::clamp(1.0f - std::abs(alpha) * 0.6f, 0.35f, 1.0f);
  // Slow for whatever stands in the way: a car ahead, a pedestrian on the road.
  bool blocked = false;
  {
    RaycastHit hit;
    const Vec3 fwd = car.Forward();
    // From just ahead of the bumper, across the vehicle's whole width.
    const Vec3 nose = pos + Vec3(0, 0.9f, 0) + fwd * (nose_ + 0.5f);
    const float reach = 6.0f + v * v / (2.0f * 5.0f);
    const float edge = std::max(0.3f, half_width_ - 0.2f);
    for (float side : {-edge, 0.0f, edge}) {
      const Vec3 from = nose + car.Right() * side;
      if (Physics::Raycast(from, fwd, reach, &hit, vehicle.body()) && hit.object &&
          !hit.object->CompareTag("Ground")) {
        target_speed = std::min(target_speed, std::max(0.0f, (hit.distance - 5.0f) * 0.8f));
        blocked = blocked || hit.distance < 7.0f;
      }
    }
  }
  const float err = target_speed - v;
  in.throttle = std::clamp(err * 0.25f + 0.15f, 0.0f, 1.0f);
  in.brake = err < -1.5f ? std::clamp(-err * 0.15f, 0.0f, 1.0f) : 0.0f;
  if (in.brake > 0) in.throttle = 0;
  plan.target_speed = target_speed;
  plan.blocked = blocked;
  plan.ahead = local.z > 0.0f;
  // How far the vehicle is from the route's line (the nearest of the segments around the target).
  plan.off_route = std::numeric_limits<float>::max();
  for (size_t i = target_ > 0 ? target_ - 1 : 0; i + 1 < n && i <= target_ + 1; ++i) {
    const Vec3 a = flat(route.WorldPoint(i)), b = flat(route.WorldPoint(i + 1));
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-4f ? std::clamp(glm::dot(flat(pos) - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec3 off = flat(pos) - (a + ab * t);
    const float d = glm::length(off);
    if (d < plan.off_route) {
      plan.off_route = d;
      plan.lateral = glm::dot(off, Vec3(ab.z, 0.0f, -ab.x)) >= 0.0f ? d : -d;
    }
  }
  if (n == 1) plan.off_route = glm::length(flat(route.WorldPoint(0) - pos));
  return plan;
}

// --- the human-like driver ---------------------------------------------------------------------------

namespace {

// splitmix64: small, seedable, the same on every platform (std's distributions are not).
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Roughly normal, mean 0 and deviation 1 (a sum of four uniforms).
float Gaussish(uint64_t& state) {
  float sum = 0.0f;
  for (int i = 0; i < 4; ++i) sum += static_cast<float>(NextRandom(state) >> 40) / static_cast<float>(1ull << 24);
  return (sum - 2.0f) * 1.7320508f;
}

}  // namespace

HumanDriver::HumanDriver(uint32_t seed, float reaction, float steer_noise)
    : seed_(seed), reaction_(reaction), steer_noise_(steer_noise), rng_(seed * 0x100000001B3ull + 7) {}

DriveInput HumanDriver::Next(const VehicleController& vehicle, const DrivingRoute& route) {
  const float dt = static_cast<float>(Time::Delta());
  clock_ += dt;
  DriveInput want = follower_.Next(vehicle, route);
  // A person also watches their lane: drifting off it they steer back, more than the point ahead
  // alone would ask for.
  const RoutePlan& seen = follower_.last_plan();
  if (seen.off_route < 8.0f && vehicle.SpeedKmh() > 5.0f) want.steer -= std::clamp(seen.lateral * 0.08f, -0.3f, 0.3f);
  // The hand's error wanders with a time constant of about half a second.
  const float pull = std::min(1.0f, dt / 0.5f);
  wander_ += (-wander_) * pull + steer_noise_ * std::sqrt(2.0f * pull) * Gaussish(rng_);
  want.steer = std::clamp(want.steer + wander_, -1.0f, 1.0f);
  // Keys from what is seen now: the keyboard autopilot's rule of taps against the wheels.
  const float short_by = want.steer - vehicle.steer_angle();
  Keys k = decided_;
  k.at = clock_;
  k.right = k.right ? short_by > -0.02f : short_by > 0.06f;
  k.left = k.left ? short_by < 0.02f : short_by < -0.06f;
  if (k.left && k.right) k.left = k.right = false;
  k.up = k.up ? want.throttle > 0.2f : want.throttle > 0.4f;
  k.down = k.down ? want.brake > 0.05f : want.brake > 0.2f;
  if (k.down) k.up = false;
  k.space = want.handbrake;
  decided_ = k;
  queue_.push_back(k);
  // ...and what reaches the keys is what was decided a reaction ago.
  size_t due = 0;
  while (due < queue_.size() && queue_[due].at <= clock_ - reaction_) pressed_ = queue_[due++];
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(due));
  DriveInput out;
  out.throttle = pressed_.up ? 1.0f : 0.0f;
  out.brake = pressed_.down ? 1.0f : 0.0f;
  out.steer = (pressed_.right ? 1.0f : 0.0f) - (pressed_.left ? 1.0f : 0.0f);
  out.handbrake = pressed_.space;
  return out;
}

MD_COMPONENT(VehicleController);
MD_COMPONENT(DrivingRoute);

}  // namespace md
