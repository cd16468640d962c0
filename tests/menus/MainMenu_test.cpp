// The main menu scene: first-run star records, the back key and the exit dialog, the privacy
// panel, and the player profile (dialog and badge).

#include "menus/MainMenu.h"

#include "menus/loginScript.h"
#include "menus/user_Pref.h"
#include "platform/ads/ad_network.h"
#include "platform/audio/mixer.h"
#include "platform/render/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/input.h"
#include "platform/ui/input_field.h"
#include "tests/menus/menu_fixture.h"

#include <gtest/gtest.h>

namespace md::testing {
namespace {

// Works the shipped menu scene by object path: Open loads it, taps and keys drive it, and the
// checks read the objects, the store and the device.
class MainMenuTest : public MenuSceneTest {
 protected:
  // Input is reached through static calls and outlives the fixture, so a press left over here
  // would reach the next test.
  void TearDown() override {
    Input::Reset();
    MenuSceneTest::TearDown();
  }
  // Press, one frame for the screens to see it, then EndFrame, so that a later RunFrames does not
  // see the same press again.
  void Back() {
    Input::PressBack();
    RunFrames(*rt, 1);
    Input::EndFrame();
  }
  // Goes to the field that has the focus, so a test taps NameField first; a backspace in the text
  // deletes the letter before it.
  void Type(std::string_view text) {
    Input::TypeText(text);
    RunFrames(*rt, 1);
    Input::EndFrame();
  }
  MainMenu* Menu() { return Screen<MainMenu>(); }
  ui::Image* ImageAt(const std::string& path) { return Obj(path)->GetComponent<ui::Image>(); }
  static constexpr const char* kDialog = "Canvas/ProfileDialog/Dialog";
};

TEST_F(MainMenuTest, TheFirstStartSeedsThirtyEmptyStarRecordsAndALaterStartKeepsThem) {
  // Leaves time slowed, sound paused and the cursor hidden and locked, so the checks below prove
  // that opening the menu puts them right.
  Time::SetScale(0.001);
  AudioListener::SetPause(true);
  device.SetCursorVisible(false);
  device.SetCursorLocked(true);
  Open("Menu");
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);
  EXPECT_FALSE(AudioListener::pause());
  EXPECT_TRUE(device.cursor_visible());
  EXPECT_FALSE(device.cursor_locked());
  EXPECT_EQ(store.GetInt("Privacy"), 1);
  // The fallback 99 keeps a missing record from passing as a stored -1; records run from
  // LevelStar0 to LevelStar29.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(store.GetInt("LevelStar" + std::to_string(i), 99), -1) << i;
  EXPECT_FALSE(store.HasKey("LevelStar30"));

  store.SetInt("LevelStar4", 2);
  store.DeleteKey("LevelStar7");  // only LevelStar0 decides whether the records exist
  Open("Menu");
  EXPECT_EQ(store.GetInt("LevelStar4"), 2);
  EXPECT_FALSE(store.HasKey("LevelStar7"));
}

TEST_F(MainMenuTest, TheFirstStartWelcomesTheDriverBesideTheMenuAndLaterStartsDoNot) {
  Open("Menu");
  ASSERT_TRUE(Shown("Canvas/Welcome/Card"));
  EXPECT_EQ(store.GetInt("FirstTime"), 1);
  EXPECT_FLOAT_EQ(ImageAt("Canvas/Welcome/Card/Road/Fill")->fillAmount, 0.0f);  // nothing driven yet
  EXPECT_TRUE(Obj("Canvas/Welcome/Card/Profile")->GetComponent<ui::Button>()->interactable);
  auto* message = Obj("Canvas/Welcome/Card/Message")->GetComponent<ui::Text>();
  // Catches the message part-way through typing; by 3.0 s it is complete, and the part seen here
  // must be its beginning.
  RunSeconds(*rt, 0.5);
  const std::string typing = message->text;
  EXPECT_FALSE(typing.empty());
  EXPECT_GT(ImageAt("Canvas/Welcome/Card/Glint")->color.a, 0.0f);  // the star glints in...
  RunSeconds(*rt, 2.5);
  EXPECT_EQ(message->text, "Twenty missions wait. Pick a vehicle, beat the clock and mind the traffic.");
  EXPECT_EQ(message->text.rfind(typing, 0), 0u);
  EXPECT_FLOAT_EQ(ImageAt("Canvas/Welcome/Card/Glint")->color.a, 0.0f);  // ...and out again
  // The menu stays usable beside it (a dialog opens over it), and GOT IT puts it away.
  EXPECT_TRUE(Tap("Canvas/Privacy").ok);
  EXPECT_TRUE(Tap("Canvas/PrivacyPanel/Dialog/Accept").ok);
  EXPECT_TRUE(Tap("Canvas/Welcome/Card/GotIt").ok);
  EXPECT_FALSE(Shown("Canvas/Welcome"));
  Open("Menu");
  EXPECT_FALSE(Shown("Canvas/Welcome"));
}

TEST_F(MainMenuTest, AWelcomeForAnOldSaveWithAProfileOffersNoNewOne) {
  // A save with a profile but no FirstTime record: the card still shows, with its profile button
  // switched off.
  store.SetInt("login", 1);
  Open("Menu");
  ASSERT_TRUE(Shown("Canvas/Welcome/Card"));
  EXPECT_FALSE(Obj("Canvas/Welcome/Card/Profile")->GetComponent<ui::Button>()->interactable);
  // Puts both records back to 0, which counts as a first start again, this time without a profile.
  store.SetInt("login", 0);
  store.SetInt("FirstTime", 0);
  Open("Menu");
  ASSERT_TRUE(Tap("Canvas/Welcome/Card/Profile").ok);
  EXPECT_TRUE(Shown("Canvas/ProfileDialog"));
  EXPECT_FALSE(Shown("Canvas/Welcome"));
}

TEST_F(MainMenuTest, TheBackKeyTogglesTheExitDialogAndYesQuits) {
  Open("Menu");
  EXPECT_FALSE(Shown("Canvas/ExitDialog"));
  Back();
  EXPECT_TRUE(Shown("Canvas/ExitDialog"));
  EXPECT_TRUE(Menu()->isExit);
  Back();
  EXPECT_FALSE(Shown("Canvas/ExitDialog"));
  EXPECT_FALSE(Menu()->isExit);
  EXPECT_TRUE(Tap("Canvas/Exit").ok);
  EXPECT_TRUE(Shown("Canvas/ExitDialog"));
  EXPECT_TRUE(Tap("Canvas/ExitDialog/Dialog/No").ok);
  EXPECT_FALSE(Shown("Canvas/ExitDialog"));
  EXPECT_FALSE(device.QuitRequested());
  // Has to open the dialog, not close it, so No must have left the toggle in its closed state.
  Back();
  EXPECT_TRUE(Tap("Canvas/ExitDialog/Dialog/Yes").ok);
  EXPECT_TRUE(device.QuitRequested());
}

// A full-screen ad over the menu keeps the back key to itself: before CLOSE is out the key does
// nothing at all (no exit dialog opens under the ad), then it closes the ad, and only the next
// press reaches the menu.
TEST_F(MainMenuTest, TheBackKeyOverAnAdIsTheAdsAlone) {
  device.SetPlatform(PlatformKind::kAndroid);  // ads run on phones only
  Open("Menu");
  ads::AdNetwork& net = ads::AdPlatform::Network(*rt, 0);
  // Opening the menu may have started the network already, so it is started here just when needed.
  if (!net.initialized()) {
    ASSERT_TRUE(net.Initialize("k"));
  }
  net.Load(ads::AdFormat::kInterstitial);
  // Runs frames until the ad has loaded, 600 at most, so a load that does not finish fails the
  // assert below instead of hanging the test.
  for (int i = 0; i < 600 && !net.IsReady(ads::AdFormat::kInterstitial); ++i) RunFrames(*rt, 1);
  ASSERT_TRUE(net.Show(ads::AdFormat::kInterstitial));
  // The first press is meant for an ad that cannot be closed yet; without that the next checks
  // would prove nothing.
  ASSERT_FALSE(ads::AdPlatform::Showing()->can_close);
  Back();
  EXPECT_TRUE(ads::AdPlatform::Showing());
  EXPECT_FALSE(Shown("Canvas/ExitDialog"));
  EXPECT_FALSE(Menu()->isExit);
  for (int i = 0; i < 600 && !ads::AdPlatform::Showing()->can_close; ++i) RunFrames(*rt, 1);
  Back();
  EXPECT_FALSE(ads::AdPlatform::Showing());
  EXPECT_FALSE(Shown("Canvas/ExitDialog"));
  Back();
  EXPECT_TRUE(Shown("Canvas/ExitDialog"));
}

TEST_F(MainMenuTest, ThePrivacyPanelOpensLinksAndStoresTheConfirmation) {
  Open("Menu");
  // Opening the menu has already stored Privacy as 1, so the key is removed to show that Accept
  // writes it.
  store.DeleteKey("Privacy");
  EXPECT_TRUE(Tap("Canvas/Privacy").ok);
  EXPECT_TRUE(Shown("Canvas/PrivacyPanel"));
  EXPECT_TRUE(Tap("Canvas/PrivacyPanel/Dialog/Read Policy").ok);
  EXPECT_EQ(device.opened_urls(), std::vector<std::string>{"https://example.com/privacy.html"});
  EXPECT_TRUE(Tap("Canvas/PrivacyPanel/Dialog/Accept").ok);
  EXPECT_EQ(store.GetInt("Privacy"), 1);
  EXPECT_FALSE(Shown("Canvas/PrivacyPanel"));
}

TEST_F(MainMenuTest, BeforeAnyProfileTheBadgeShowsYouWithAvatarOneAndTheDialogHighlightsAvatarZero) {
  Open("Menu");
  EXPECT_EQ(TextOf("Canvas/Profile/Name"), "You");
  EXPECT_EQ(ImageAt("Canvas/Profile/Avatar")->sprite, "avatar_1");
  EXPECT_TRUE(Tap("Canvas/Profile").ok);
  EXPECT_TRUE(Shown("Canvas/ProfileDialog"));
  const loginScript* login = Screen<loginScript>();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->avatarCount, 0);
  for (int i = 0; i < 6; ++i) {
    // Checks the six highlights one by one, so exactly one, that of avatar 0, may be on.
    EXPECT_EQ(ImageAt(std::string(kDialog) + "/Avatars/Avatar " + std::to_string(i) + "/Hover")->enabled(), i == 0);
  }
  EXPECT_FALSE(Interactable(std::string(kDialog) + "/OK")) << "no name entered yet";
  EXPECT_EQ(TextOf("Canvas/Profile/Name"), "You") << "nothing confirmed: the badge stays";
}

TEST_F(MainMenuTest, PickingAvatarThreeTypingANameAndOkStoresTheProfileAndUpdatesTheBadge) {
  Open("Menu");
  Tap("Canvas/Profile");
  const std::string d = kDialog;
  EXPECT_TRUE(Tap(d + "/Avatars/Avatar 3").ok);
  EXPECT_TRUE(ImageAt(d + "/Avatars/Avatar 3/Hover")->enabled());
  EXPECT_FALSE(ImageAt(d + "/Avatars/Avatar 0/Hover")->enabled());
  EXPECT_TRUE(Tap(d + "/NameField").ok);
  // The outer spaces and the two-byte letter would show any trimming or damage on the way to the
  // store and the badge.
  Type(" Zoë 7 ");
  EXPECT_TRUE(Interactable(d + "/OK"));
  EXPECT_TRUE(Tap(d + "/OK").ok);

  EXPECT_EQ(store.GetInt("userAvatar"), 3);
  EXPECT_EQ(store.GetString("playerName"), " Zoë 7 ") << "stored as typed";
  EXPECT_EQ(store.GetInt("login"), 1);
  EXPECT_FALSE(Shown("Canvas/ProfileDialog"));
  EXPECT_EQ(TextOf("Canvas/Profile/Name"), " Zoë 7 ");
  EXPECT_EQ(ImageAt("Canvas/Profile/Avatar")->sprite, "avatar_3");

  // The next visit of the menu: the badge and a newly made dialog show what was stored.
  Open("Menu");
  EXPECT_EQ(TextOf("Canvas/Profile/Name"), " Zoë 7 ");
  EXPECT_EQ(ImageAt("Canvas/Profile/Avatar")->sprite, "avatar_3");
  Tap("Canvas/Profile");
  EXPECT_EQ(Screen<loginScript>()->avatarCount, 0) << "the dialog starts at avatar 0 again";
}

// The welcome card stands beside the badge, so a name wider than the badge's name box is cut
// short with "…" there; the dialog and the save keep it whole.
TEST_F(MainMenuTest, ANameWiderThanTheBadgeIsCutShortOnItAndStoredWhole) {
  const std::string wide(16, 'W');  // the widest name the dialog takes
  Open("Menu");
  Tap("Canvas/Profile");
  EXPECT_TRUE(Tap(std::string(kDialog) + "/NameField").ok);
  Type(wide);
  EXPECT_TRUE(Tap(std::string(kDialog) + "/OK").ok);
  EXPECT_EQ(store.GetString("playerName"), wide);
  // These go straight into the store because the second, at 27 characters, is longer than the 16
  // the dialog takes. Ana is the one that fits and must stay uncut.
  for (const std::string& stored : {wide, std::string("Émilie-Wïlhelmina Wynnewood"), std::string("Ana")}) {
    store.SetString("playerName", stored);
    Open("Menu");
    const auto* name = Obj("Canvas/Profile/Name")->GetComponent<ui::Text>();
    const auto* box = Obj("Canvas/Profile/Name")->GetComponent<ui::RectTransform>();
    auto font = Font::Get(name->font);
    ASSERT_NE(font, nullptr);
    const std::string shown = name->text;
    // Measured in the label's own font and size, so the limit holds for the text as drawn.
    EXPECT_LE(font->Measure(shown, static_cast<float>(name->fontSize)), box->sizeDelta.x) << shown;
    if (stored == "Ana") {
      EXPECT_EQ(shown, stored);
    } else {
      // The ellipsis takes three bytes in UTF-8, so the last three are compared with it; the size
      // check keeps size() - 3 from wrapping round.
      ASSERT_GE(shown.size(), 3u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026") << shown;
      // Everything before the ellipsis must match the stored name byte for byte from its start.
      EXPECT_EQ(stored.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << "a start of the name: " << shown;
    }
    EXPECT_EQ(store.GetString("playerName"), stored);
  }
}

TEST_F(MainMenuTest, AnEmptyNameIsNeverStored) {
  Open("Menu");
  Tap("Canvas/Profile");
  const std::string d = kDialog;
  EXPECT_TRUE(Tap(d + "/NameField").ok);
  auto* field = Obj(d + "/NameField")->GetComponent<ui::InputField>();
  EXPECT_TRUE(field->IsFocused());
  Type("A");
  EXPECT_EQ(field->text, "A");
  EXPECT_TRUE(Interactable(d + "/OK"));
  Type("\b");
  EXPECT_FALSE(Interactable(d + "/OK"));
  // OK is switched off, so the handler is called directly: it must refuse the empty name by
  // itself, write neither key and leave the dialog open.
  Screen<loginScript>()->storeName();  // a press that slipped through
  EXPECT_FALSE(store.HasKey("playerName"));
  EXPECT_FALSE(store.HasKey("login"));
  EXPECT_TRUE(Shown("Canvas/ProfileDialog"));
}

TEST_F(MainMenuTest, PlayLeavesForVehicleSelectionThroughTheLoadingScreen) {
  Open("Menu");
  EXPECT_TRUE(Tap("Canvas/Play").ok);
  EXPECT_TRUE(Shown("Loading"));
  // The button becomes usable once loading is done; the limit of 300 frames turns a stuck load
  // into a failed assert.
  for (int i = 0; i < 300 && !Interactable("Loading/LoadButton"); ++i) RunFrames(*rt, 1);
  ASSERT_TRUE(Interactable("Loading/LoadButton"));
  EXPECT_TRUE(Tap("Loading/LoadButton").ok);
  // Gives the scene change a frame to happen before the scene's name is read.
  RunFrames(*rt, 1);
  EXPECT_EQ(rt->ActiveSceneName(), "Vehicle Selection");
}

}  // namespace
}  // namespace md::testing
