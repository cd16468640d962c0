#pragma once
// What the settings screens ask of the vehicle controller, in one place.
//
// The controller has its own mobile-control mode numbers (touch buttons 0, gyroscope 1, steering
// wheel 2, joystick 3), global for the run; the settings' control modes map onto them:
//   settings 0 tilt           -> gyroscope (1)
//   settings 1 steering wheel -> steering wheel (2)
//   settings 2 buttons        -> touch buttons (0)
// The settings never pick the joystick.
//
// Steering response. The sensitivity slider (0..1, "Senstivity", 0.5 by default) scales how
// quickly the steering answers: the factor is 0.5 + sensitivity, so 0.5x at the left end, 1x at
// the default and 1.5x at the right end; the controller multiplies the rate at which the wheels
// turn towards the asked-for lock by it (VehicleController::SetSteeringResponse).
//
// This file is the one place where the settings meet the controller: the mode and the factor are
// kept here for the controller to read each frame (so a change takes effect in a running mission
// at the next frame), and `FindButtons` reaches the mission's on-screen controls through their
// registered operation of that name, whichever component on the referenced object carries it.

#include <optional>

namespace md {

class GameObject;

namespace vehicle_controls {

enum class MobileMode { kTouchButtons = 0, kGyroscope = 1, kSteeringWheel = 2, kJoystick = 3 };

// The controller's mode for a settings control mode (0 tilt, 1 wheel, 2 buttons); nullopt for
// any other number.
std::optional<MobileMode> ModeForControls(int controls);

void SetMobileMode(MobileMode mode);
MobileMode CurrentMobileMode();

// 0.5 + sensitivity, with the sensitivity clamped to 0..1 (NaN reads as the default 0.5).
float SteeringResponseFor(float sensitivity);
void SetSensitivity(float sensitivity);
float SteeringResponse();

// Calls FindButtons on the controls component of `controls`; false (logged) when the object has
// no component with that operation.
bool FindButtons(GameObject* controls);

// Back to the controller's defaults (touch buttons, factor 1): a new run, or a test.
void Reset();

}  // namespace vehicle_controls
}  // namespace md
