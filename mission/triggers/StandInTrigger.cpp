/*
 * Gives a mission an immediate ending when the player enters, with the outcome field choosing
 * between victory and defeat. Both paths work by setting flags on the HUD, so without a HUD the
 * arrival is only logged.
 */
#include "mission/triggers/StandInTrigger.h"

#include "mission/hud/UIManager.h"
#include "platform/log.h"
#include "settings/SoundManager.h"

namespace md {

void StandInTrigger::Describe(ClassBuilder<StandInTrigger>& c) {
  c.Field("outcome", &StandInTrigger::outcome);
}

void StandInTrigger::OnTriggerEnter(GameObject& other) {
  if (!other.CompareTag("Player")) return;
  UIManager* hud = UIManager::instance;
  if (!hud) {
    Log::Warn("StandInTrigger: the player arrived, but there is no mission HUD");
    return;
  }
  if (outcome == StandInOutcome::kFinish) {
    hud->isGameCompleted = true;
    return;
  }
  // Slot 1 holds the wreck message; the size test must precede the indexing.
  if (hud->comFailTextImage.size() > 1 && hud->comFailTextImage[1]) {
    hud->comFailTextImage[1]->SetActive(true);
  }
  if (SoundManager::instance) SoundManager::instance->PlayFail();
  hud->deadDely = true;
  hud->controlsOff();
  other.SetActive(false);  // a wreck is reported once
}

MD_COMPONENT(StandInTrigger);

}  // namespace md
