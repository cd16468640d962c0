// The loading screen as the player meets it: the shipped title screen and its loading overlay,
// with the scene it leads to built by a stand-in whose build takes a chosen number of frames.

#include "core/LoadingManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/headless_device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/ui_focus.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/platform/runtime_fixture.h"

namespace md::testing {
namespace {

// The shipped scenes, except that chosen scenes come from stand-ins built in `steps` frames.
class ContentWithStandIns final : public SceneSource {
 public:
  ContentWithStandIns() : layouts_(MD_CONTENT_DIR) {}

  void StandIn(const std::string& name, int steps) {
    stand_ins_.Add(
        name,
        [name] {
          std::vector<std::unique_ptr<GameObject>> roots;
          roots.push_back(std::make_unique<GameObject>(name + " stand-in"));
          return roots;
        },
        steps);
  }
  std::vector<std::string> SceneNames() const override { return layouts_.SceneNames(); }
  std::unique_ptr<SceneBuild> Begin(std::string_view name) override {
    if (auto build = stand_ins_.Begin(name)) return build;
    return layouts_.Begin(name);
  }

 private:
  LayoutSceneSource layouts_;
  LambdaSceneSource stand_ins_;
};

class LoadingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Bind(rt, &prefs);
    Device::Bind(rt, &device);
    rt.SetSceneSource(&source);
  }
  void TearDown() override {
    Prefs::Bind(rt, nullptr);
    Device::Bind(rt, nullptr);
  }

  // The title screen, with "Vehicle Selection" built in `steps` frames.
  void OpenTitleScreen(int steps) {
    source.StandIn("Vehicle Selection", steps);
    ASSERT_TRUE(rt.LoadSceneNow("Menu"));
    rt.Frame(kStep);
    overlay = rt.Find("Loading");
    ASSERT_NE(overlay, nullptr);
  }
  void TapPlay() {
    const ui::TapResult tap = ui::Tap(rt, "Canvas/Play");
    ASSERT_TRUE(tap.ok) << tap.message;
    manager = overlay->GetComponent<LoadingManager>();
  }

  std::string Percent() const { return manager->loadingText->text; }
  bool Ready() const {
    return manager->LoadButton->interactable &&
           manager->LoadButton->game_object().Child(0)->active_self() && !manager->lod->active_self();
  }
  std::vector<bool> Marks() const {
    std::vector<bool> shown;
    for (ui::Image* mark : manager->loadingImages) shown.push_back(mark->game_object().active_self());
    return shown;
  }

  MemoryPrefStore prefs;
  HeadlessDevice device;
  ContentWithStandIns source;
  Runtime rt;
  GameObject* overlay = nullptr;
  LoadingManager* manager = nullptr;
};

TEST_F(LoadingScreenTest, PlayShowsTheOverlayWhoseManagerIsRegisteredAndNotReady) {
  OpenTitleScreen(10);
  EXPECT_FALSE(overlay->active_self());
  EXPECT_EQ(LoadingManager::instance, nullptr);  // a hidden overlay's manager is not created yet
  TapPlay();
  EXPECT_TRUE(overlay->ActiveInHierarchy());
  EXPECT_EQ(LoadingManager::instance, manager);
  ASSERT_NE(manager->operation, nullptr);
  EXPECT_EQ(manager->operation->scene(), "Vehicle Selection");
  EXPECT_FALSE(manager->operation->allow_scene_activation);
  EXPECT_EQ(Percent(), "0 %");
  EXPECT_FALSE(Ready());
  EXPECT_TRUE(manager->lod->active_self());
  // The overlay covers the title screen.
  EXPECT_FALSE(ui::Tap(rt, "Canvas/Play").ok);
}

TEST_F(LoadingScreenTest, BarAndPercentFollowTheLoadAndTheButtonWaitsForNinetyPercent) {
  OpenTitleScreen(10);  // progress 0.09 a frame: the ninth frame stands at 0.81
  TapPlay();
  for (int frame = 1; frame <= 10; ++frame) {
    rt.Frame(kStep);
    const float raw = manager->operation->Progress();
    const float p = std::min(raw / 0.9f, 1.0f);
    EXPECT_FLOAT_EQ(manager->loadingBar->Value(), p) << "frame " << frame;
    EXPECT_EQ(Percent(), std::to_string(std::lround(p * 100)) + " %") << "frame " << frame;
    EXPECT_EQ(Ready(), raw >= 0.9f) << "frame " << frame;
    if (raw < 0.9f) {
      const ui::TapResult early = ui::Tap(rt, "Loading/LoadButton");
      EXPECT_FALSE(early.ok) << "frame " << frame;
    }
  }
  EXPECT_EQ(Percent(), "100 %");
  // Ready and held: the scene waits for the player however long it takes.
  RunSeconds(rt, 5.0);
  EXPECT_EQ(rt.ActiveSceneName(), "Menu");
  ASSERT_TRUE(ui::Tap(rt, "Loading/LoadButton").ok);
  rt.Frame(kStep);
  EXPECT_EQ(rt.ActiveSceneName(), "Vehicle Selection");
  EXPECT_EQ(LoadingManager::instance, nullptr);
}

TEST_F(LoadingScreenTest, ProgressJumpingToNinetyShowsAFullBarAndTheButtonInTheSameFrame) {
  OpenTitleScreen(1);
  TapPlay();
  rt.Frame(kStep);
  EXPECT_FLOAT_EQ(manager->operation->Progress(), 0.9f);
  EXPECT_FLOAT_EQ(manager->loadingBar->Value(), 1.0f);
  EXPECT_EQ(Percent(), "100 %");
  EXPECT_TRUE(Ready());
  EXPECT_TRUE(ui::Tap(rt, "Loading/LoadButton").ok);
}

// Four marks: restarts at 0.02 s and every 2 s after the manager's first frame, mark k shown
// 0.5 (k + 1) s after a restart. The fourth mark falls on the next restart, which wins, so each
// cycle starts again from a blank row. The row keeps to that schedule at any frame rate.
class LoadingMarks : public LoadingScreenTest, public ::testing::WithParamInterface<double> {};

TEST_P(LoadingMarks, KeepTheirSchedule) {
  const double dt = GetParam();
  constexpr double kEps = 1e-6;
  OpenTitleScreen(100000);
  TapPlay();
  rt.Frame(dt);  // the manager's first frame
  const double first = rt.time().time + 0.02;
  while (rt.time().time < first + 8.5) {
    rt.Frame(dt);
    const double now = rt.time().time;
    std::vector<bool> want(4, false);
    if (now + kEps >= first) {
      const double since = std::fmod(now - first + kEps, 2.0);
      for (int k = 0; k < 3; ++k) want[k] = since >= 0.5 * (k + 1);
    }
    ASSERT_EQ(Marks(), want) << "at " << now - first + 0.02 << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, LoadingMarks,
                         ::testing::Values(1.0 / 30, 1.0 / 60, 1.0 / 144, 0.07));

// A player who left by keyboard (confirm on PLAY) goes on with the same key: once ready, the
// focus is on CONTINUE, and not before.
TEST_F(LoadingScreenTest, OnceReadyConfirmPressesContinue) {
  OpenTitleScreen(10);
  UiFocus::Move(rt, FocusMove::kNext);
  TapPlay();
  RunFrames(rt, 5);
  EXPECT_FALSE(UiFocus::Confirm(rt));
  EXPECT_EQ(rt.ActiveSceneName(), "Menu");
  RunFrames(rt, 5);
  ASSERT_TRUE(Ready());
  EXPECT_EQ(UiFocus::Focused(rt), &manager->LoadButton->game_object());
  ASSERT_TRUE(UiFocus::Confirm(rt));
  rt.Frame(kStep);
  EXPECT_EQ(rt.ActiveSceneName(), "Vehicle Selection");
}

TEST_F(LoadingScreenTest, UnderAPausedClockTheBarMovesEveryFrame) {
  OpenTitleScreen(20);
  rt.time().time_scale = 0.001;  // leaving from a mission's pause menu
  TapPlay();
  float last = manager->loadingBar->Value();
  for (int frame = 1; frame <= 20; ++frame) {
    rt.Frame(kStep);
    EXPECT_GT(manager->loadingBar->Value(), last) << "frame " << frame;
    last = manager->loadingBar->Value();
  }
  EXPECT_EQ(Percent(), "100 %");
  EXPECT_TRUE(Ready());
  EXPECT_EQ(Marks(), std::vector<bool>(4, true));  // done before the first restart came
  RunSeconds(rt, 521.0);  // past the first restart and its first mark in game time
  EXPECT_EQ(Marks(), std::vector<bool>(4, true));
}

TEST_F(LoadingScreenTest, UnderAPausedClockTheMarksCrawlWhileItLoads) {
  OpenTitleScreen(100000);
  rt.time().time_scale = 0.001;
  TapPlay();
  RunSeconds(rt, 10.0);  // 0.01 s of game time: the first restart has not even come
  EXPECT_EQ(Marks(), std::vector<bool>(4, false));
  RunSeconds(rt, 11.0);   // past 0.02 s
  RunSeconds(rt, 500.0);  // 0.5 s more of game time: the first mark
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false, false}));
  EXPECT_FALSE(Ready());
}

// Once the scene can be entered the row stops where the player can see it is done: all marks
// shown, however long the screen then waits for CONTINUE; the title says so too.
TEST_F(LoadingScreenTest, OnceReadyTheMarksStopAndStandFull) {
  OpenTitleScreen(80);  // ready in the 80th frame, 1.33 s in: two marks of the first cycle shown
  TapPlay();
  RunFrames(rt, 76);
  ASSERT_FALSE(Ready());
  EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(manager->loadingTitle->text, "LOADING");
  RunFrames(rt, 4);
  ASSERT_TRUE(Ready());
  EXPECT_EQ(manager->loadingTitle->text, LoadingManager::kReadyTitle);
  for (int second = 1; second <= 6; ++second) {  // across three restarts and the reveals under way
    RunSeconds(rt, 1.0);
    EXPECT_EQ(Marks(), std::vector<bool>(4, true)) << second << " s after ready";
  }
  ASSERT_TRUE(ui::Tap(rt, "Loading/LoadButton").ok);
  rt.Frame(kStep);
  EXPECT_EQ(rt.ActiveSceneName(), "Vehicle Selection");
}

TEST_F(LoadingScreenTest, AFailedLoadSaysSoAndGivesTheScreenBack) {
  OpenTitleScreen(1);
  TapPlay();
  Log::ClearJournal();
  manager->LoadLevel("No Such Scene");
  RunFrames(rt, 2);
  EXPECT_FALSE(overlay->active_self());
  EXPECT_FALSE(manager->LoadButton->interactable);
  EXPECT_EQ(ui::Toast::Current(), LoadingManager::kFailedToast);
  bool logged = false;
  for (const auto& rec : Log::Journal()) {
    logged |= rec.level == LogLevel::kError &&
              rec.text.find("No Such Scene") != std::string::npos &&
              rec.text.find("LoadingManager") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  // The repeating marks call goes on while hidden, quietly.
  Log::ClearJournal();
  RunSeconds(rt, 4.5);
  for (const auto& rec : Log::Journal()) EXPECT_LT(rec.level, LogLevel::kWarning) << rec.text;
  // The player can try again.
  TapPlay();
  rt.Frame(kStep);
  EXPECT_TRUE(Ready());
  ASSERT_TRUE(ui::Tap(rt, "Loading/LoadButton").ok);
  rt.Frame(kStep);
  EXPECT_EQ(rt.ActiveSceneName(), "Vehicle Selection");
}

TEST_F(LoadingScreenTest, ASupersededLoadNoLongerDrivesTheScreen) {
  OpenTitleScreen(6);
  source.StandIn("Level Selection", 1);
  TapPlay();
  manager->LoadLevel("Level Selection");
  manager->LoadLevel("Vehicle Selection");  // the last call is the one the button enters
  rt.Frame(kStep);
  EXPECT_FALSE(Ready());  // the quick first load is ready but no longer shown
  RunFrames(rt, 6);
  EXPECT_TRUE(Ready());
  ASSERT_TRUE(ui::Tap(rt, "Loading/LoadButton").ok);
  rt.Frame(kStep);
  EXPECT_EQ(rt.ActiveSceneName(), "Vehicle Selection");
}

}  // namespace
}  // namespace md::testing
