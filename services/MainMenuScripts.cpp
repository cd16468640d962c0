/*
 * Handles the button taps of three sample screens. Each handler passes a small lambda to Ask,
 * which runs it on the shared AdsLoader, and most then start an asynchronous load of a scene. The
 * ad request comes first and its outcome is not looked at, so the load starts whether or not an ad
 * was shown.
 */
#include "services/MainMenuScripts.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "services/AdsLoader.h"

namespace md {

namespace {
// With no AdsLoader the lambda is skipped and a warning is logged; control returns to the handler,
// which still loads its scene.
template <typename F>
void Ask(F&& placement) {
  if (AdsLoader::instance) placement(*AdsLoader::instance);
  else Log::Warn("ad kit sample: no AdsLoader in this run");
}
// The load is only started here, so a handler can return before the new scene is in place.
void LoadInBackground(const char* scene) { Runtime::Current().LoadSceneAsync(scene); }
}  // namespace

void MainMenuScripts::Describe(ClassBuilder<MainMenuScripts>& c) {
  c.Op("MainMenuPlay", &MainMenuScripts::MainMenuPlay);
}

void MainMenuScripts::MainMenuPlay() {
  Ask([](AdsLoader& a) { a.MainMenu_Ads(); });
  LoadInBackground("Pause");
}

void PauseMenuScript::Describe(ClassBuilder<PauseMenuScript>& c) {
  c.Op("PauseMenuPlay", &PauseMenuScript::PauseMenuPlay);
  c.Op("PauseMenu_HomePlay", &PauseMenuScript::PauseMenu_HomePlay);
  c.Op("PauseMenu_RestartPlay", &PauseMenuScript::PauseMenu_RestartPlay);
  c.Op("Next_Scene", &PauseMenuScript::Next_Scene);
}

// The one handler that loads no scene: it only asks for the ad.
void PauseMenuScript::PauseMenuPlay() { Ask([](AdsLoader& a) { a.PauseMenuAds(); }); }

void PauseMenuScript::PauseMenu_HomePlay() {
  Ask([](AdsLoader& a) { a.Pause_HomeAds(); });
  LoadInBackground("Main Menu");
}

void PauseMenuScript::PauseMenu_RestartPlay() {
  Ask([](AdsLoader& a) { a.Pause_RestartAds(); });
  LoadInBackground("Pause");
}

void PauseMenuScript::Next_Scene() {
  Ask([](AdsLoader& a) { a.Pause_RestartAds(); });
  LoadInBackground("Game Over");
}

void GameOverScript::Describe(ClassBuilder<GameOverScript>& c) {
  c.Op("GOHome", &GameOverScript::GOHome);
  c.Op("GO_NextPlay", &GameOverScript::GO_NextPlay);
  c.Op("GO_RestartPlay", &GameOverScript::GO_RestartPlay);
}

void GameOverScript::GOHome() {
  Ask([](AdsLoader& a) { a.GameOver_HomeAds(); });
  LoadInBackground("Main Menu");
}

void GameOverScript::GO_NextPlay() {
  Ask([](AdsLoader& a) { a.GameOver_NextAds(); });
  LoadInBackground("Main Menu");
}

void GameOverScript::GO_RestartPlay() {
  Ask([](AdsLoader& a) { a.GameOver_RestartAds(); });
  LoadInBackground("Game Over");
}

MD_COMPONENT(MainMenuScripts);
MD_COMPONENT(PauseMenuScript);
MD_COMPONENT(GameOverScript);

}  // namespace md
