#pragma once
// Blinks its object every 0.3 s of game time, starting shown (in opposite phase to
// `trucklightsonoff`).

#include "mission/animators/blink_on_off.h"

namespace md {

class imageonoff : public BlinkOnOff<imageonoff> {
 public:
  imageonoff() : BlinkOnOff(true) {}
};

}  // namespace md
