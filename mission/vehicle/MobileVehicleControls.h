#pragma once
// The on-screen driving controls of the player's vehicle. Two groups of controls exist in the
// layout, one for each hand layout; FindButtons binds the group of the stored hand layout
// ("ControlLeftRight": 0 right-hand group, 1 left-hand group, anything else binds nothing) and
// takes its buttons by child position: 2 gas, 3 handbrake, 4 brake, 5 steer right, 6 steer left,
// 11 steering wheel.
//
// Each frame the controls follow the global mobile-control mode (VehicleController::MobileMode):
//   touch buttons  steer buttons shown, wheel hidden; brake at RightPos (right hand) / LeftPos
//   gyroscope      steer buttons and wheel hidden; steering by tilting the phone (the x of the
//                  accelerometer; a gamepad's right stick stands in for it on a desktop); the
//                  brake takes the left-steer button's place (right hand) / the right-steer one's
//   steering wheel wheel shown, steer buttons hidden; brake at RightPos / LeftPos
//   joystick       the wheel's area is a stick: across steers, up is gas, down is brake
// and hand their reading to the vehicle. Buttons count as held while a touch (or the mouse) is
// down on them, so several can be held at once.

#include "platform/physics_vehicle.h"
#include "platform/registry.h"

namespace md {

// True while a touch (or the mouse) is down on the button or one of its children.
bool ControlHeld(const GameObject* button);

class MobileVehicleControls : public Component {
 public:
  static void Describe(ClassBuilder<MobileVehicleControls>& c);

  GameObject* rightControl = nullptr;
  GameObject* leftControl = nullptr;
  GameObject* RightPos = nullptr;  // where the brake sits in the right-hand layout
  GameObject* LeftPos = nullptr;
  VehicleController* vehicle = nullptr;  // null: the vehicle of the object tagged "Player"
  float wheelMaxAngle = 135.0f;      // wheel turn for full lock, degrees
  float wheelReturnSpeed = 360.0f;   // degrees per second back to the centre when let go
  float tiltSensitivity = 0.45f;     // sideways tilt (in g) for full lock

  // Bound by FindButtons (null when the group has no child there).
  GameObject* gasPedal = nullptr;
  GameObject* handbrakeButton = nullptr;
  GameObject* brakePedal = nullptr;
  GameObject* rightButton = nullptr;
  GameObject* leftButton = nullptr;
  GameObject* steeringWheel = nullptr;

  void FindButtons();

  const DriveInput& reading() const { return reading_; }
  float wheelAngle() const { return wheel_angle_; }

  void OnStart() override;
  void OnUpdate() override;

 private:
  VehicleController* Target();
  bool Held(const GameObject* button) const;
  void ApplyMode(MobileControlMode mode);
  void PlaceBrakeAt(const GameObject* anchor);
  float WheelSteer();
  DriveInput Joystick();

  VehicleController* found_ = nullptr;  // the player's vehicle as last looked up
  DriveInput reading_;
  int applied_mode_ = -1;
  float wheel_angle_ = 0.0f;
  int wheel_touch_ = -1;
  float wheel_last_ = 0.0f;
};

}  // namespace md
