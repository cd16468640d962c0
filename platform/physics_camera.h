#pragma once
// The vehicle controller's driving camera: follows the vehicle from behind and above, turning
// with it (damped, so it swings rather than snaps), or looks straight down on it in top-down mode.
// Runs last in the frame, after the vehicle has moved.

#include "platform/registry.h"

namespace md {

class VehicleCamera : public Component {
 public:
  static void Describe(ClassBuilder<VehicleCamera>& c);

  GameObject* target = nullptr;  // null: the object tagged "Player"
  float distance = 6.5f;
  float height = 2.4f;
  float lookHeight = 1.2f;
  float positionDamping = 8.0f;
  float rotationDamping = 4.0f;
  float topDownHeight = 26.0f;
  bool topDown = false;
  // Distance and heights are for a car about 4.5 m long and 2 m tall; a longer or taller vehicle
  // (its solid box colliders) is followed from further back and higher, so it never hides the road.
  bool fitToVehicle = true;

  void TopDownMode() { topDown = true; }
  void ChaseMode() { topDown = false; }
  void ToggleTopDown() { topDown = !topDown; }
  // Jumps to the wanted place at once (after a teleport or a cut).
  void Snap() { snap_ = true; }

  void OnEnable() override {
    snap_ = true;
    fitted_ = nullptr;
  }
  void OnLateUpdate() override;

 private:
  GameObject* Target();
  void Fit(const GameObject& vehicle);
  GameObject* found_ = nullptr;
  const GameObject* fitted_ = nullptr;
  float extra_distance_ = 0.0f, extra_height_ = 0.0f, extra_look_ = 0.0f;
  float yaw_ = 0.0f;
  bool snap_ = true;
};

}  // namespace md
