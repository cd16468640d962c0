// Keys on the main menu: the focus follows the screen's geometry, and the back key closes the
// topmost dialog before the screen under it hears it.

#include "menus/MainMenu.h"
#include "platform/input.h"
#include "platform/render/ui_focus.h"
#include "tests/menus/menu_fixture.h"

namespace md::testing {
namespace {

class MenuKeys : public MenuSceneTest {
 protected:
  void Back() {
    Input::PressBack();
    rt->Frame(1.0 / 60.0);
    Input::EndFrame();
    RunFrames(*rt, 1);
  }
  std::string FocusedName() {
    GameObject* o = UiFocus::Focused(*rt);
    return o ? o->name() : "<none>";
  }
};

TEST_F(MenuKeys, DownFromTheProfileCardReachesPlay) {
  Open("Menu");
  UiFocus::Move(*rt, FocusMove::kDown);  // the first key picks the first button
  ASSERT_EQ(FocusedName(), "Profile");
  UiFocus::Move(*rt, FocusMove::kDown);
  EXPECT_EQ(FocusedName(), "Play");
  UiFocus::Move(*rt, FocusMove::kDown);  // the row below (DAILY REWARD is not open yet)
  EXPECT_EQ(FocusedName(), "Settings");
  UiFocus::Move(*rt, FocusMove::kUp);
  EXPECT_EQ(FocusedName(), "Play");
  UiFocus::Move(*rt, FocusMove::kUp);
  EXPECT_EQ(FocusedName(), "Profile");
}

TEST_F(MenuKeys, BackClosesTheTopmostDialogFirst) {
  Open("Menu");
  ASSERT_TRUE(Tap("Canvas/Privacy").ok);
  ASSERT_TRUE(Shown("Canvas/PrivacyPanel"));
  Back();
  EXPECT_FALSE(Shown("Canvas/PrivacyPanel"));
  EXPECT_FALSE(Shown("Canvas/ExitDialog"));
  // With no dialog open the screen hears it: the exit dialog, which the next back closes.
  Back();
  EXPECT_TRUE(Shown("Canvas/ExitDialog"));
  Back();
  EXPECT_FALSE(Shown("Canvas/ExitDialog"));
  EXPECT_FALSE(device.QuitRequested());
}

}  // namespace
}  // namespace md::testing
