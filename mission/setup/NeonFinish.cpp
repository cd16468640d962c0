/*
 * Steps a row of lights on through i, one per timed call; with three lights the fourth call resets
 * i and darkens all, a 0.6 s cycle.
 */
#include "mission/setup/NeonFinish.h"

namespace md {

void NeonFinish::Describe(ClassBuilder<NeonFinish>& c) {
  c.Field("neonObject", &NeonFinish::neonObject);
  c.Field("i", &NeonFinish::i);
  c.Op("Chase", &NeonFinish::Chase);
}

void NeonFinish::OnStart() { InvokeRepeating("Chase", 0.5, 0.15); }

void NeonFinish::Chase() {
  if (i >= 0 && i < static_cast<int>(neonObject.size())) {
    if (GameObject* light = neonObject[static_cast<size_t>(i)]) light->SetActive(true);
    ++i;
    return;
  }
  i = 0;
  for (GameObject* light : neonObject) {
    if (light) light->SetActive(false);
  }
}

MD_COMPONENT(NeonFinish);

}  // namespace md
