#pragma once
// On a wreck (the replacement's root): the driving camera stops chasing the lost vehicle and
// circles the wreck (the rig's GamPlayCamRotate), with a jolt as it crashes (CameraShake) and
// the phone's turn to look round (newcamrotate), until the results come up.

#include "platform/registry.h"

namespace md {

class WreckView : public Component {
 public:
  static void Describe(ClassBuilder<WreckView>& c);
  void OnStart() override;
  void OnUpdate() override;

 private:
  ObjectRef rig_;
};

}  // namespace md
