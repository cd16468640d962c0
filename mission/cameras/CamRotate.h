#pragma once
// An orbit camera the player turns by dragging one finger; it narrows the main camera's view
// while dragged and turns slowly by itself otherwise.

#include "platform/registry.h"

namespace md {

class CamRotate : public Component {
 public:
  static void Describe(ClassBuilder<CamRotate>& c);

  float cameraRotateSpeed{5.0f};
  ObjectRef vehicleRoot;
  float x{0.0f};
  // The main camera's field of view as this orbit sets it (the camera takes it each frame).
  float fieldOfView = 60.0f;

  void OnUpdate() override;
};

}  // namespace md
