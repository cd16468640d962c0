#pragma once
// Blinks its object every 0.3 s of game time, starting shown (in opposite phase to
// `trucklightsonoff`).

#include "platform/registry.h"

namespace md {

class imageonoff : public Component {
 public:
  static void Describe(ClassBuilder<imageonoff>& c);

  bool awi{true};
  void OnOff();

  void OnStart() override;
};

}  // namespace md
