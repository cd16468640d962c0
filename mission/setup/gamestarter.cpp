/*
 * Shows one of two object lists at start, chosen by a stored flag: any value but 1 picks the
 * opening list and then stores 1, so later starts take the other.
 */
#include "mission/setup/gamestarter.h"

#include "core/keys.h"

namespace md {

void gamestarter::Describe(ClassBuilder<gamestarter>& c) {
  c.Field("gameThings", &gamestarter::gameThings);
  c.Field("cutSceneThings", &gamestarter::cutSceneThings);
}

void gamestarter::OnStart() {
  if (keys::kFirstTime.Get() != 1) {
    for (GameObject* o : cutSceneThings) {
      if (o) o->SetActive(true);
    }
    keys::kFirstTime.Set(1);
  } else {
    for (GameObject* o : gameThings) {
      if (o) o->SetActive(true);
    }
  }
}

MD_COMPONENT(gamestarter);

}  // namespace md
