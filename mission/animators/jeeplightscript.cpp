/*
 * Checks the stored setting once at start; 0 hides the object and other values leave it as it is.
 */
#include "mission/animators/jeeplightscript.h"

#include "mission/object_helpers.h"

namespace md {

void jeeplightscript::Describe(ClassBuilder<jeeplightscript>& c) {
  (void)c;
}

void jeeplightscript::OnStart() {
  if (keys::kDayNight.Get() == 0) game_object().SetActive(false);
}

MD_COMPONENT(jeeplightscript);

}  // namespace md
