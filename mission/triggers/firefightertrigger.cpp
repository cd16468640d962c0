/*
 * Starts the fire-fighting part of a level when an object tagged "FireFighter" enters. The
 * animation and the level sequence are independent: either one proceeds if the other's object is
 * absent.
 */
#include "mission/triggers/firefightertrigger.h"

#include "mission/setup/levelscript.h"
#include "mission/object_helpers.h"
#include "platform/animation.h"

namespace md {

void firefightertrigger::Describe(ClassBuilder<firefightertrigger>& c) {
  c.Field("anim", &firefightertrigger::anim);
}

void firefightertrigger::OnStart() { BindInstance(instance); }

void firefightertrigger::OnTriggerEnter(GameObject& other) {
  if (!other.CompareTag("FireFighter")) return;
  // The animator may sit below or above the collider that entered, so children are searched first
  // and parents second.
  anim = other.GetComponentInChildren<Animator>();
  if (!anim) anim = GetComponentInParents<Animator>(other);
  if (anim) anim->SetTrigger("nextanim");
  if (levelscript* level = levelscript::instance) {
    if (level->water) level->water->SetActive(true);
    level->StartFireOff();
  }
}

MD_COMPONENT(firefightertrigger);

}  // namespace md
