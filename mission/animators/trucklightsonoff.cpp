/*
 * Registers the component; its blinking comes from BlinkOnOff.
 */
#include "mission/animators/trucklightsonoff.h"

namespace md {
MD_COMPONENT(trucklightsonoff);
}  // namespace md
