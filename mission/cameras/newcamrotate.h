#pragma once
// Turns the camera with the phone: every physics step by the gyroscope's rotation rate.

#include "platform/registry.h"

namespace md {

class newcamrotate : public Component {
 public:
  static void Describe(ClassBuilder<newcamrotate>& c);

  void OnStart() override;
  void OnFixedUpdate() override;
};

}  // namespace md
