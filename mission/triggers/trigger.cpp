/*
 * Sorts what the vehicle's sensor touches by tag: coins and checkpoints are consumed, and ground
 * leads to Wreck. Wreck acts on the parent object, reports the loss through HUD flags and finally
 * hides the vehicle.
 */
#include "mission/triggers/trigger.h"

#include "mission/hud/UIManager.h"
#include "platform/runtime.h"
#include "settings/SoundManager.h"

namespace md {

void trigger::Describe(ClassBuilder<trigger>& c) {
  c.Field("vehicleRagdollPrefab", &trigger::vehicleRagdollPrefab);
  c.Field("coinParticle", &trigger::coinParticle);
}

void trigger::OnTriggerEnter(GameObject& other) {
  if (other.CompareTag("Coin")) {
    if (SoundManager::instance) SoundManager::instance->PlayStarsSound();
    // The sparkle copies the coin's pose, so it is created before the coin is destroyed.
    if (coinParticle) Runtime::Current().Instantiate(*coinParticle, other.Position(), other.Rotation());
    Destroy(&other);
  }
  if (other.CompareTag("Ground")) Wreck();
  if (other.CompareTag("CheckPoint")) Destroy(&other);
}

void trigger::Wreck() {
  // Without a parent, the sensor's own object is treated as the vehicle.
  GameObject* vehicle = game_object().parent() ? game_object().parent() : &game_object();
  if (!vehicle->ActiveInHierarchy()) return;  // reported once: the sensor goes with the vehicle
  if (vehicleRagdollPrefab) {
    Runtime::Current().Instantiate(*vehicleRagdollPrefab, vehicle->Position(), vehicle->Rotation());
  }
  if (UIManager* hud = UIManager::instance) {
    if (hud->comFailTextImage.size() > 1 && hud->comFailTextImage[1]) hud->comFailTextImage[1]->SetActive(true);
    if (SoundManager::instance) SoundManager::instance->PlayFail();
    hud->deadDely = true;
    hud->controlsOff();
  } else if (SoundManager::instance) {
    // With no HUD the failure is still heard.
    SoundManager::instance->PlayFail();
  }
  // Hidden last, after its pose has been read for the wreck; this also arms the check at the top
  // against a second report.
  vehicle->SetActive(false);
}

MD_COMPONENT(trigger);

}  // namespace md
