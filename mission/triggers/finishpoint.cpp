/*
 * Places the level's finish and handles the vehicle's arrival there. OnStart takes the pose from
 * the level object, then hides the finish until something activates it again. Arrival freezes the
 * vehicle on the finish pose and starts the cutscene, while winning is a separate step made by
 * Delay.
 */
#include "mission/triggers/finishpoint.h"

#include "core/keys.h"
#include "mission/hud/UIManager.h"
#include "mission/setup/levelscript.h"
#include "mission/object_helpers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_vehicle.h"
#include "services/AdsLoader.h"

namespace md {

void finishpoint::Describe(ClassBuilder<finishpoint>& c) {
  c.Field("vehicleController", &finishpoint::vehicleController);
  c.Field("levelNum", &finishpoint::levelNum);
  c.Op("Delay", &finishpoint::Delay);
}

void finishpoint::OnStart() {
  GameObject* level = Runtime::Current().FindWithTag("Level");
  // Child(1) is the second child, so at least two are needed. Without it the finish stays where it
  // was authored and still works.
  if (level && level->ChildCount() > 1) {
    game_object().SetPosition(level->Child(1)->Position());
    game_object().SetRotation(level->Child(1)->Rotation());
  } else {
    Log::Warn("finishpoint: no active object tagged \"Level\" with a finish marker (child 1)");
  }
  levelNum = keys::kCurrentLevel.Get();
  // Set only after the move, so that a contact at the old position is ignored.
  placed_ = true;
  game_object().SetActive(false);
}

void finishpoint::OnTriggerEnter(GameObject& other) {
  // Before it has taken its place it is not the finish yet (the first physics step of the scene
  // comes before the start of its components).
  if (!placed_ || !other.CompareTag("Player")) return;
  vehicleController = GetComponentInParents<VehicleController>(other);
  if (vehicleController) {
    vehicleController->StopEngine();
    vehicleController->DisableControl();
  }
  if (auto* rb = other.GetComponent<Rigidbody>()) {
    // Motion is cleared first, then the kinematic switch keeps forces from moving the body off the
    // pose set below.
    rb->SetVelocity(Vec3(0.0f));
    rb->SetKinematic(true);
  }
  other.SetPosition(game_object().Position());
  other.SetRotation(game_object().Rotation());
  if (levelscript::instance) levelscript::instance->FinalCutSceneFun();
  if (AdsLoader::instance) AdsLoader::instance->HideBanner();
}

void finishpoint::Delay() {
  // This only raises the HUD's flag.
  if (UIManager::instance) UIManager::instance->isGameCompleted = true;
}

MD_COMPONENT(finishpoint);

}  // namespace md
