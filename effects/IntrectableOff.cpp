/*
 * Checks the flag once, in OnStart, so a value saved later does not affect a button that has
 * already started; an empty key or a missing button changes nothing.
 */
#include "effects/IntrectableOff.h"

#include "platform/prefs.h"
#include "platform/ui/selectable.h"

namespace md {

void IntrectableOff::Describe(ClassBuilder<IntrectableOff>& c) {
  c.Field("prefname", &IntrectableOff::prefname);
}

void IntrectableOff::OnStart() {
  if (prefname.empty() || Prefs::GetInt(prefname) != 1) return;
  if (auto* button = game_object().GetComponent<ui::Button>()) button->interactable = false;
}

MD_COMPONENT(IntrectableOff);

}  // namespace md
