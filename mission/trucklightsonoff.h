#pragma once
// Blinks its object every 0.3 s of game time, starting hidden.

#include "platform/registry.h"

namespace md {

class trucklightsonoff : public Component {
 public:
  static void Describe(ClassBuilder<trucklightsonoff>& c);

  bool awi{false};
  void OnOff();

  void OnStart() override;
};

}  // namespace md
