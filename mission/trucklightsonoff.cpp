/*
 * Toggles its own object's visibility on a repeating call, with awi meaning "currently hidden".
 * The object shows for the first 0.3 s, hides at 0.3 and shows again at 0.6, which relies on the
 * call still arriving while the object is inactive.
 */
#include "mission/trucklightsonoff.h"

#include "mission/scene_math.h"

namespace md {

void trucklightsonoff::Describe(ClassBuilder<trucklightsonoff>& c) {
  c.Field("awi", &trucklightsonoff::awi);
  c.Op("OnOff", &trucklightsonoff::OnOff);
}

void trucklightsonoff::OnStart() { InvokeRepeating("OnOff", 0.3, 0.3); }

void trucklightsonoff::OnOff() {
  if (!awi) {
    awi = true;
    gameObject().SetActive(false);
  } else {
    gameObject().SetActive(true);
    awi = false;
  }
}

MD_COMPONENT(trucklightsonoff);

}  // namespace md
