#pragma once
// Remembers where it was created and goes back there every time it is shown again.

#include "platform/registry.h"

namespace md {

class jeeponenabled : public Component {
 public:
  static void Describe(ClassBuilder<jeeponenabled>& c);

  Vec3 pos{0.0f};

  void OnCreate() override;
  void OnEnable() override;
};

}  // namespace md
