/*
 * Binds an operation by name that shows or hides the component's own object.
 */
#include "platform/object_toggle.h"

namespace md {

void ObjectToggle::Describe(ClassBuilder<ObjectToggle>& c) {
  c.Op("SetActive", &ObjectToggle::SetActive);
}

void ObjectToggle::SetActive(bool active) { game_object().SetActive(active); }

MD_COMPONENT(ObjectToggle);

}  // namespace md
