#pragma once
// Orbits the camera about the vertical axis through `vehicleRoot` (the object tagged "Player", found on start), easing into a
// slow steady turn.

#include "platform/registry.h"

namespace md {

class GamPlayCamRotate : public Component {
 public:
  static void Describe(ClassBuilder<GamPlayCamRotate>& c);

  float cameraRotateSpeed{5.0f};
  ObjectRef vehicleRoot;
  float x{0.0f};

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace md
