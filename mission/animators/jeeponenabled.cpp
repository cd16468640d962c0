/*
 * Saves the world position on creation and restores it on each enable; rotation is not touched.
 */
#include "mission/animators/jeeponenabled.h"

#include "mission/object_helpers.h"

namespace md {

void jeeponenabled::Describe(ClassBuilder<jeeponenabled>& c) {
  c.Field("pos", &jeeponenabled::pos);
}

void jeeponenabled::OnCreate() { pos = game_object().Position(); }

void jeeponenabled::OnEnable() { game_object().SetPosition(pos); }

MD_COMPONENT(jeeponenabled);

}  // namespace md
