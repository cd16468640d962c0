/*
 * Detaches a prop from its vehicle at the first ground contact, using GroundTrigg and the enabled
 * state as guards against a repeat.
 */
#include "mission/triggers/propsscript.h"

#include "mission/object_helpers.h"
#include "platform/device.h"

namespace md {

void propsscript::Describe(ClassBuilder<propsscript>& c) {
  c.Field("GroundTrigg", &propsscript::GroundTrigg);
}

void propsscript::OnCollisionEnter(GameObject& other) {
  if (GroundTrigg || !enabled() || !other.CompareTag("Ground")) return;
  Device::Get().Vibrate();
  // Keeping the world pose stops the prop from jumping when its parent goes.
  SetParentKeepWorld(game_object(), nullptr);
  SetEnabled(false);
  GroundTrigg = true;
}

MD_COMPONENT(propsscript);

}  // namespace md
