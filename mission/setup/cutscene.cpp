/*
 * Switches between opening and game by three delayed calls, all scheduled in OnStart. HideGame and
 * EndOpening are a pair around UIManager's isPause, and SkipButton simply runs the closing half
 * early.
 */
#include "mission/setup/cutscene.h"

#include "core/keys.h"
#include "mission/hud/UIManager.h"

namespace md {

void cutscene::Describe(ClassBuilder<cutscene>& c) {
  c.Field("gameThings", &cutscene::gameThings);
  c.Field("cutSceneThings", &cutscene::cutSceneThings);
  c.Field("levelNum", &cutscene::levelNum);
  c.Field("Discription", &cutscene::Discription);
  c.Op("SkipButton", &cutscene::SkipButton);
  c.Op("HideGame", &cutscene::HideGame);
  c.Op("ShowDescription", &cutscene::ShowDescription);
  c.Op("EndOpening", &cutscene::EndOpening);
}

void cutscene::OnStart() {
  levelNum = keys::kCurrentLevel.Get();
  Invoke("HideGame", 0.1);
  Invoke("ShowDescription", 5.0);
  Invoke("EndOpening", 15.0);
}

void cutscene::HideGame() {
  // The second bound covers lists shorter than two. Entries after the second keep their state
  // here, though EndOpening switches on the whole list.
  for (size_t i = 0; i < 2 && i < gameThings.size(); ++i) {
    if (gameThings[i]) gameThings[i]->SetActive(false);
  }
  if (UIManager::instance) UIManager::instance->isPause = true;
}

void cutscene::ShowDescription() {
  if (Discription) Discription->SetActive(true);
}

void cutscene::EndOpening() {
  for (GameObject* o : gameThings) {
    if (o) o->SetActive(true);
  }
  for (GameObject* o : cutSceneThings) {
    if (o) o->SetActive(false);
  }
  if (UIManager::instance) UIManager::instance->isPause = false;
}

void cutscene::SkipButton() { EndOpening(); }

MD_COMPONENT(cutscene);

}  // namespace md
