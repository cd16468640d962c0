// The interface effects where the menus use them: mission descriptions typed in, the main
// menu's entry fade, the frame-rate label behind its switch. (Their timings are pinned in
// tests/effects/.)

#include "effects/FadeOut.h"
#include "platform/ui/immediate.h"
#include "tests/menus/menu_fixture.h"

#include <gtest/gtest.h>

namespace md::testing {
namespace {

class MenuEffects : public MenuSceneTest {
 protected:
  bool FpsLabelDrawn() {
    for (const auto& label : ui::ImmediateGui::Labels(*rt)) {
      if (label.text.rfind("FPS:", 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(MenuEffects, TheChosenMissionsDescriptionIsTypedInEachTimeItIsShown) {
  Open("Level Selection");  // a fresh player: level 1 is chosen
  const std::string about = "Canvas/Info/Descriptions/Level 1/About";
  const std::string full = "Learn the roads of the city.";
  EXPECT_LT(TextOf(about).size(), full.size());
  RunSeconds(*rt, 0.03 * static_cast<double>(full.size()) + 0.1);
  EXPECT_EQ(TextOf(about), full);
  Obj("Canvas/Info/Descriptions/Level 1")->SetActive(false);
  Obj("Canvas/Info/Descriptions/Level 1")->SetActive(true);
  EXPECT_EQ(TextOf(about), "L") << "typed again from the start";
}

TEST_F(MenuEffects, TheMainMenuFadesInFromTheBackgroundWithoutBlockingTaps) {
  ASSERT_TRUE(rt->LoadSceneNow("Menu"));
  RunFrames(*rt, 1);
  EXPECT_TRUE(Shown("Canvas/Fade"));
  EXPECT_TRUE(Tap("Canvas/Settings").ok) << "the fade never takes taps";
  RunSeconds(*rt, 1.0);
  EXPECT_FALSE(Shown("Canvas/Fade"));
}

TEST_F(MenuEffects, TheFrameRateLabelFollowsItsSwitchAndStartsFromTheDebugSetting) {
  Open("Menu");
  EXPECT_FALSE(FpsLabelDrawn());
  Tap("Canvas/Settings");
  EXPECT_EQ(TextOf("Canvas/SettingsPanel/Dialog/Fps/Value"), "OFF");
  Tap("Canvas/SettingsPanel/Dialog/Fps");
  RunFrames(*rt, 1);
  EXPECT_TRUE(FpsLabelDrawn());
  EXPECT_EQ(TextOf("Canvas/SettingsPanel/Dialog/Fps/Value"), "ON");
  Tap("Canvas/SettingsPanel/Dialog/Fps");
  RunFrames(*rt, 1);
  EXPECT_FALSE(FpsLabelDrawn());

  config.Override("debug.show_fps", "true");
  Open("Menu");
  EXPECT_TRUE(FpsLabelDrawn());
}

}  // namespace
}  // namespace md::testing
