#pragma once
// The vehicle physics controller: a raycast vehicle on the object's Rigidbody, driven by one set
// of inputs (throttle, brake, steer, handbrake) that come from, in this order of precedence:
//   1. a scripted input (automation `drive` steps, tests) — held until changed or cleared;
//   2. the autopilot, when switched on, following the level's DrivingRoute;
//   3. the player: keyboard and gamepad on every platform, plus the on-screen controls
//      (MobileVehicleControls) in whichever mobile-control mode is selected.
// Engine off or control taken away leaves the vehicle rolling with its brakes on.
//
// The mobile-control mode is global (one per run): touch buttons 0, gyroscope 1, steering wheel
// 2, joystick 3. Setting it takes effect in the running mission at the next frame.

#include "platform/physics.h"
#include "platform/registry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace md {

enum class MobileControlMode { kTouchButtons = 0, kGyroscope = 1, kSteeringWheel = 2, kJoystick = 3 };
enum class DriveWheels { kFront, kRear, kAll };

template <>
struct EnumNames<DriveWheels> {
  static constexpr std::string_view kNames[] = {"Front", "Rear", "All"};
};

struct DriveInput {
  float throttle = 0.0f;  // 0..1
  float brake = 0.0f;     // 0..1; held at a standstill it reverses
  float steer = 0.0f;     // -1 left .. 1 right
  bool handbrake = false;
};

class VehicleController;
class DrivingRoute;

// What the route follower would do now, and why.
struct RoutePlan {
  DriveInput input;
  float target_speed = 0.0f;  // m/s: the route's speed here, slowed for corners and what is ahead
  float off_route = 0.0f;     // metres from the route's line
  float lateral = 0.0f;       // the same, signed: positive right of the line (in its direction)
  bool ahead = false;         // the point aimed at lies ahead of the vehicle's nose
  bool blocked = false;       // something stands close in front
};

// Drives a vehicle along a DrivingRoute with pure pursuit: steer towards a point ahead on the
// route, throttle to the route's speed, brake ahead of slow points.
class RouteFollower {
 public:
  DriveInput Next(const VehicleController& vehicle, const DrivingRoute& route);
  // This frame's decision without backing out of a stall (the assists' guide).
  RoutePlan Plan(const VehicleController& vehicle, const DrivingRoute& route);
  size_t target() const { return target_; }
  const RoutePlan& last_plan() const { return last_plan_; }  // the plan behind the last Next
  void Reset() { target_ = 0; }

 private:
  // The vehicle's own size, measured once: where its nose is, how wide it is, its wheelbase.
  void Measure(const VehicleController& vehicle);
  const VehicleController* measured_ = nullptr;
  float nose_ = 2.1f, tail_ = -2.1f, half_width_ = 0.9f, wheelbase_ = 2.8f;
  size_t target_ = 0;
  const DrivingRoute* route_ = nullptr;
  float stuck_ = 0.0f;    // seconds of throttle without moving
  float backing_ = 0.0f;  // seconds left of backing out
  RoutePlan last_plan_;
  // Something stands close behind the vehicle (what a driver checks before backing out).
  bool BlockedBehind(const VehicleController& vehicle) const;
  float held_ = 0.0f;     // seconds standing behind something in the way
};

// The route follower restricted to what a person at a keyboard has: keys that are either pressed
// or not, a reaction delay (what the driver sees now reaches the keys `reaction` seconds later)
// and an unsteady hand (slowly wandering steering error). The same seed drives the same way.
class HumanDriver {
 public:
  explicit HumanDriver(uint32_t seed = 1, float reaction = 0.25f, float steer_noise = 0.15f);
  DriveInput Next(const VehicleController& vehicle, const DrivingRoute& route);
  uint32_t seed() const { return seed_; }

 private:
  struct Keys {
    double at = 0.0;
    bool up = false, down = false, left = false, right = false, space = false;
  };
  RouteFollower follower_;
  uint32_t seed_;
  float reaction_, steer_noise_;
  uint64_t rng_;
  float wander_ = 0.0f;    // the hand's steering error, drifting
  Keys decided_;           // the keys as last decided (before the delay)
  std::vector<Keys> queue_;  // decisions on their way to the keys, oldest first
  Keys pressed_;           // the keys as they are held now
  double clock_ = 0.0;
};

// The player's driving assists (the settings switch each one). They help the player's own
// input only, never a script's or the autopilot's, and take the level's route as the road:
//  - accelerate: with neither pedal held the vehicle drives on by itself, at the road's pace;
//  - steering: with no steering held the wheels turn towards the road ahead;
//  - braking: coming into a corner (or up to something in the way) faster than it can be taken,
//    the brakes come on by themselves.
// Away from the road (more than kAssistReach metres) steering and braking leave the player alone.
struct DrivingAssists {
  bool accelerate = false;
  bool steering = false;
  bool braking = false;
  bool operator==(const DrivingAssists&) const = default;
};

class VehicleController : public Component {
 public:
  static constexpr float kAssistReach = 12.0f;
  static void SetAssists(const DrivingAssists& assists);
  static DrivingAssists Assists();

  static void Describe(ClassBuilder<VehicleController>& c);

  // The global mobile-control mode.
  static MobileControlMode MobileMode();
  static void SetMobileMode(MobileControlMode mode);
  static void SetMobileMode(int mode);  // out of range: ignored with a warning

  // Scripted input for every player vehicle of this run (automation, tests); nullopt clears it.
  static void SetScriptedInput(std::optional<DriveInput> input);
  static std::optional<DriveInput> ScriptedInput();
  // The autopilot for every player vehicle of this run.
  static void SetAutopilot(bool on);
  static bool Autopilot();
  // The human-like driver for every player vehicle of this run (nullopt: off). It plays as the
  // player does, through the player's steering, so the settings' assists and response apply.
  static void SetHumanDriver(std::optional<uint32_t> seed);
  static std::optional<uint32_t> HumanDriverSeed();
  // How quickly the player's steering answers (the settings' sensitivity slider): a vehicle
  // steered by the player turns its wheels at steerSpeed x this, and the on-screen tilt needs
  // 1/this of its tilt for full lock. 1 by default, kept within 0.25..2 (NaN: 1).
  static void SetSteeringResponse(float factor);
  static float SteeringResponse();

  // Wheel visuals, in order; their positions in the chassis' frame at start are where the
  // suspension is fixed. The first `frontWheels` steer.
  std::vector<GameObject*> wheels;
  int frontWheels = 2;
  DriveWheels drive = DriveWheels::kRear;
  float wheelRadius = 0.42f;
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 35.0f;
  float suspensionDamping = 4.5f;
  float suspensionCompression = 3.5f;
  float frictionSlip = 2.4f;
  float rollInfluence = 0.06f;
  float engineTorque = 4000.0f;   // newton metres over the driven wheels
  float brakeTorque = 6000.0f;
  float handbrakeTorque = 6000.0f;
  float maxSteerAngle = 34.0f;    // degrees, at a standstill
  float highSpeedSteerAngle = 10.0f;  // degrees, at top speed
  float steerSpeed = 2.5f;        // full lock per second
  float maxSpeed = 110.0f;        // km/h
  float maxReverseSpeed = 25.0f;  // km/h
  float downforce = 2.5f;         // newtons per (m/s)^2
  bool engineRunning = true;
  bool canControl = true;
  // The player's vehicle reads player input; traffic or show vehicles do not.
  bool playerInput = true;

  // Engine and control switches (also bound in layouts).
  void StartEngine() { engineRunning = true; }
  void StopEngine() { engineRunning = false; }
  void EnableControl() { canControl = true; }
  void DisableControl() { canControl = false; }
  void SetEngineTorque(float torque) { engineTorque = torque; }

  // The on-screen controls' reading of this frame (their OnUpdate runs before the step).
  void SetMobileInput(const DriveInput& input);

  float SpeedKmh() const;      // signed, forward positive
  const DriveInput& input() const { return input_; }  // as applied last
  float steer_angle() const { return steer_; }         // -1..1 as applied
  // Wheels touching something solid.
  int WheelsOnGround() const;
  Rigidbody* body() const { return body_; }
  PhysicsVehicle* physics_vehicle() const { return vehicle_.get(); }

  void OnStart() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnDisable() override;

 private:
  DriveInput PlayerInput() const;
  // The player's input with the assists switched on applied.
  DriveInput Assisted(DriveInput in);
  DrivingRoute* Route();
  bool EnsureVehicle();
  void PlaceWheels();

  Rigidbody* body_ = nullptr;
  std::unique_ptr<PhysicsVehicle> vehicle_;
  std::vector<Vec3> wheel_rest_;  // local positions of the wheel visuals
  std::vector<Quat> wheel_rest_rot_;
  std::vector<float> wheel_spin_;
  DriveInput input_;
  DriveInput mobile_;
  uint64_t mobile_frame_ = 0;
  float steer_ = 0.0f;
  bool reversing_ = false;
  bool player_steered_ = false;  // this frame's input came from the player
  RouteFollower autopilot_;
  RouteFollower guide_;  // the assists' idea of the road
  std::optional<HumanDriver> human_;
  DrivingRoute* route_ = nullptr;  // the route the autopilot follows
};

// The route the autopilot follows: points in the world (written relative to the object that
// carries the route, usually a level object), with a target speed per point.
class DrivingRoute : public Component {
 public:
  static void Describe(ClassBuilder<DrivingRoute>& c);
  std::vector<Vec3> points;
  std::vector<float> speeds;  // km/h per point; missing entries take `cruiseSpeed`
  float cruiseSpeed = 50.0f;
  bool stopAtEnd = false;     // brake to a stop at the last point instead of driving on

  Vec3 WorldPoint(size_t i) const;
  float SpeedAt(size_t i) const;
};


}  // namespace md
