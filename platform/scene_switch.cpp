/*
 * Gives buttons and events one operation, Load, which asks the current runtime for a scene.
 */
#include "platform/scene_switch.h"

#include "platform/runtime.h"

namespace md {

void SceneSwitch::Describe(ClassBuilder<SceneSwitch>& c) { c.Op("Load", &SceneSwitch::Load); }

void SceneSwitch::Load(std::string scene) { Runtime::Current().LoadScene(scene); }

MD_COMPONENT(SceneSwitch);

}  // namespace md
