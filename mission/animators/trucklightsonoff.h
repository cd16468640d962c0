#pragma once
// Blinks its object every 0.3 s of game time, starting hidden.

#include "mission/animators/blink_on_off.h"

namespace md {

class trucklightsonoff : public BlinkOnOff<trucklightsonoff> {
 public:
  trucklightsonoff() : BlinkOnOff(false) {}
};

}  // namespace md
