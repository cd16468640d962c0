// A restart of the game keeps exactly what was saved: the whole game (saved state on disk) is
// played once, closed, and started again on the same data folder.

#include "app/game.h"
#include "app/runner.h"
#include "tests/platform/temp_dir.h"
#include "tests/settings/settings_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace md::testing {
namespace {

class SettingsRestart : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngine(); }
  void TearDown() override { ResetEngine(); }

  // One run of the game from `scene`, playing `steps`; the engine's global state is put back to a
  // fresh process's afterwards, so only the saved state carries over.
  void Play(const std::string& scene, const std::string& steps) {
    AppOptions o;
    o.headless = true;
    o.content_dir = MD_CONTENT_DIR;
    o.data_dir = data.path().string();
    o.scene = scene;
    {
      Game game(o);
      ASSERT_TRUE(game.Start()) << game.error();
      Runner runner(game);
      const auto report = runner.Run(R"({"steps": [)" + steps + "]}");
      EXPECT_TRUE(report["passed"].get<bool>()) << report["steps"].dump(1);
    }
    ResetEngine();
  }

  TempDir data;
};

constexpr const char* kPanel = "Canvas/SettingsPanel/Dialog/";

TEST_F(SettingsRestart, WhatWasSavedComesBackAndWhatWasNotDoesNot) {
  const std::string p = kPanel;
  Play("Menu", R"(
    {"set_pref": {"int": {"CurrentLevel": 1}}},
    {"tap": "Canvas/Profile"}, {"tap": "Canvas/ProfileDialog/Dialog/NameField"}, {"type_text": "Rita"},
    {"tap": "Canvas/ProfileDialog/Dialog/Avatars/Avatar 2"}, {"tap": "Canvas/ProfileDialog/Dialog/OK"},
    {"tap": "Canvas/Settings"},
    {"slide": ")" + p + R"(SoundSlider", "to": -10}, {"slide": ")" + p + R"(MusicSlider", "to": -30},
    {"slide": ")" + p + R"(SteeringSlider", "to": 0.8},
    {"tap": ")" + p + R"(Quality/Right"}, {"tap": ")" + p + R"(Shadows/Right"},
    {"tap": ")" + p + R"(Tilt"}, {"tap": ")" + p + R"(Hand/LeftHand"},
    {"tap": ")" + p + R"(Language"}, {"tap": ")" + p + R"(Fps"},
    {"tap": ")" + p + R"(Save"},
    {"tap": "Canvas/Settings"}, {"tap": ")" + p + R"(Quality/Left"}, {"tap": ")" + p + R"(Close"},
    {"graphics": {"quality": 1}}
  )");

  Play("Menu", R"(
    {"frames": 1},
    {"graphics": {"quality": 2, "shadows": true}},
    {"controls": {"mode": 1, "steering": 1.3}},
    {"mixer": {"SoundVol": -10, "MusicVol": -30}},
    {"expect": {"text": "Rita"}},
    {"expect": {"field": "settingScript.leftRightControlsCount", "equals": 1}},
    {"shown": {"FpsLabel": true}},
    {"tap": "Canvas/Settings"},
    {"expect": {"text": "HIGH"}}, {"expect": {"text": "ON"}}, {"expect": {"text": "Español"}}
  )");

  Play("Game Play", R"(
    {"frames": 1},
    {"mixer": {"SoundVol": -10, "MusicVol": -45}},
    {"graphics": {"quality": 2, "shadows": true}},
    {"controls": {"mode": 1}},
    {"expect": {"field": "settingScript.isGamePlay", "equals": true}},
    {"shown": {"Canvas/Controls/LeftHand": true, "Canvas/Controls/RightHand": false}}
  )");
}

}  // namespace
}  // namespace md::testing
