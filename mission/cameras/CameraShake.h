#pragma once
// A short shake from where the object stood when it started: a few frames of random offsets
// that die away (it does not put the object back afterwards).

#include "platform/registry.h"

namespace md {

class CameraShake : public Component {
 public:
  static void Describe(ClassBuilder<CameraShake>& c);

  bool Shaking{false};
  float ShakeDecay{0.0f};
  float ShakeIntensity{0.0f};
  Vec3 OriginalPos{0.0f};
  Quat OriginalRot{1.0f, 0.0f, 0.0f, 0.0f};

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace md
