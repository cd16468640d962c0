#pragma once
// Orbits the camera about the vertical axis through `vehicleRoot` (set in the layout), easing into a
// slow steady turn.

#include "platform/registry.h"

namespace md {

class MenuCamRotate : public Component {
 public:
  static void Describe(ClassBuilder<MenuCamRotate>& c);

  float cameraRotateSpeed{5.0f};
  ObjectRef vehicleRoot;
  float x{0.0f};

  void OnUpdate() override;
};

}  // namespace md
