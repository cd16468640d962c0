#include "mission/animators/imageonoff.h"

namespace md {
MD_COMPONENT(imageonoff);
}  // namespace md
