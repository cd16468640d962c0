/*
 * Toggles the object's visibility from a repeating timer.
 */
#include "mission/imageonoff.h"

#include "mission/scene_math.h"

namespace md {

void imageonoff::Describe(ClassBuilder<imageonoff>& c) {
  c.Field("awi", &imageonoff::awi);
  c.Op("OnOff", &imageonoff::OnOff);
}

void imageonoff::OnStart() { InvokeRepeating("OnOff", 0.3, 0.3); }

void imageonoff::OnOff() {
  // True means the hidden phase; starting true, the first call shows the object and the second, at
  // 0.6 s, hides it.
  if (!awi) {
    awi = true;
    gameObject().SetActive(false);
  } else {
    gameObject().SetActive(true);
    awi = false;
  }
}

MD_COMPONENT(imageonoff);

}  // namespace md
