/*
 * Passes the chosen control mode and steering response to VehicleController and keeps a copy of
 * both in one State, which the getters read. The setters update that copy first, then the
 * controller.
 */
#include "settings/vehicle_controls.h"

#include "platform/physics_vehicle.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/registry.h"

#include <algorithm>
#include <cmath>

namespace md::vehicle_controls {
namespace {

constexpr float kDefaultSensitivity = 0.5f;

struct State {
  MobileMode mode = MobileMode::kTouchButtons;
  float response = 1.0f;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

std::optional<MobileMode> ModeForControls(int controls) {
  switch (controls) {
    case 0: return MobileMode::kGyroscope;
    case 1: return MobileMode::kSteeringWheel;
    case 2: return MobileMode::kTouchButtons;
    default: return std::nullopt;
  }
}

// The cast hands over the enumerator's number, so the values in MobileMode must stay equal to the
// controller's own.
void SetMobileMode(MobileMode mode) {
  S().mode = mode;
  VehicleController::SetMobileMode(static_cast<int>(mode));
}
MobileMode CurrentMobileMode() { return S().mode; }

// NaN is replaced first because std::clamp would pass it through; 0.8 gives 1.3 and 3 gives 1.5.
float SteeringResponseFor(float sensitivity) {
  if (std::isnan(sensitivity)) sensitivity = kDefaultSensitivity;
  return 0.5f + std::clamp(sensitivity, 0.0f, 1.0f);
}

void SetSensitivity(float sensitivity) {
  S().response = SteeringResponseFor(sensitivity);
  VehicleController::SetSteeringResponse(S().response);
}
float SteeringResponse() { return S().response; }

// The first component that has the operation decides the result; later ones are not tried.
bool FindButtons(GameObject* controls) {
  if (!controls) return false;
  for (const auto& c : controls->components()) {
    if (c->IsDestroyed() || !c->class_info() || !c->class_info()->FindOp("FindButtons")) continue;
    return CallOperation(*c, "FindButtons");
  }
  Log::Warn("settings: \"{}\" carries no on-screen controls (nothing with FindButtons)", controls->Path());
  return false;
}

void Reset() { S() = State{}; }

}  // namespace md::vehicle_controls
