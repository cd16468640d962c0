/*
 * Records the object's position at creation and restores it on every enable; its rotation is left
 * as it is.
 */
#include "mission/jeeponenabled.h"

#include "mission/scene_math.h"

namespace md {

void jeeponenabled::Describe(ClassBuilder<jeeponenabled>& c) {
  c.Field("pos", &jeeponenabled::pos);
}

void jeeponenabled::OnCreate() { pos = gameObject().Position(); }

void jeeponenabled::OnEnable() { gameObject().SetPosition(pos); }

MD_COMPONENT(jeeponenabled);

}  // namespace md
