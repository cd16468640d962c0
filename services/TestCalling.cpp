/*
 * Drives the ad placements and scene changes from a test panel. The placement buttons go through
 * Hub() to the AdsLoader method of the same name, so they make real requests on the shared object;
 * the scene buttons go straight to the runtime. Creating the panel also turns on the hub's debug
 * log.
 */
#include "services/TestCalling.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "services/AdsLoader.h"

namespace md {

namespace {
// The panel can be loaded without the services object (a scene opened on its own): say so.
AdsLoader* Hub() {
  if (!AdsLoader::instance) Log::Warn("TestCalling: no AdsLoader in this run");
  return AdsLoader::instance;
}
}  // namespace

void TestCalling::Describe(ClassBuilder<TestCalling>& c) {
  c.Field("DebugText", &TestCalling::DebugText);
  c.Op("ClearLog", &TestCalling::ClearLog);
  c.Op("MainMenu_Ads", &TestCalling::MainMenu_Ads);
  c.Op("PauseMenuAds", &TestCalling::PauseMenuAds);
  c.Op("Pause_RestartAds", &TestCalling::Pause_RestartAds);
  c.Op("Pause_HomeAds", &TestCalling::Pause_HomeAds);
  c.Op("GameOver_HomeAds", &TestCalling::GameOver_HomeAds);
  c.Op("GameOver_NextAds", &TestCalling::GameOver_NextAds);
  c.Op("GameOver_RestartAds", &TestCalling::GameOver_RestartAds);
  c.Op("FreeCash", &TestCalling::FreeCash);
  c.Op("LoadTestScene", &TestCalling::LoadTestScene);
  c.Op("LoadGameOver", &TestCalling::LoadGameOver);
  c.Op("LoadMainMenu", &TestCalling::LoadMainMenu);
  c.Op("LoadPause", &TestCalling::LoadPause);
}

void TestCalling::OnCreate() {
  // Takes effect only if the hub exists before the panel is created. Nothing in this class
  // switches the flag off again.
  if (AdsLoader::instance) AdsLoader::instance->DebugPackage = true;
}

void TestCalling::ClearLog() {
  // With DebugText unset this does nothing.
  if (DebugText) DebugText->text.clear();
}

// Op names both the method defined here and the one called on AdsLoader, so the two must match.
// Without a hub, Hub() warns and the tap has no other effect.
#define MD_FORWARD(Op) \
  void TestCalling::Op() { \
    if (AdsLoader* h = Hub()) h->Op(); \
  }
MD_FORWARD(MainMenu_Ads)
MD_FORWARD(PauseMenuAds)
MD_FORWARD(Pause_RestartAds)
MD_FORWARD(Pause_HomeAds)
MD_FORWARD(GameOver_HomeAds)
MD_FORWARD(GameOver_NextAds)
MD_FORWARD(GameOver_RestartAds)
MD_FORWARD(FreeCash)
#undef MD_FORWARD

void TestCalling::LoadTestScene() { Runtime::Current().LoadScene("Test"); }
void TestCalling::LoadGameOver() { Runtime::Current().LoadScene("GameOver"); }
void TestCalling::LoadMainMenu() { Runtime::Current().LoadScene("MainMenu"); }
void TestCalling::LoadPause() { Runtime::Current().LoadScene("Pause"); }

MD_COMPONENT(TestCalling);

}  // namespace md
