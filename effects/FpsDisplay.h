#pragma once
// Frame-rate label along the bottom tenth of the screen, counted on game time.

#include "platform/registry.h"

namespace md {

class FpsDisplay : public Component {
 public:
  static void Describe(ClassBuilder<FpsDisplay>& c);

  float interval = 0.2f;
  float startTime = 0.0f;
  float dt = 0.0f;
  int flameCnt = 0;
  int fps = 0;

  void OnStart() override;
  void OnLateUpdate() override;
};

}  // namespace md
