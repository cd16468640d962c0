#pragma once
// The drive's end with a view from above: the arriving vehicle loses engine and control, the
// driving camera looks down on it, the particle effect shows, and 2 s later the driving camera
// hands over to its orbiting MenuCamRotate.

#include "platform/registry.h"

namespace md {

class VehicleController;

class CutSceneFinishPoint : public Component {
 public:
  static void Describe(ClassBuilder<CutSceneFinishPoint>& c);

  VehicleController* vehicleController = nullptr;
  GameObject* partical = nullptr;
  GameObject* VehicleCamera = nullptr;

  void OnTriggerEnter(GameObject& other) override;
  void Dely();
};

}  // namespace md
