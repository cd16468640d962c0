// The settings screens on the shipped scenes: the menu's settings panel and the settings tab of
// the mission's pause menu, acting on the real mixer, renderer settings and controller mode.

#include "settings/settingScript.h"

#include "mission/hud/UIManager.h"
#include "mission/setup/GamePlayManager.h"
#include "mission/vehicle/MobileVehicleControls.h"
#include "settings/settingGamePlay.h"
#include "tests/settings/settings_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace md {
namespace testing {
namespace {

// Taps the settings screens by scene path and compares what the labels show, what the mixer,
// renderer and vehicle controls do, and what the store holds. A choice changes the live state at
// once; it reaches the store on Save in the menu or on resuming in the pause menu, except the
// pause menu's hand layout, which is written immediately. Stored values are applied as a scene
// starts, so tests seed the store before loading. Several tests clear the store's write log after
// opening a screen, so that start-up writes are not mistaken for the effect of a tap.
const Color kRed{0.80f, 0.22f, 0.20f, 1.0f};
// Red marks the button of the chosen control mode and white the others; all white means that no
// mode is shown.
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

class MenuSettings : public SettingsSceneTest {
 protected:
  // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value.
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
  // The key is absent after loading and present after this frame, which pins the first-run write
  // to the first frame rather than to the load.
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
  // The middle slider position, 0.5, is the neutral one: steering is scaled by exactly 1.
  EXPECT_FLOAT_EQ(VehicleController::SteeringResponse(), 1.0f);

  EXPECT_EQ(Graphics::QualityLevel(), 1);
  EXPECT_EQ(s->qualityText->text, "MEDIUM");
  EXPECT_FALSE(Graphics::ShadowsOn());
  EXPECT_EQ(s->shadowText->text, "OFF");
  EXPECT_EQ(VehicleController::MobileMode(), MobileControlMode::kTouchButtons);
  EXPECT_EQ(s->buttonControls->color, kRed);
  EXPECT_EQ(s->tiltControl->color, kWhite);
  EXPECT_EQ(s->steeringControl->color, kWhite);
  EXPECT_FALSE(s->FlipButtonHover->active_self());
  // An unmirrored scale is the right-hand layout; the left hand flips x to -1.
  EXPECT_EQ(s->tiltControl->transform().local_scale, Vec3(1.0f));
  // The counter uses the stored numbering of the modes, where 2 is the touch buttons.
  EXPECT_EQ(s->controlsCount, 2);
  EXPECT_EQ(s->leftRightControlsCount, 0);
  // Only the first-run volumes are written; the rest waits for a save.
  for (const char* key : {"Quality", "Shadow", "Controls", "ControlLeftRight", "Senstivity"}) {
    EXPECT_FALSE(store.HasKey(key)) << key;
  }
}

// One tap on a quality arrow from a stored level; the expected level is checked against the
// screen's counter as well as the renderer.
struct ArrowCase {
  int stored;
  const char* arrow;  // the button tapped
  int level;          // the renderer's level afterwards
  const char* label;
  // googletest finds this operator by argument lookup and prints a failing case as "0 Left"
  // instead of its raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const ArrowCase& c) {
    return os << c.stored << " " << c.arrow;
  }
};

// The fixture is already a googletest test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class QualityArrows : public MenuSettings, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(QualityArrows, StepOneLevelAndStopAtBothEnds) {
  const ArrowCase& c = GetParam();
  store.SetInt("Quality", c.stored);
  settingScript* s = OpenPanel();
  // A level set behind the screen's back shows whether the arrow asked the renderer at all.
  Graphics::SetQualityLevel(c.stored == 1 ? 0 : 1);
  // With 0 stored, the renderer is moved to 1 and a Left tap must leave it at 1, since the screen
  // is already at its end. With 1 stored, it is moved to 0 and a Right tap must bring it to 2.
  const int untouched = Graphics::QualityLevel();
  Tap(Panel(std::string("Quality/") + c.arrow));
  EXPECT_EQ(TextAt(Panel("Quality/Value")), c.label);
  EXPECT_EQ(s->qualityCount, c.level);
  EXPECT_EQ(Graphics::QualityLevel(), c.level == c.stored ? untouched : c.level);
  EXPECT_EQ(store.GetInt("Quality"), c.stored) << "nothing is stored before a save";
}

// The first two cases press against an end; the other four take a real step, down and up.
INSTANTIATE_TEST_SUITE_P(Settings, QualityArrows,
                         ::testing::Values(ArrowCase{0, "Left", 0, "LOW"}, ArrowCase{2, "Right", 2, "HIGH"},
                                           ArrowCase{1, "Left", 0, "LOW"}, ArrowCase{1, "Right", 2, "HIGH"},
                                           ArrowCase{0, "Right", 1, "MEDIUM"}, ArrowCase{2, "Left", 1, "MEDIUM"}));

TEST_F(MenuSettings, EveryChoiceActsAtOnceAndOnlySaveStoresIt) {
  settingScript* s = OpenPanel();
  // Opening the menu on an empty store writes the first-run volumes; clearing the log here leaves
  // only writes caused by the choices below.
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
  // The response is the slider value plus a half: 0.9 gives 1.4.
  EXPECT_FLOAT_EQ(VehicleController::SteeringResponse(), 1.4f);
  EXPECT_TRUE(Graphics::ShadowsOn());
  EXPECT_EQ(TextAt(Panel("Shadows/Value")), "ON");
  EXPECT_EQ(Graphics::QualityLevel(), 2);
  EXPECT_EQ(VehicleController::MobileMode(), MobileControlMode::kSteeringWheel);
  EXPECT_EQ(s->steeringControl->color, kRed);
  EXPECT_EQ(s->buttonControls->color, kWhite);
  EXPECT_TRUE(s->FlipButtonHover->active_self());
  // The left-hand layout mirrors the preview by a negative x scale rather than by swapping
  // objects.
  EXPECT_EQ(s->buttonControls->transform().local_scale, Vec3(-1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(store.writes.empty()) << "a menu's settings screen stores nothing before a save, not even the hand";

  Tap(Panel("Save"));
  EXPECT_FLOAT_EQ(store.GetFloat("Sound"), -6.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("Music"), -40.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("Senstivity"), 0.9f);
  EXPECT_EQ(store.GetInt("Shadow"), 1);
  EXPECT_EQ(store.GetInt("Quality"), 2);
  // The wheel is stored as 1, the same number that ModeForControls turns back into the steering
  // wheel.
  EXPECT_EQ(store.GetInt("Controls"), 1);
  EXPECT_EQ(store.GetInt("ControlLeftRight"), 1);
  EXPECT_FALSE(Shown("Canvas/SettingsPanel"));
}

// The driving help: a new player starts with the steering and braking help on and driving on by
// itself off; each switch acts at once and reaches the store with the others on SAVE.
TEST_F(MenuSettings, TheDrivingHelpSwitchesActAtOnceAndAreStoredOnSave) {
  OpenPanel();
  // The first flag is driving on by itself, the only one of the three that starts off.
  EXPECT_EQ(VehicleController::Assists(), (DrivingAssists{false, true, true}));
  Tap(Panel("Driving"));
  ASSERT_TRUE(Shown("Canvas/SettingsPanel/DrivingHelp"));
  const std::string help = "Canvas/SettingsPanel/DrivingHelp/Dialog/";
  EXPECT_EQ(TextAt(help + "Accelerate/Value"), "OFF");
  EXPECT_EQ(TextAt(help + "Steering/Value"), "ON");
  EXPECT_EQ(TextAt(help + "WorldEdge/Value"), "RESPAWN");
  store.writes.clear();
  // Each toggle is tapped once, so every value must end up opposite to its start. The world edge
  // is not among the assists, so before the save it is followed through its label alone.
  for (const char* toggle : {"Accelerate", "Steering", "Braking", "WorldEdge"}) Tap(help + toggle);
  EXPECT_EQ(VehicleController::Assists(), (DrivingAssists{true, false, false}));
  EXPECT_EQ(TextAt(help + "Accelerate/Value"), "ON");
  EXPECT_EQ(TextAt(help + "Braking/Value"), "OFF");
  EXPECT_EQ(TextAt(help + "WorldEdge/Value"), "BARRIERS");
  EXPECT_TRUE(store.writes.empty());
  Tap(help + "Done");
  EXPECT_FALSE(Shown("Canvas/SettingsPanel/DrivingHelp"));
  Tap(Panel("Save"));
  EXPECT_EQ(store.GetInt("AssistAccelerate"), 1);
  EXPECT_EQ(store.GetInt("AssistSteering"), 0);
  EXPECT_EQ(store.GetInt("AssistBraking"), 0);
  // The stored 1 stands for BARRIERS and 0 for RESPAWN.
  EXPECT_EQ(store.GetInt("WorldEdge"), 1);
}

TEST_F(MenuSettings, StoredValuesOutsideTheirRangesChangeOnlyWhatTheRulesSay) {
  store.SetFloat("Sound", -20.0f);
  store.SetInt("Quality", 7);
  store.SetInt("Shadow", 5);
  store.SetInt("Controls", 9);
  // Shadows on and the joystick are not what a fresh menu sets, so they survive below only if the
  // out-of-range 5 and 9 are ignored rather than replaced by defaults.
  Graphics::SetShadows(ShadowMode::kOn);
  VehicleController::SetMobileMode(MobileControlMode::kJoystick);
  settingScript* s = Open("Menu");
  EXPECT_EQ(Graphics::QualityLevel(), 2) << "the renderer still gets the level (and clamps it)";
  // The stored 7 does not reach the screen's own counter: it stays at 1 with the label MEDIUM
  // while the renderer runs at level 2.
  EXPECT_EQ(s->qualityText->text, "MEDIUM");
  EXPECT_EQ(s->qualityCount, 1);
  EXPECT_TRUE(Graphics::ShadowsOn());
  EXPECT_EQ(VehicleController::MobileMode(), MobileControlMode::kJoystick);
  EXPECT_EQ(s->buttonControls->color, kWhite);  // as laid out: no mode shown
}

class PauseSettings : public SettingsSceneTest {
 protected:
  // The base set-up runs first; the level is then stored before any test loads the mission.
  void SetUp() override {
    SettingsSceneTest::SetUp();
    store.SetInt("CurrentLevel", 2);
  }
  // The mission loaded and its first frame; `controls` are the mission's on-screen controls.
  settingScript* StartMission() {
    Load("Game Play");
    Frames(1);
    settingScript* s = settingScript::instance;
    EXPECT_NE(s, nullptr);
    controls = Find("Canvas/Controls")->GetComponent<MobileVehicleControls>();
    EXPECT_NE(controls, nullptr);
    // The settings script must hold the very controls object found in the scene, as the hand tests
    // rely on it to rebind the pedals.
    EXPECT_EQ(s->vehicleMobileButtons, controls);
    return s;
  }
  // Each hand's group has its own Gas object, so comparing this pointer with the bound pedal tells
  // which hand is in use.
  GameObject* Gas(const char* group) { return Find(std::string("Canvas/Controls/") + group + "/Gas"); }
  void OpenSettingsTab() {
    UIManager::instance->PauseBtnFun();
    // The pause menu gets a frame to come up before its tab is tapped.
    Frames(1);
    Tap("Canvas/PauseMenu/Dialog/Tabs/SettingsTab");
  }
  std::string Panel(const std::string& rest) { return std::string(kPausePanel) + "/" + rest; }

  // Stays null until StartMission has found the controls, so tests must call that first.
  MobileVehicleControls* controls = nullptr;
};

TEST_F(PauseSettings, MusicPlaysFifteenDbBelowTheSliderAndTheSliderValueIsWhatIsSaved) {
  store.SetFloat("Sound", -20.0f);
  store.SetFloat("Music", -20.0f);
  StartMission();
  // In a mission the mixer gets the stored level less 15 dB: -20 becomes -35, and the slider's -10
  // below becomes -25.
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -35.0f);
  OpenSettingsTab();
  ui::Slider* music = SliderAt(Panel("MusicSlider"));
  ASSERT_TRUE(ui::IsVisible(music->game_object()));
  music->SetValue(-10.0f);  // where a drag lets go
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -25.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("Music"), -20.0f);
  UIManager::instance->Resume();
  EXPECT_FLOAT_EQ(store.GetFloat("Music"), -10.0f);
  // Still -25 after the save: the offset is neither lost (-10) nor taken off twice (-40). The
  // store keeps the slider's own -10, so saving repeatedly does not make the music quieter.
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -25.0f);
  EXPECT_FLOAT_EQ(music->Value(), -10.0f);
}

TEST_F(PauseSettings, TheHandLayoutIsWrittenAtOnceAndSwitchesTheControlGroups) {
  settingScript* s = StartMission();
  EXPECT_EQ(controls->gasPedal, Gas("RightHand"));
  EXPECT_TRUE(Shown("Canvas/Controls/RightHand"));
  OpenSettingsTab();
  store.writes.clear();
  Tap(Panel("Hand/LeftHand"));
  EXPECT_EQ(store.GetInt("ControlLeftRight"), 1) << "written before any save";
  // Comparing the whole list shows that the tap writes the hand and no other setting along with
  // it.
  EXPECT_EQ(store.KeysWritten(), std::vector<std::string>{"ControlLeftRight"});
  EXPECT_FALSE(Find("Canvas/Controls/RightHand")->active_self());
  EXPECT_TRUE(Find("Canvas/Controls/LeftHand")->active_self());
  EXPECT_TRUE(s->FlipButtonHover->active_self());
  EXPECT_EQ(controls->gasPedal, Gas("LeftHand")) << "the controls were bound again after the write";
  Tap(Panel("Hand/RightHand"));
  EXPECT_EQ(store.GetInt("ControlLeftRight"), 0);
  EXPECT_TRUE(Find("Canvas/Controls/RightHand")->active_self());
  // Switching back must rebind the pedal too, not just show the right-hand group again.
  EXPECT_EQ(controls->gasPedal, Gas("RightHand"));
}

TEST_F(PauseSettings, AControlModeChosenInThePauseMenuActsOnTheControlsAndIsStoredOnResume) {
  settingScript* s = StartMission();
  OpenSettingsTab();
  Tap(Panel("Tilt"));
  EXPECT_EQ(VehicleController::MobileMode(), MobileControlMode::kGyroscope);
  EXPECT_EQ(s->tiltControl->color, kRed);
  EXPECT_FALSE(store.HasKey("Controls"));
  // The Resume button sits on the game page, so the tabs must be switched back before it can be
  // tapped.
  Tap("Canvas/PauseMenu/Dialog/Tabs/GameTab");
  Tap("Canvas/PauseMenu/Dialog/General/Resume");
  Frames(1);
  EXPECT_FALSE(controls->rightButton->active_self()) << "tilting needs no steer buttons";
  // Tilt is mode 0, so a stored 0 is a real choice here; the key was absent before the resume.
  EXPECT_EQ(store.GetInt("Controls"), 0);
  // Resuming saves exactly once, even though the tabs were switched on the way.
  EXPECT_EQ(s->saves, 1);
}

TEST_F(PauseSettings, TheWorldEdgeChosenInThePauseMenuChangesTheRunningMission) {
  // Stored before the mission starts, so the run begins with barriers and one tap has something to
  // turn off.
  store.SetInt("WorldEdge", 1);
  StartMission();
  ASSERT_NE(GamePlayManager::instance, nullptr);
  EXPECT_TRUE(GamePlayManager::instance->EdgeBarriers());
  OpenSettingsTab();
  Tap(Panel("Driving"));
  Tap("Canvas/PauseMenu/DrivingHelp/Dialog/WorldEdge");
  EXPECT_FALSE(GamePlayManager::instance->EdgeBarriers());
  EXPECT_EQ(TextAt("Canvas/PauseMenu/DrivingHelp/Dialog/WorldEdge/Value"), "RESPAWN");
  EXPECT_EQ(store.GetInt("WorldEdge"), 1) << "stored on resume, with the rest";
}

TEST_F(PauseSettings, AStoredHandOutsideZeroAndOneLeavesGroupsAndBindingAlone) {
  store.SetInt("ControlLeftRight", 2);
  // A level other than the default of 1 shows that the quality was really applied although the
  // hand setting is unusable.
  store.SetInt("Quality", 2);
  settingScript* s = StartMission();
  EXPECT_EQ(controls->gasPedal, nullptr) << "the controls' own binding binds nothing";
  EXPECT_TRUE(Find("Canvas/Controls/RightHand")->active_self());  // as laid out
  EXPECT_FALSE(Find("Canvas/Controls/LeftHand")->active_self());
  EXPECT_FALSE(s->FlipButtonHover->active_self());
  // The counter keeps the raw 2 instead of being pulled back to a valid hand.
  EXPECT_EQ(s->leftRightControlsCount, 2);
  EXPECT_EQ(Graphics::QualityLevel(), 2) << "everything before the hand is still applied";
}

TEST_F(PauseSettings, TheTabsSwapPagesAndMarkTheActiveCaptionGreen) {
  StartMission();
  UIManager::instance->PauseBtnFun();
  Frames(1);
  // Reads the colour of the text under a tab, so the same check serves both tabs before and after
  // the swap.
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
  // Called while the settings page is open: saving from there also ends the pause and returns time
  // to full speed.
  settingGamePlay::instance->SaveSettings_GamePlay();
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);
}

TEST(SteeringResponse, TheSensitivitySliderScalesSteeringHalfToOneAndAHalf) {
  EXPECT_FLOAT_EQ(settingScript::SteeringResponseFor(0.0f), 0.5f);
  EXPECT_FLOAT_EQ(settingScript::SteeringResponseFor(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(settingScript::SteeringResponseFor(1.0f), 1.5f);
  // Values past the slider's range are held to its end, so 7 gives the same 1.5 as 1.
  EXPECT_FLOAT_EQ(settingScript::SteeringResponseFor(7.0f), 1.5f);
  // A value that is not a number falls back to the neutral response instead of spreading into the
  // steering.
  EXPECT_FLOAT_EQ(settingScript::SteeringResponseFor(std::nanf("")), 1.0f);
  EXPECT_EQ(settingScript::ModeForControls(0), MobileControlMode::kGyroscope);
  EXPECT_EQ(settingScript::ModeForControls(1), MobileControlMode::kSteeringWheel);
  EXPECT_EQ(settingScript::ModeForControls(2), MobileControlMode::kTouchButtons);
  // An unknown number yields no mode, which lets a caller leave the current one alone, as with the
  // stored 9 in the menu test above.
  EXPECT_EQ(settingScript::ModeForControls(3), std::nullopt);
}

}  // namespace
}  // namespace testing
}  // namespace md
