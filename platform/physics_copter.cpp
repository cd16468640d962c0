#include "platform/physics_copter.h"

#include "platform/input.h"
#include "platform/physics_vehicle.h"
#include "platform/runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace md {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kKmh = 3.6f;
constexpr float kCentred = 0.05f;  // a stick this near the middle is let go
constexpr float kTakeOffHeight = 2.5f;  // metres of skid clearance a player's take-off climbs to

struct FlightState {
  std::optional<FlightInput> scripted;
};
FlightState& State() { return Runtime::Current().ModuleState<FlightState>(); }

float Axis(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f); }

FlightInput Sanitised(FlightInput in) {
  in.collective = Axis(in.collective);
  in.pitch = Axis(in.pitch);
  in.roll = Axis(in.roll);
  in.yaw = Axis(in.yaw);
  return in;
}

// W/S fly forward and back, A/D and the side arrows turn, Up/Down climb and descend; a gamepad
// flies as a phone's two thumbs would: left stick climbs and turns, right stick tilts.
FlightInput KeyboardAndPad() {
  FlightInput in;
  if (Input::GetKey(Key::kW)) in.pitch += 1;
  if (Input::GetKey(Key::kS)) in.pitch -= 1;
  if (Input::GetKey(Key::kD) || Input::GetKey(Key::kRight)) in.yaw += 1;
  if (Input::GetKey(Key::kA) || Input::GetKey(Key::kLeft)) in.yaw -= 1;
  if (Input::GetKey(Key::kUp) || Input::GetKey(Key::kSpace)) in.collective += 1;
  if (Input::GetKey(Key::kDown)) in.collective -= 1;
  in.collective += -Input::GetAxis(GamepadAxis::kLeftY) + Input::GetAxis(GamepadAxis::kRightTrigger) -
                   Input::GetAxis(GamepadAxis::kLeftTrigger);
  in.yaw += Input::GetAxis(GamepadAxis::kLeftX);
  in.pitch += -Input::GetAxis(GamepadAxis::kRightY);
  in.roll += Input::GetAxis(GamepadAxis::kRightX);
  return in;
}

float Flat(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

void CopterController::SetScriptedInput(std::optional<FlightInput> input) {
  State().scripted = input ? std::optional<FlightInput>(Sanitised(*input)) : std::nullopt;
}
std::optional<FlightInput> CopterController::ScriptedInput() { return State().scripted; }

void CopterController::Describe(ClassBuilder<CopterController>& c) {
  c.Field("rotor", &CopterController::rotor);
  c.Field("rotorSpeed", &CopterController::rotorSpeed);
  c.Field("spoolTime", &CopterController::spoolTime);
  c.Field("climbPower", &CopterController::climbPower);
  c.Field("descentPower", &CopterController::descentPower);
  c.Field("verticalDamping", &CopterController::verticalDamping);
  c.Field("maxPitch", &CopterController::maxPitch);
  c.Field("maxRoll", &CopterController::maxRoll);
  c.Field("yawRate", &CopterController::yawRate);
  c.Field("attitudeResponse", &CopterController::attitudeResponse);
  c.Field("linearDrag", &CopterController::linearDrag);
  c.Field("quadraticDrag", &CopterController::quadraticDrag);
  c.Field("sideDamping", &CopterController::sideDamping);
  c.Field("hoverBrake", &CopterController::hoverBrake);
  c.Field("hoverFlare", &CopterController::hoverFlare);
  c.Field("maxSpeed", &CopterController::maxSpeed);
  c.Field("groundEffectHeight", &CopterController::groundEffectHeight);
  c.Field("groundEffect", &CopterController::groundEffect);
  c.Field("cruiseHeight", &CopterController::cruiseHeight);
}

void CopterController::OnStart() {
  body_ = game_object().GetComponent<Rigidbody>();
  vehicle_ = game_object().GetComponent<VehicleController>();
  if (const auto box = SolidBoxBounds(game_object())) skid_depth_ = std::max(0.0f, -box->min.y);
}

void CopterController::SetInput(const FlightInput& input) {
  mobile_ = Sanitised(input);
  mobile_frame_ = Time::FrameCount();
}

FlightInput CopterController::PlayerInput() const {
  FlightInput in = KeyboardAndPad();
  if (mobile_frame_ + 1 >= Time::FrameCount()) {
    in.collective += mobile_.collective;
    in.pitch += mobile_.pitch;
    in.roll += mobile_.roll;
    in.yaw += mobile_.yaw;
  }
  return Sanitised(in);
}

void CopterController::OnUpdate() {
  FlightInput in;
  const bool player = !vehicle_ || vehicle_->playerInput;
  assisted_ = false;
  if (player) {
    if (auto scripted = ScriptedInput()) {
      in = *scripted;
    } else if (VehicleController::Autopilot()) {
      if (!route_ || route_->IsDestroyed() || !route_->IsActiveAndEnabled()) {
        route_ = Runtime::Current().FindObjectOfType<DrivingRoute>();
      }
      if (route_) in = autopilot_.Next(*this, *route_);
    } else {
      in = PlayerInput();
      assisted_ = true;
      // A player who asks to fly off from the ground gets the collective with it: W alone lifts
      // off instead of sitting on the skids, up to where the skids are clear of the traffic.
      if (height_ < kTakeOffHeight && std::abs(in.pitch) > kCentred && in.collective > -kCentred) {
        in.collective = std::max(in.collective, 1.0f);
      }
    }
  }
  if (vehicle_ && !vehicle_->canControl) in = FlightInput{};
  input_ = Sanitised(in);
  if (rotor) {
    rotor_angle_ = std::fmod(rotor_angle_ + rotorSpeed * spool_ * static_cast<float>(Time::Delta()), 360.0f);
    rotor->transform().local_rotation = glm::angleAxis(glm::radians(rotor_angle_), Vec3(0, 1, 0));
  }
}

void CopterController::MeasureHeight() {
  RaycastHit hit;
  // From a metre up, so skids resting on the ground still see it.
  const Vec3 origin = game_object().Position() + Vec3(0, 1, 0);
  if (Physics::Raycast(origin, Vec3(0, -1, 0), 60.0f, &hit, body_)) {
    height_ = std::max(0.0f, hit.distance - 1.0f - skid_depth_);
  } else {
    height_ = 100.0f;
  }
}

void CopterController::OnFixedUpdate() {
  if (!body_ || !body_->IsActiveAndEnabled() || body_->isKinematic) return;
  const float dt = static_cast<float>(Time::FixedStep());
  const bool engine = !vehicle_ || vehicle_->engineRunning;
  spool_ = std::clamp(spool_ + (engine ? dt : -dt) / std::max(0.1f, spoolTime), 0.0f, 1.0f);
  MeasureHeight();
  grounded_ = height_ < 0.2f;

  GameObject& self = game_object();
  const float m = body_->mass;
  const Vec3 up = self.Up(), fwd = self.Forward(), right = self.Right();
  const Vec3 v = body_->velocity();
  const bool parked = grounded_ && input_.collective <= 0.05f;

  // Lift along the rotor's axis. Airborne, collective 0 holds the height whatever the tilt.
  float lift;
  if (parked) {
    lift = 0.5f * m * kGravity;  // flat pitch: the skids take the weight
  } else {
    const float c = input_.collective;
    const float hover = m * kGravity / std::max(0.6f, up.y);
    lift = hover * (1.0f + (c > 0 ? c * climbPower : c * descentPower));
    // The cushion: coming down near the ground, the rotor's downwash lifts more. Holding a
    // height it is left out, so a centred collective holds that height low down too.
    if (height_ < groundEffectHeight && (c < -0.05f || v.y < -0.1f)) {
      const float t = 1.0f - height_ / std::max(0.1f, groundEffectHeight);
      lift += groundEffect * m * kGravity * t * t;
    }
  }
  // Impulses, not forces: the world clears forces after the first of its sub-steps, so a force
  // would act for only part of the step.
  body_->AddImpulse(up * (lift * spool_ * dt));

  // Air: the climb settles at a steady rate, the speed over the ground at a top speed.
  const Vec3 flat(v.x, 0.0f, v.z);
  const float speed = Flat(v);
  // With the collective centred the damping is three times as strong: the copter holds its height.
  const float hold = 1.0f + 2.0f * (1.0f - std::abs(input_.collective));
  Vec3 drag = -flat * (linearDrag + quadraticDrag * speed) - Vec3(0, v.y * verticalDamping * hold, 0);
  if (parked) drag -= flat * 4.0f;  // skids on the ground
  // The tail fin and the cabin's flank bite the air: without a bank held, the motion comes round
  // with the nose in a turn. The keys and the phone's buttons have no bank, so this is how they turn.
  const Vec3 side = Flat(right) > 1e-3f ? Vec3(right.x, 0.0f, right.z) / Flat(right) : Vec3(0.0f);
  // A player who lets go of the nose keys wants it to stop, not to glide on: brake along the
  // nose too, and at least as hard across it.
  const bool hands_off = assisted_ && !parked && std::abs(input_.pitch) < kCentred;
  const float side_damping = hands_off && std::abs(input_.roll) < kCentred ? std::max(sideDamping, hoverBrake)
                                                                          : sideDamping;
  drag -= side * (glm::dot(flat, side) * side_damping * (1.0f - std::abs(input_.roll)));
  const Vec3 ahead = Flat(fwd) > 1e-3f ? Vec3(fwd.x, 0.0f, fwd.z) / Flat(fwd) : Vec3(0.0f);
  const float v_ahead = glm::dot(flat, ahead);
  if (hands_off) drag -= ahead * (v_ahead * hoverBrake);
  body_->AddImpulse(drag * (m * dt));
  const float cap = maxSpeed / kKmh;
  if (speed > cap && speed > 1e-3f) body_->SetVelocity(Vec3(v.x * cap / speed, v.y, v.z * cap / speed));

  // Attitude by wire, while the rotor bites and the skids are off the ground.
  if (parked || spool_ < 0.3f) return;
  const float pitch = std::asin(std::clamp(-fwd.y, -1.0f, 1.0f));   // nose down positive
  const float roll = std::asin(std::clamp(-right.y, -1.0f, 1.0f));  // right side down positive
  float want_pitch = glm::radians(maxPitch) * input_.pitch;
  // The flare: nose up against the way it is going, level again as it comes to a stop.
  if (hands_off) want_pitch = -glm::radians(maxPitch) * hoverFlare * std::clamp(v_ahead / 15.0f, -1.0f, 1.0f);
  const float want_roll = glm::radians(maxRoll) * input_.roll;
  const float k = attitudeResponse;
  // Nose down is a positive turn about the right axis; right side down a negative one about the
  // forward axis; a right turn a positive one about the world's up.
  const Vec3 w = right * (k * (want_pitch - pitch)) + fwd * (-k * (want_roll - roll)) +
                 Vec3(0, 1, 0) * glm::radians(yawRate * input_.yaw);
  body_->SetAngularVelocity(w);
}

float CopterController::SpeedKmh() const {
  return body_ ? glm::dot(body_->velocity(), game_object().Forward()) * kKmh : 0.0f;
}

// --- the autopilot ---------------------------------------------------------------------------------

FlightInput FlightFollower::Next(const CopterController& copter, const DrivingRoute& route) {
  FlightInput in;
  const size_t n = route.points.size();
  if (n == 0) return in;
  if (route_ != &route) {
    route_ = &route;
    target_ = 0;
  }
  const GameObject& self = copter.game_object();
  const Vec3 pos = self.Position();
  auto flat = [](Vec3 a) { return Vec3(a.x, 0.0f, a.z); };
  while (target_ + 1 < n) {
    const Vec3 to = flat(route.WorldPoint(target_) - pos);
    const float d = glm::length(to);
    const Vec3 ahead = flat(route.WorldPoint(target_ + 1) - route.WorldPoint(target_));
    // Reached, or passed: it lies behind us along the way to the next one.
    if (d < 8.0f || (glm::dot(to, ahead) < 0.0f && d < 25.0f)) ++target_;
    else break;
  }
  const Vec3 goal = route.WorldPoint(target_);
  const Vec3 to_goal = flat(goal - pos);
  const float dist = glm::length(to_goal);
  const bool last = target_ + 1 >= n;
  const Vec3 v = copter.body() ? copter.body()->velocity() : Vec3(0.0f);

  // Height: cruise over the route; from 80 m before its end come down to 2 m over the ground (low
  // enough to pass through a finish gate on the way) and set down at the end.
  float to_end = dist;
  for (size_t i = target_; i + 1 < n; ++i) to_end += glm::length(flat(route.WorldPoint(i + 1) - route.WorldPoint(i)));
  const float low_t = std::clamp((to_end - 40.0f) / 40.0f, 0.0f, 1.0f);
  const float want_h = goal.y + 2.0f + (copter.cruiseHeight - 2.0f) * low_t;
  const float h_err = want_h - pos.y;
  in.collective = std::clamp(h_err * 0.35f - v.y * 0.25f, -1.0f, 1.0f);
  if (last && to_end < 4.0f) in.collective = -1.0f;  // set down

  // Heading: turn towards the goal; fly on once roughly facing it.
  const Vec3 f = flat(self.Forward());
  const float heading = std::atan2(f.x, f.z);
  const float bearing = std::atan2(to_goal.x, to_goal.z);
  float err = std::remainder(bearing - heading, 6.2831853f);
  in.yaw = std::clamp(err * 1.6f, -1.0f, 1.0f);
  const bool low = copter.height_above_ground() < 2.5f && !last;
  // Speed: the slowest of the coming points, with room to slow down at 2.5 m/s², and a stop at the end.
  float want_v = route.SpeedAt(target_) / 3.6f;
  float ahead = dist;
  for (size_t i = target_; i < n && ahead < 80.0f; ++i) {
    if (i > target_) ahead += glm::length(flat(route.WorldPoint(i) - route.WorldPoint(i - 1)));
    const float vi = route.SpeedAt(i) / 3.6f;
    want_v = std::min(want_v, std::sqrt(vi * vi + 2.0f * 2.5f * ahead));
  }
  want_v = std::min(want_v, std::sqrt(2.0f * 2.5f * std::max(0.0f, to_end - 2.0f)));
  want_v *= std::clamp(1.0f - std::abs(err) * 1.2f, 0.1f, 1.0f);
  const Vec3 fwd = glm::length(f) > 1e-3f ? glm::normalize(f) : Vec3(0, 0, 1);
  const Vec3 side(fwd.z, 0.0f, -fwd.x);
  const float v_fwd = glm::dot(v, fwd);
  const float v_side = glm::dot(v, side);
  // The tilt that holds the wanted speed against the air's drag, and a correction on top of it.
  const float hold_tilt = std::atan((copter.linearDrag + copter.quadraticDrag * want_v) * want_v / kGravity);
  const float hold = glm::degrees(hold_tilt) / std::max(1.0f, copter.maxPitch);
  in.pitch = low ? 0.0f : std::clamp(hold + (want_v - v_fwd) * 0.12f, -1.0f, 1.0f);
  in.roll = low ? 0.0f : std::clamp(-v_side * 0.15f, -1.0f, 1.0f);
  return in;
}

MD_COMPONENT(CopterController);

}  // namespace md
