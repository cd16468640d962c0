// The settings screens on the shipped scenes: the menu's settings panel and the settings tab of
// the mission's pause menu, acting on the real mixer, renderer settings and controller mode.

#include "settings/settingScript.h"

#include "mission/UIManager.h"
#include "settings/settingGamePlay.h"
#include "tests/settings/settings_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace md {
namespace testing {
namespace {

// Stands in for the mission's on-screen controls: counts FindButtons.
class ControlsProbe : public Component {
 public:
  static void Describe(ClassBuilder<ControlsProbe>& c) { c.Op("FindButtons", &ControlsProbe::FindButtons); }
  void FindButtons() { ++calls; }
  int calls = 0;
};
MD_COMPONENT(ControlsProbe);

const Color kRed{0.80f, 0.22f, 0.20f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

class MenuSettings : public SettingsSceneTest {
 protected:
  settingScript* OpenPanel() {
    settingScript* s = Open("Menu");
    Tap("Canvas/Settings");
    EXPECT_TRUE(Shown("Canvas/SettingsPanel"));
    return s;
  }
  std::string Panel(const std::string& rest) { return std::string(kMenuPanel) + "/" + rest; }
};

TEST_F(MenuSettings, AFreshInstallStoresMinus20DbAndShowsMediumNoShadowsButtonsRightHand) {
  Load("Menu");
  EXPECT_FALSE(store.HasKey("Sound"));
  Frames(1);  // the first frame, before anything is drawn
  settingScript* s = settingScript::instance;
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(store.GetFloat("Sound"), -20.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("Music"), -20.0f);
  EXPECT_FLOAT_EQ(MixerDb("SoundVol"), -20.0f);
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -20.0f);  // the menus play music at the chosen level
  EXPECT_FLOAT_EQ(s->soundSlider->Value(), -20.0f);
  EXPECT_FLOAT_EQ(s->musicSlider->Value(), -20.0f);
  EXPECT_FLOAT_EQ(s->SenstivitySlider->Value(), 0.5f);
  EXPECT_FLOAT_EQ(vehicle_controls::SteeringResponse(), 1.0f);

  EXPECT_EQ(Graphics::QualityLevel(), 1);
  EXPECT_EQ(s->qualityText->text, "MEDIUM");
  EXPECT_FALSE(Graphics::ShadowsOn());
  EXPECT_EQ(s->shadowText->text, "OFF");
  EXPECT_EQ(vehicle_controls::CurrentMobileMode(), vehicle_controls::MobileMode::kTouchButtons);
  EXPECT_EQ(s->buttonControls->color, kRed);
  EXPECT_EQ(s->tiltControl->color, kWhite);
  EXPECT_EQ(s->steeringControl->color, kWhite);
  EXPECT_FALSE(s->FlipButtonHover->activeSelf());
  EXPECT_EQ(s->tiltControl->transform().local_scale, Vec3(1.0f));
  EXPECT_EQ(s->controlsCount, 2);
  EXPECT_EQ(s->leftRightControlsCount, 0);
  // Only the first-run volumes are written; the rest waits for a save.
  for (const char* key : {"Quality", "Shadow", "Controls", "ControlLeftRight", "Senstivity"}) {
    EXPECT_FALSE(store.HasKey(key)) << key;
  }
}

struct ArrowCase {
  int stored;
  const char* arrow;  // the button tapped
  int level;          // the renderer's level afterwards
  const char* label;
  friend std::ostream& operator<<(std::ostream& os, const ArrowCase& c) {
    return os << c.stored << " " << c.arrow;
  }
};

class QualityArrows : public MenuSettings, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(QualityArrows, StepOneLevelAndStopAtBothEnds) {
  const ArrowCase& c = GetParam();
  store.SetInt("Quality", c.stored);
  settingScript* s = OpenPanel();
  // A level set behind the screen's back shows whether the arrow asked the renderer at all.
  Graphics::SetQualityLevel(c.stored == 1 ? 0 : 1);
  const int untouched = Graphics::QualityLevel();
  Tap(Panel(std::string("Quality/") + c.arrow));
  EXPECT_EQ(TextAt(Panel("Quality/Value")), c.label);
  EXPECT_EQ(s->qualityCount, c.level);
  EXPECT_EQ(Graphics::QualityLevel(), c.level == c.stored ? untouched : c.level);
  EXPECT_EQ(store.GetInt("Quality"), c.stored) << "nothing is stored before a save";
}

INSTANTIATE_TEST_SUITE_P(Settings, QualityArrows,
                         ::testing::Values(ArrowCase{0, "Left", 0, "LOW"}, ArrowCase{2, "Right", 2, "HIGH"},
                                           ArrowCase{1, "Left", 0, "LOW"}, ArrowCase{1, "Right", 2, "HIGH"},
                                           ArrowCase{0, "Right", 1, "MEDIUM"}, ArrowCase{2, "Left", 1, "MEDIUM"}));

TEST_F(MenuSettings, EveryChoiceActsAtOnceAndOnlySaveStoresIt) {
  settingScript* s = OpenPanel();
  store.writes.clear();
  SliderAt(Panel("SoundSlider"))->SetValue(-6.0f);
  SliderAt(Panel("MusicSlider"))->SetValue(-40.0f);
  SliderAt(Panel("SteeringSlider"))->SetValue(0.9f);
  Tap(Panel("Shadows/Right"));
  Tap(Panel("Quality/Right"));
  Tap(Panel("Wheel"));
  Tap(Panel("Hand/LeftHand"));

  EXPECT_FLOAT_EQ(MixerDb("SoundVol"), -6.0f);
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -40.0f);
  EXPECT_FLOAT_EQ(vehicle_controls::SteeringResponse(), 1.4f);
  EXPECT_TRUE(Graphics::ShadowsOn());
  EXPECT_EQ(TextAt(Panel("Shadows/Value")), "ON");
  EXPECT_EQ(Graphics::QualityLevel(), 2);
  EXPECT_EQ(vehicle_controls::CurrentMobileMode(), vehicle_controls::MobileMode::kSteeringWheel);
  EXPECT_EQ(s->steeringControl->color, kRed);
  EXPECT_EQ(s->buttonControls->color, kWhite);
  EXPECT_TRUE(s->FlipButtonHover->activeSelf());
  EXPECT_EQ(s->buttonControls->transform().local_scale, Vec3(-1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(store.writes.empty()) << "a menu's settings screen stores nothing before a save, not even the hand";

  Tap(Panel("Save"));
  EXPECT_FLOAT_EQ(store.GetFloat("Sound"), -6.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("Music"), -40.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("Senstivity"), 0.9f);
  EXPECT_EQ(store.GetInt("Shadow"), 1);
  EXPECT_EQ(store.GetInt("Quality"), 2);
  EXPECT_EQ(store.GetInt("Controls"), 1);
  EXPECT_EQ(store.GetInt("ControlLeftRight"), 1);
  EXPECT_FALSE(Shown("Canvas/SettingsPanel"));
}

TEST_F(MenuSettings, StoredValuesOutsideTheirRangesChangeOnlyWhatTheRulesSay) {
  store.SetFloat("Sound", -20.0f);
  store.SetInt("Quality", 7);
  store.SetInt("Shadow", 5);
  store.SetInt("Controls", 9);
  Graphics::SetShadows(ShadowMode::kOn);
  vehicle_controls::SetMobileMode(vehicle_controls::MobileMode::kJoystick);
  settingScript* s = Open("Menu");
  EXPECT_EQ(Graphics::QualityLevel(), 2) << "the renderer still gets the level (and clamps it)";
  EXPECT_EQ(s->qualityText->text, "MEDIUM");
  EXPECT_EQ(s->qualityCount, 1);
  EXPECT_TRUE(Graphics::ShadowsOn());
  EXPECT_EQ(vehicle_controls::CurrentMobileMode(), vehicle_controls::MobileMode::kJoystick);
  EXPECT_EQ(s->buttonControls->color, kWhite);  // as laid out: no mode shown
}

class PauseSettings : public SettingsSceneTest {
 protected:
  void SetUp() override {
    SettingsSceneTest::SetUp();
    store.SetInt("CurrentLevel", 2);
  }
  // The mission loaded, with a probe standing in for the on-screen controls, then its first frame.
  settingScript* StartMission() {
    Load("Game Play");
    settingScript* s = settingScript::instance;
    EXPECT_NE(s, nullptr);
    // On an object of its own: the real controls on Canvas/Controls would answer first.
    probe = rt->CreateObject("ControlsProbe")->AddComponent<ControlsProbe>();
    s->vehicleMobileButtons = &probe->gameObject();
    Frames(1);
    return s;
  }
  void OpenSettingsTab() {
    UIManager::instance->PauseBtnFun();
    Frames(1);
    Tap("Canvas/PauseMenu/Dialog/Tabs/SettingsTab");
  }
  std::string Panel(const std::string& rest) { return std::string(kPausePanel) + "/" + rest; }

  ControlsProbe* probe = nullptr;
};

TEST_F(PauseSettings, MusicPlaysFifteenDbBelowTheSliderAndTheSliderValueIsWhatIsSaved) {
  store.SetFloat("Sound", -20.0f);
  store.SetFloat("Music", -20.0f);
  StartMission();
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -35.0f);
  OpenSettingsTab();
  ui::Slider* music = SliderAt(Panel("MusicSlider"));
  ASSERT_TRUE(ui::IsVisible(music->gameObject()));
  music->SetValue(-10.0f);  // where a drag lets go
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -25.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("Music"), -20.0f);
  UIManager::instance->Resume();
  EXPECT_FLOAT_EQ(store.GetFloat("Music"), -10.0f);
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -25.0f);
  EXPECT_FLOAT_EQ(music->Value(), -10.0f);
}

TEST_F(PauseSettings, TheHandLayoutIsWrittenAtOnceAndSwitchesTheControlGroups) {
  settingScript* s = StartMission();
  EXPECT_EQ(probe->calls, 1) << "the first frame binds the controls of the stored hand";
  EXPECT_TRUE(Shown("Canvas/Controls/RightHand"));
  OpenSettingsTab();
  store.writes.clear();
  Tap(Panel("Hand/LeftHand"));
  EXPECT_EQ(store.GetInt("ControlLeftRight"), 1) << "written before any save";
  EXPECT_EQ(store.KeysWritten(), std::vector<std::string>{"ControlLeftRight"});
  EXPECT_FALSE(Find("Canvas/Controls/RightHand")->activeSelf());
  EXPECT_TRUE(Find("Canvas/Controls/LeftHand")->activeSelf());
  EXPECT_TRUE(s->FlipButtonHover->activeSelf());
  EXPECT_EQ(probe->calls, 2);
  Tap(Panel("Hand/RightHand"));
  EXPECT_EQ(store.GetInt("ControlLeftRight"), 0);
  EXPECT_TRUE(Find("Canvas/Controls/RightHand")->activeSelf());
  EXPECT_EQ(probe->calls, 3);
}

TEST_F(PauseSettings, AControlModeChosenInThePauseMenuIsStoredOnResume) {
  settingScript* s = StartMission();
  OpenSettingsTab();
  Tap(Panel("Tilt"));
  EXPECT_EQ(vehicle_controls::CurrentMobileMode(), vehicle_controls::MobileMode::kGyroscope);
  EXPECT_EQ(s->tiltControl->color, kRed);
  EXPECT_EQ(probe->calls, 2);  // rebound for the new mode
  EXPECT_FALSE(store.HasKey("Controls"));
  Tap("Canvas/PauseMenu/Dialog/Tabs/GameTab");
  Tap("Canvas/PauseMenu/Dialog/General/Resume");
  EXPECT_EQ(store.GetInt("Controls"), 0);
  EXPECT_EQ(s->saves, 1);
  EXPECT_EQ(probe->calls, 3);  // the save binds again
}

TEST_F(PauseSettings, AStoredHandOutsideZeroAndOneLeavesGroupsAndBindingAlone) {
  store.SetInt("ControlLeftRight", 2);
  store.SetInt("Quality", 2);
  settingScript* s = StartMission();
  EXPECT_EQ(probe->calls, 0);
  EXPECT_TRUE(Find("Canvas/Controls/RightHand")->activeSelf());  // as laid out
  EXPECT_FALSE(Find("Canvas/Controls/LeftHand")->activeSelf());
  EXPECT_FALSE(s->FlipButtonHover->activeSelf());
  EXPECT_EQ(s->leftRightControlsCount, 2);
  EXPECT_EQ(Graphics::QualityLevel(), 2) << "everything before the hand is still applied";
}

TEST_F(PauseSettings, TheTabsSwapPagesAndMarkTheActiveCaptionGreen) {
  StartMission();
  UIManager::instance->PauseBtnFun();
  Frames(1);
  auto caption = [&](const char* tab) {
    return Find(std::string("Canvas/PauseMenu/Dialog/Tabs/") + tab + "/Label")->GetComponent<ui::Text>()->color;
  };
  EXPECT_TRUE(Shown("Canvas/PauseMenu/Dialog/General"));
  EXPECT_FALSE(Shown(kPausePanel));
  EXPECT_EQ(caption("GameTab"), settingGamePlay::kActiveCaption);
  EXPECT_EQ(caption("SettingsTab"), settingGamePlay::kInactiveCaption);
  Tap("Canvas/PauseMenu/Dialog/Tabs/SettingsTab");
  EXPECT_TRUE(Shown(kPausePanel));
  EXPECT_FALSE(Shown("Canvas/PauseMenu/Dialog/General"));
  EXPECT_EQ(caption("SettingsTab"), settingGamePlay::kActiveCaption);
  EXPECT_EQ(caption("GameTab"), settingGamePlay::kInactiveCaption);
  settingGamePlay::instance->SaveSettings_GamePlay();
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);
}

TEST(SteeringResponse, TheSensitivitySliderScalesSteeringHalfToOneAndAHalf) {
  EXPECT_FLOAT_EQ(vehicle_controls::SteeringResponseFor(0.0f), 0.5f);
  EXPECT_FLOAT_EQ(vehicle_controls::SteeringResponseFor(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(vehicle_controls::SteeringResponseFor(1.0f), 1.5f);
  EXPECT_FLOAT_EQ(vehicle_controls::SteeringResponseFor(7.0f), 1.5f);
  EXPECT_FLOAT_EQ(vehicle_controls::SteeringResponseFor(std::nanf("")), 1.0f);
  using vehicle_controls::MobileMode;
  EXPECT_EQ(vehicle_controls::ModeForControls(0), MobileMode::kGyroscope);
  EXPECT_EQ(vehicle_controls::ModeForControls(1), MobileMode::kSteeringWheel);
  EXPECT_EQ(vehicle_controls::ModeForControls(2), MobileMode::kTouchButtons);
  EXPECT_EQ(vehicle_controls::ModeForControls(3), std::nullopt);
}

}  // namespace
}  // namespace testing
}  // namespace md
