#include "mission/animators/jeeponenabled.h"

#include "mission/object_helpers.h"

namespace md {

void jeeponenabled::Describe(ClassBuilder<jeeponenabled>& c) {
  c.Field("pos", &jeeponenabled::pos);
}

void jeeponenabled::OnCreate() { pos = gameObject().Position(); }

void jeeponenabled::OnEnable() { gameObject().SetPosition(pos); }

MD_COMPONENT(jeeponenabled);

}  // namespace md
