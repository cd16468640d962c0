#pragma once
// The shipped menu and mission scenes with the engine state the settings act on (mixer, listener,
// graphics, the controller's mode) put back to a fresh run's before each test, since those live
// for the whole process.

#include "platform/audio/mixer.h"
#include "platform/input.h"
#include "platform/render/graphics.h"
#include "platform/ui/automation.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "settings/settingScript.h"
#include "tests/mission/game_scene_fixture.h"

#include <string>

namespace md::testing {

// The mixer, listener, renderer settings and input of a fresh process. (The controller's mode
// and steering response belong to the runtime, so each test's runtime starts with its own.)
inline void ResetEngine() {
  AudioMixer& m = Audio::Mixer();
  m.StopAll();
  for (const char* p : {"SoundVol", "MusicVol", "MasterVol"}) m.SetFloat(p, 0.0f);
  m.SetPaused(false);
  m.SetMasterVolume(1.0f);
  Graphics::SetQualityLevel(1);
  Graphics::SetShadows(ShadowMode::kOff);
  Input::Reset();
}

class SettingsSceneTest : public GameSceneTest {
 protected:
  void SetUp() override {
    ResetEngine();
    GameSceneTest::SetUp();
  }
  void TearDown() override {
    GameSceneTest::TearDown();
    ResetEngine();
  }
  // The scene's settings panel and its first frame.
  settingScript* Open(const std::string& scene) {
    Load(scene);
    Frames(1);
    return settingScript::instance;
  }
  static float MixerDb(const char* parameter) {
    float db = 0.0f;
    Audio::Mixer().GetFloat(parameter, db);
    return db;
  }
  void Tap(const std::string& path) {
    const ui::TapResult r = ui::Tap(*rt, path);
    ASSERT_TRUE(r.ok) << r.message;
    Frames(1);
  }
  std::string TextAt(const std::string& path) {
    GameObject* o = Find(path);
    auto* t = o ? o->GetComponent<ui::Text>() : nullptr;
    return t ? t->text : "<no text>";
  }
  ui::Slider* SliderAt(const std::string& path) {
    GameObject* o = Find(path);
    return o ? o->GetComponent<ui::Slider>() : nullptr;
  }
};

// Where the two settings screens keep their controls.
inline constexpr const char* kMenuPanel = "Canvas/SettingsPanel/Dialog";
inline constexpr const char* kPausePanel = "Canvas/PauseMenu/Dialog/SettingsPage";

}  // namespace md::testing
