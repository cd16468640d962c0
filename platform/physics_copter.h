#pragma once
// The copter's flight model, on the object's Rigidbody: the rotor lifts along the body's up axis,
// so tilting the body is what moves it across the ground. Four controls, each -1..1:
//   collective  climb (+) or descend (-); 0 holds the height (the rotor makes up for the tilt)
//   pitch       nose down to fly forward (+), nose up to slow or back off (-)
//   roll        bank right (+) or left (-): the copter slides sideways
//   yaw         turn right (+) or left (-)
// The attitude is flown by wire: the sticks ask for a pitch and roll angle and a turn rate and the
// controller turns the body towards them, so letting go levels the copter out. Coming down near the
// ground the rotor lifts more (ground effect, a cushion under a landing); standing on its skids
// with the collective down it idles at flat pitch and stays put.
//
// Input precedence is the vehicle controller's: a scripted input (automation, tests), then the
// autopilot (flies the level's DrivingRoute low over the road and sets down at its end), then the
// player (keyboard, gamepad, MobileCopterControls). A VehicleController on the same object (the
// finish and the HUD talk to that one) carries the engine and control switches: engine off spools
// the rotor down; control taken away centres the sticks.

#include "platform/physics.h"
#include "platform/registry.h"

#include <optional>

namespace md {

class VehicleController;
class DrivingRoute;

struct FlightInput {
  float collective = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  float yaw = 0.0f;
};

class CopterController;

// Flies a copter along a DrivingRoute at `cruiseHeight` over the route's points, slowing for the
// bends, and brings it down over the last point.
class FlightFollower {
 public:
  FlightInput Next(const CopterController& copter, const DrivingRoute& route);
  size_t target() const { return target_; }

 private:
  size_t target_ = 0;
  const DrivingRoute* route_ = nullptr;
};

class CopterController : public Component {
 public:
  static void Describe(ClassBuilder<CopterController>& c);

  static void SetScriptedInput(std::optional<FlightInput> input);
  static std::optional<FlightInput> ScriptedInput();

  GameObject* rotor = nullptr;   // spun about its up axis as fast as the rotor turns
  float rotorSpeed = 1080.0f;    // degrees per second at full spool
  float spoolTime = 2.0f;        // seconds from still to full rotor speed
  float climbPower = 0.6f;       // extra lift at full collective, in weights
  float descentPower = 0.5f;     // lift given up at full down collective, in weights
  float verticalDamping = 1.0f;  // per second: sets the climb rate (climbPower * g / this)
  float maxPitch = 24.0f;        // degrees
  float maxRoll = 20.0f;
  float yawRate = 75.0f;         // degrees per second
  float attitudeResponse = 4.0f; // per second
  float linearDrag = 0.05f;      // per second
  float quadraticDrag = 0.0025f; // per metre
  float sideDamping = 0.8f;      // per second, on a sideways drift while no bank is held
  float hoverBrake = 0.8f;       // per second, on a player's speed while no nose key is held
  float hoverFlare = 0.5f;       // of maxPitch, nose up while braking from 15 m/s or more
  float maxSpeed = 130.0f;       // km/h
  float groundEffectHeight = 4.0f;  // metres of skid clearance where the cushion starts
  float groundEffect = 0.35f;       // extra lift at the ground, in weights
  float cruiseHeight = 7.0f;        // the autopilot's height over the route

  void SetInput(const FlightInput& input);  // the on-screen controls, this frame

  const FlightInput& input() const { return input_; }
  float spool() const { return spool_; }
  bool grounded() const { return grounded_; }
  bool assisted() const { return assisted_; }  // this frame's input is a player's
  float height_above_ground() const { return height_; }  // of the skids; large when nothing is below
  float SpeedKmh() const;         // forward, signed
  Rigidbody* body() const { return body_; }

  void OnStart() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;

 private:
  FlightInput PlayerInput() const;
  void MeasureHeight();

  Rigidbody* body_ = nullptr;
  VehicleController* vehicle_ = nullptr;
  DrivingRoute* route_ = nullptr;
  FlightFollower autopilot_;
  FlightInput input_;
  FlightInput mobile_;
  uint64_t mobile_frame_ = 0;
  float spool_ = 0.0f;
  float skid_depth_ = 0.0f;  // from the origin down to the bottom of the solid colliders
  float height_ = 100.0f;
  bool grounded_ = false;
  bool assisted_ = false;
  float rotor_angle_ = 0.0f;
};

}  // namespace md
