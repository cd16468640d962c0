// The keys and display page of the settings (the menu's and the pause menu's): binding the
// driving keys and gamepad controls by pressing them, clashes, the reset, and the display choices
// acting on the window (through the window loop's hook) and kept at once. Also the frame times
// behind the performance overlay.

#include "platform/display.h"
#include "platform/render/perf_overlay.h"
#include "settings/DisplaySettings.h"
#include "settings/KeyBindingSettings.h"
#include "mission/hud/UIManager.h"
#include "tests/settings/settings_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace md::testing {
namespace {

constexpr const char* kPage = "Canvas/KeysDisplayPanel/Dialog/";

class KeysAndDisplay : public SettingsSceneTest {
 protected:
  // The menu with its settings and then the keys and display page open; `window` says whether
  // the run has a window the page may change.
  void OpenPage(bool window) {
    Open("Menu");
    DisplayControl& d = DisplayControl::Of(*rt);
    d.has_window = window;
    d.current = WindowSettings{};
    d.sizes = {{960, 540}, {1280, 720}, {1600, 900}};
    d.apply = [this](const WindowSettings& s) { applied.push_back(s); };
    d.rebind = [this](const KeyBindings& b) { rebound.push_back(b); };
    d.rebind_pad = [this](const PadBindings& b) { rebound_pad.push_back(b); };
    Tap("Canvas/Settings");
    Tap("Canvas/SettingsPanel/Dialog/KeysDisplay");
    ASSERT_TRUE(Shown("Canvas/KeysDisplayPanel"));
  }
  std::string Key(const std::string& row) { return TextAt(kPage + row + "/Key"); }
  std::string Pad(const std::string& row) { return TextAt(kPage + row + "Pad/Button"); }
  Color KeyColor(const std::string& row) { return Find(kPage + row + "/Key")->GetComponent<ui::Text>()->color; }
  std::string Status() { return TextAt(std::string(kPage) + "Status"); }
  std::string Value(const std::string& row) { return TextAt(kPage + row + "/Value"); }
  // A key pressed while the page waits, then the frame that reads it.
  void Press(const char* physical_name) {
    Input::CaptureKey(physical_name);
    Frames(1);
    Input::EndFrame();
  }

  // A gamepad press while the page waits, then the frame that reads it.
  void PressPad(const char* name) {
    Input::CapturePadButton(name);
    Frames(1);
    Input::EndFrame();
  }

  std::vector<WindowSettings> applied;
  std::vector<KeyBindings> rebound;
  std::vector<PadBindings> rebound_pad;
};

TEST_F(KeysAndDisplay, APressedKeyBindsTheActionAtOnceAndEscapeOrAMenuKeyDoNot) {
  OpenPage(true);
  EXPECT_EQ(Key("SteerLeft"), "A");
  EXPECT_EQ(Status(), KeyBindingSettings::kChooseHint);

  Tap(std::string(kPage) + "SteerLeft");
  EXPECT_TRUE(Input::KeyCapture());
  EXPECT_EQ(Key("SteerLeft"), KeyBindingSettings::kWaitLabel);
  EXPECT_EQ(Status(), KeyBindingSettings::kWaitHint);
  Frames(3);  // no key yet: it keeps waiting
  Press("Q");
  EXPECT_FALSE(Input::KeyCapture());
  EXPECT_EQ(Key("SteerLeft"), "Q");
  EXPECT_EQ(store.GetString("KeySteerLeft"), "Q");
  ASSERT_EQ(rebound.size(), 1u);
  EXPECT_EQ(rebound.back().Key(DriveAction::kSteerLeft), "Q");

  // Escape gives up the wait; Enter, which works the menus, is refused and the wait goes on.
  Tap(std::string(kPage) + "Brake");
  Press("Return");
  EXPECT_TRUE(Input::KeyCapture());
  EXPECT_EQ(Status(), KeyBindingSettings::kRefusedHint);
  Press("Escape");
  EXPECT_FALSE(Input::KeyCapture());
  EXPECT_EQ(Key("Brake"), "S");
  EXPECT_EQ(store.GetString("KeyBrake"), "S");
  EXPECT_EQ(rebound.size(), 1u);

  // Closing the page while it waits ends the capture, so the menus get their keys back.
  Tap(std::string(kPage) + "Handbrake");
  Tap(std::string(kPage) + "Close");
  EXPECT_FALSE(Input::KeyCapture());
  EXPECT_EQ(store.GetString("KeyHandbrake"), "Space");
}

TEST_F(KeysAndDisplay, AClashIsShownUntilResetBringsTheDefaultsBack) {
  store.SetString("KeyHandbrake", "Left Shift");  // a choice from an earlier run is what shows
  OpenPage(true);
  EXPECT_EQ(Key("Handbrake"), "Left Shift");
  Tap(std::string(kPage) + "Brake");
  Press("W");
  EXPECT_EQ(Status(), KeyBindingSettings::kClashHint);
  const Color white{1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_NE(KeyColor("Accelerate"), white);
  EXPECT_EQ(KeyColor("Brake"), KeyColor("Accelerate"));
  EXPECT_EQ(KeyColor("SteerLeft"), white);

  Tap(std::string(kPage) + "ResetKeys");
  for (const char* key : {"KeyAccelerate", "KeyBrake", "KeySteerLeft", "KeySteerRight", "KeyHandbrake"})
    EXPECT_FALSE(store.HasKey(key)) << key;
  EXPECT_EQ(Key("Brake"), "S");
  EXPECT_EQ(Key("Handbrake"), "Space");
  EXPECT_EQ(KeyColor("Brake"), white);
  EXPECT_EQ(Status(), KeyBindingSettings::kChooseHint);
  ASSERT_FALSE(rebound.empty());
  EXPECT_EQ(rebound.back().keys, KeyBindings{}.keys);
}

TEST_F(KeysAndDisplay, APressedGamepadControlBindsTheActionAndTheMenuButtonsAreRefused) {
  store.SetString("PadHandbrake", "Right shoulder");  // an earlier run's choice
  OpenPage(true);
  EXPECT_EQ(Pad("Accelerate"), "Right trigger");
  EXPECT_EQ(Pad("Handbrake"), "Right shoulder");

  Tap(std::string(kPage) + "AcceleratePad");
  EXPECT_TRUE(Input::KeyCapture());
  EXPECT_EQ(Pad("Accelerate"), KeyBindingSettings::kWaitLabel);
  EXPECT_EQ(Status(), KeyBindingSettings::kPadWaitHint);
  Press("Q");  // a key is no gamepad control: still waiting, and no key was bound
  PressPad("South");  // South confirms in the menus
  EXPECT_TRUE(Input::KeyCapture());
  EXPECT_EQ(Status(), KeyBindingSettings::kPadRefusedHint);
  EXPECT_EQ(Key("Accelerate"), "W");
  PressPad("Left shoulder");
  EXPECT_FALSE(Input::KeyCapture());
  EXPECT_EQ(Pad("Accelerate"), "Left shoulder");
  EXPECT_EQ(store.GetString("PadAccelerate"), "Left shoulder");
  ASSERT_EQ(rebound_pad.size(), 1u);
  EXPECT_EQ(rebound_pad.back().Button(DriveAction::kAccelerate), "Left shoulder");
  EXPECT_TRUE(rebound.empty());

  // The gamepad's East gives up a wait for a key as well as one for a control, so a player with
  // only a gamepad is never stuck.
  for (const char* row : {"Brake", "BrakePad"}) {
    Tap(std::string(kPage) + row);
    PressPad("East");
    EXPECT_FALSE(Input::KeyCapture()) << row;
  }
  EXPECT_EQ(Key("Brake"), "S");
  EXPECT_EQ(Pad("Brake"), "Left trigger");

  // Two actions on one control are shown; RESET brings keys and controls back.
  Tap(std::string(kPage) + "BrakePad");
  PressPad("Right shoulder");
  EXPECT_EQ(Status(), KeyBindingSettings::kPadClashHint);
  const Color white{1.0f, 1.0f, 1.0f, 1.0f};
  const Color handbrake = Find(std::string(kPage) + "HandbrakePad/Button")->GetComponent<ui::Text>()->color;
  EXPECT_NE(handbrake, white);
  Tap(std::string(kPage) + "ResetKeys");
  for (const char* key : {"PadAccelerate", "PadBrake", "PadSteerLeft", "PadSteerRight", "PadHandbrake"})
    EXPECT_FALSE(store.HasKey(key)) << key;
  EXPECT_EQ(Pad("Handbrake"), "West");
  EXPECT_EQ(Status(), KeyBindingSettings::kChooseHint);
  EXPECT_EQ(rebound_pad.back().buttons, PadBindings{}.buttons);
}

// A paused mission: the page opens over the pause menu, binds at once, closes back to the pause
// menu, and the mission resumes.
TEST_F(KeysAndDisplay, ThePauseMenuOpensThePageAndTheMissionResumesAfterIt) {
  store.SetInt("CurrentLevel", 2);
  Load("Game Play");
  Frames(1);
  DisplayControl::Of(*rt).rebind = [this](const KeyBindings& b) { rebound.push_back(b); };
  UIManager::instance->PauseBtnFun();
  Frames(1);
  EXPECT_TRUE(UIManager::instance->isPause);
  const double paused = Time::Scale();
  EXPECT_LT(paused, 0.1);
  Tap("Canvas/PauseMenu/Dialog/Tabs/SettingsTab");
  Tap("Canvas/PauseMenu/Dialog/SettingsPage/KeysDisplay");
  const std::string page = "Canvas/PauseMenu/KeysDisplay/Dialog/";
  ASSERT_TRUE(Shown("Canvas/PauseMenu/KeysDisplay"));
  Tap(page + "Accelerate");
  Press("I");
  EXPECT_EQ(TextAt(page + "Accelerate/Key"), "I");
  EXPECT_EQ(store.GetString("KeyAccelerate"), "I");
  ASSERT_EQ(rebound.size(), 1u) << "driving with the new key from the next frame";
  EXPECT_EQ(Time::Scale(), paused) << "still paused";

  Input::PressBack();  // the back key closes the page, not the pause menu
  Frames(1);
  Input::EndFrame();
  EXPECT_FALSE(Shown("Canvas/PauseMenu/KeysDisplay"));
  EXPECT_TRUE(Shown("Canvas/PauseMenu/Dialog/SettingsPage"));
  Tap("Canvas/PauseMenu/Dialog/Tabs/GameTab");
  Tap("Canvas/PauseMenu/Dialog/General/Resume");
  Frames(1);
  EXPECT_FALSE(Shown("Canvas/PauseMenu"));
  EXPECT_FALSE(UIManager::instance->isPause);
  EXPECT_EQ(Time::Scale(), 1.0);
}

TEST_F(KeysAndDisplay, DisplayChoicesReachTheWindowAndTheStoreAtOnceAndStopAtTheEnds) {
  OpenPage(true);
  EXPECT_EQ(Value("Size"), "1280 x 720");
  EXPECT_EQ(Value("Vsync"), "ON");
  EXPECT_EQ(Value("FrameCap"), "OFF");

  Tap(std::string(kPage) + "Size/Right");
  Tap(std::string(kPage) + "Size/Right");  // 1600 x 900 is the largest that fits
  EXPECT_EQ(Value("Size"), "1600 x 900");
  Tap(std::string(kPage) + "Fullscreen");
  Tap(std::string(kPage) + "Vsync");
  Tap(std::string(kPage) + "FrameCap/Left");  // already at none
  Tap(std::string(kPage) + "FrameCap/Right");
  Tap(std::string(kPage) + "FrameCap/Right");
  Tap(std::string(kPage) + "FrameCap/Right");
  EXPECT_EQ(Value("FrameCap"), "60");
  ASSERT_FALSE(applied.empty());
  const WindowSettings want{{1600, 900}, true, false, 60};
  EXPECT_EQ(applied.back(), want);
  EXPECT_EQ(DisplayControl::Of(*rt).current, want);
  EXPECT_EQ(store.GetInt("WindowWidth"), 1600);
  EXPECT_EQ(store.GetInt("WindowHeight"), 900);
  EXPECT_EQ(store.GetInt("Fullscreen"), 1);
  EXPECT_EQ(store.GetInt("VSync"), 0);
  EXPECT_EQ(store.GetInt("FrameCap"), 60);

  // A window dragged to a size between two offered ones steps to its neighbours.
  DisplayControl::Of(*rt).current.size = {1100, 650};
  Tap(std::string(kPage) + "Size/Left");
  EXPECT_EQ(Value("Size"), "960 x 540");
  DisplayControl::Of(*rt).current.size = {1100, 650};
  Tap(std::string(kPage) + "Size/Right");
  EXPECT_EQ(Value("Size"), "1280 x 720");

  EXPECT_EQ(Value("Overlay"), "OFF");
  Tap(std::string(kPage) + "Overlay");
  EXPECT_TRUE(PerfOverlay::Of(*rt).shown);
  EXPECT_EQ(store.GetInt("PerfOverlay"), 1);
  EXPECT_EQ(Value("Overlay"), "ON");
}

TEST_F(KeysAndDisplay, WithoutAWindowOnlyTheFrameCapAndTheOverlayTakeTaps) {
  OpenPage(false);
  for (const char* row : {"Size/Left", "Size/Right", "Fullscreen", "Vsync"})
    EXPECT_FALSE(ui::Tap(*rt, std::string(kPage) + row).ok) << row;
  Tap(std::string(kPage) + "FrameCap/Right");
  Tap(std::string(kPage) + "Overlay");
  EXPECT_EQ(store.GetInt("FrameCap"), 30);
  EXPECT_EQ(store.GetInt("PerfOverlay"), 1);
  EXPECT_EQ(store.GetInt("Fullscreen"), 0);
  EXPECT_FALSE(DisplayControl::Of(*rt).current.fullscreen);
}

TEST(WindowSizes, TheCommonSizesThatFitWithTheWindowsOwnAmongThem) {
  const struct {
    WindowSize screen, current;
    std::vector<WindowSize> offered;
  } cases[] = {
      {{1280, 720}, {1280, 720}, {{960, 540}, {1280, 720}}},
      {{1920, 1040}, {1000, 700}, {{960, 540}, {1000, 700}, {1280, 720}, {1600, 900}}},  // a panel takes 40
      {{1920, 1080}, {2000, 1200}, {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}}},  // too big: not offered
      {{800, 600}, {800, 600}, {{800, 600}}},  // smaller than every common size
  };
  for (const auto& c : cases) {
    const auto got = OfferedWindowSizes(c.screen, c.current);
    EXPECT_EQ(got, c.offered) << c.screen.width << "x" << c.screen.height;
  }
}

TEST(FrameTimes, TheRateCountsTheNewestHalfSecondAndTheRingKeepsTheLast120) {
  FrameTimes f;
  EXPECT_EQ(f.Rate(), 0.0);
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) f.Record(bad);
  EXPECT_EQ(f.Count(), 0u);
  for (int i = 0; i < 200; ++i) f.Record(0.1);  // slow frames first ...
  for (int i = 0; i < 30; ++i) f.Record(0.02);  // ... then 50 a second
  EXPECT_EQ(f.Count(), FrameTimes::kHistory);
  EXPECT_NEAR(f.Rate(), 50.0, 0.5);
  EXPECT_DOUBLE_EQ(f.Worst(), 0.1);
  EXPECT_DOUBLE_EQ(f.At(FrameTimes::kHistory - 1), 0.02);
  EXPECT_DOUBLE_EQ(f.At(0), 0.1);
  PerfOverlay o;
  o.frames = f;
  EXPECT_EQ(o.Caption(), "50 FPS  20.0 ms  max 100 ms");
}

}  // namespace
}  // namespace md::testing
