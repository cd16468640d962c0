/*
 * Destroys the object it sits on, through a delayed call to Off scheduled at start.
 */
#include "mission/setup/ObjectOff.h"

#include "platform/runtime.h"

namespace md {

void ObjectOff::Describe(ClassBuilder<ObjectOff>& c) { c.Op("Off", &ObjectOff::Off); }

void ObjectOff::OnStart() { Invoke("Off", kLifetime); }

void ObjectOff::Off() { Destroy(&game_object()); }

MD_COMPONENT(ObjectOff);

}  // namespace md
