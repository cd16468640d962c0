/*
 * Drives a level through its cutscenes and its fire sequence. OnStart shows the first cutscene and
 * fetches the animators; OnUpdate then watches for each ending and acts on it once. The first
 * ending schedules firstcutoff, which shows the station cutscene, and the end of that one gives
 * the vehicle to the player through GamePlayManager. FinalCutSceneFun and StartFireOff wait to be
 * called, and the fire sequence finishes by setting isGameCompleted on UIManager.
 */
#include "mission/setup/levelscript.h"

#include "mission/setup/GamePlayManager.h"
#include "mission/hud/UIManager.h"
#include "mission/triggers/firefightertrigger.h"
#include "platform/animation.h"
#include "platform/device.h"
#include "platform/log.h"

namespace md {

void levelscript::Describe(ClassBuilder<levelscript>& c) {
  c.Field("firstCutScene", &levelscript::firstCutScene);
  c.Field("StationCutScene", &levelscript::StationCutScene);
  c.Field("FinalCutScene", &levelscript::FinalCutScene);
  c.Field("firstCutCamera", &levelscript::firstCutCamera);
  c.Field("firstAnimator", &levelscript::firstAnimator);
  c.Field("stationAnimator", &levelscript::stationAnimator);
  c.Field("finalAnimator", &levelscript::finalAnimator);
  c.Field("extraCanvas", &levelscript::extraCanvas);
  c.Field("fade2", &levelscript::fade2);
  c.Field("map", &levelscript::map);
  c.Field("firstend", &levelscript::firstend);
  c.Field("stationend", &levelscript::stationend);
  c.Field("finalend", &levelscript::finalend);
  c.Field("barriers", &levelscript::barriers);
  c.Field("fire", &levelscript::fire);
  c.Field("water", &levelscript::water);
  c.Field("carorheliLevel", &levelscript::carorheliLevel);
  c.Op("FadeOn", &levelscript::FadeOn);
  c.Op("firstcutoff", &levelscript::firstcutoff);
  c.Op("FadeOn2", &levelscript::FadeOn2);
  c.Op("FinalCutSceneFun", &levelscript::FinalCutSceneFun);
  c.Op("StartFireOff", &levelscript::StartFireOff);
}

namespace {

void Show(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

// Null when the cutscene is missing or has no child; Ended then stays false, so that cutscene
// never counts as finished.
Animator* AnimatorOf(GameObject* cutscene) {
  if (!cutscene || cutscene->ChildCount() == 0) return nullptr;
  return cutscene->Child(0)->GetComponent<Animator>();
}

}  // namespace

void levelscript::OnStart() {
  BindInstance(instance);
  Show(firstCutScene, true);
  firstAnimator = AnimatorOf(firstCutScene);
  stationAnimator = AnimatorOf(StationCutScene);
  finalAnimator = AnimatorOf(FinalCutScene);
}

bool levelscript::Ended(const GameObject* cutscene, const Animator* animator) {
  return cutscene && animator && cutscene->ActiveInHierarchy() && animator->NormalizedTime() > 1.0f;
}

void levelscript::OnUpdate() {
  if (!firstend && Ended(firstCutScene, firstAnimator)) {
    // Ended can stay true on later frames, so the flag goes up first to keep the calls below from
    // being scheduled again.
    firstend = true;
    if (!carorheliLevel) Device::Get().Vibrate();
    firstAnimator->SetEnabled(false);
    // All three delays run from the end of the first cutscene: the station cutscene appears at 3
    // s, so FadeOn2 comes 5 s into it.
    Invoke("FadeOn", 2.0);
    Invoke("firstcutoff", 3.0);
    Invoke("FadeOn2", 8.0);
  }
  if (!stationend && Ended(StationCutScene, stationAnimator)) {
    stationend = true;
    if (GamePlayManager* gpm = GamePlayManager::instance) {
      Show(gpm->vehicleCamera, true);
      Show(gpm->vehicleCanvas, true);
      Show(gpm->finishPoint, true);
      gpm->TraficSIn();
      // Also ends the manager's waiting state, which starts its watch for a vehicle off the
      // ground.
      gpm->SetPlayerControl(true);
    }
    Show(map, true);
    Show(StationCutScene, false);
    Show(barriers, true);
    Show(extraCanvas, false);
    Show(fade2, false);
  }
  if (!finalend && Ended(FinalCutScene, finalAnimator)) {
    finalend = true;
    finalAnimator->SetEnabled(false);
  }
}

void levelscript::FadeOn() { Show(extraCanvas, true); }

void levelscript::firstcutoff() {
  Show(StationCutScene, true);
  Show(firstCutCamera, false);
  // The siren of the vehicle's light set starts with the station cutscene.
  if (UIManager* hud = UIManager::instance; hud && hud->truckLights) {
    if (Component* siren = hud->truckLights->GetComponent("AudioSource")) siren->SetEnabled(true);
  }
}

void levelscript::FadeOn2() { Show(fade2, true); }

void levelscript::FinalCutSceneFun() {
  Show(map, false);
  Show(FinalCutScene, true);
  if (GamePlayManager* gpm = GamePlayManager::instance) {
    Show(gpm->vehicleCamera, false);
    Show(gpm->vehicleCanvas, false);
    // Takes the spawner off the rig just hidden, since an object under an inactive parent is
    // inactive too.
    gpm->TraficSOut();
  }
}

void levelscript::StartFireOff() {
  // A level without its two fires has no fire sequence to run.
  if (fire.size() < 2 || !fire[0] || !fire[1]) {
    Log::Warn("levelscript on \"{}\": no fires to put out", game_object().Path());
    return;
  }
  StartRoutine(FireOff());
}

// The steps fall at 3, 5, 6 and 7 s. The list and the instances are looked up again after each
// wait, as they may have changed meanwhile.
Routine levelscript::FireOff() {
  co_await WaitSeconds{3.0};
  Show(fire.size() > 0 ? fire[0] : nullptr, false);
  co_await WaitSeconds{2.0};
  Show(fire.size() > 1 ? fire[1] : nullptr, false);
  if (firefightertrigger* ff = firefightertrigger::instance; ff && ff->anim) ff->anim->SetTrigger("epmt");
  co_await WaitSeconds{1.0};
  Show(water, false);
  co_await WaitSeconds{1.0};
  if (UIManager::instance) UIManager::instance->isGameCompleted = true;
}

MD_COMPONENT(levelscript);

}  // namespace md
