// Mission set-up and the opening, on the shipped "Game Play" scene: the chosen level and vehicle,
// the hidden driving view during the cutscenes, the hand-over, skip, and the fire sequence.

#include "mission/setup/GamePlayManager.h"
#include "mission/hud/UIManager.h"
#include "mission/setup/cutscene.h"
#include "mission/setup/levelscript.h"
#include "platform/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/physics.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

using testing::DrivingGame;

bool Ended(levelscript* ls) { return ls && ls->stationend; }

// What of the HUD is drawn under `path` in each screen shape: its paths, none when it is clear.
std::string HudUnder(DrivingGame& g, const std::string& path) {
  std::string out;
  for (const auto& [w, h] : {std::pair{1280, 720}, {1560, 720}, {960, 720}}) {
    ui::Screen::SetSize(g.rt(), w, h);
    const auto over = ui::ScreenRect(*g.Find(path));
    if (!over) return "no rectangle for " + path;
    for (const ui::DrawItem& item : ui::BuildDrawList(g.rt())) {
      if (item.object->Path().rfind("Canvas/HUD/", 0) != 0 || item.color.a < 0.01f) continue;
      const ui::Rect both = item.rect.Intersect(*over);
      if (both.width > 1 && both.height > 1) out += " " + item.object->Path() + " at " + std::to_string(w);
    }
  }
  ui::Screen::SetSize(g.rt(), 1280, 720);
  return out;
}

TEST(GamePlayManagerTest, WakesTheChosenLevelAndPlacesTheChosenVehicleAtItsStart) {
  DrivingGame g(3, 2);
  ASSERT_TRUE(g.started());
  g.Frames(2);
  auto* gpm = GamePlayManager::instance;
  ASSERT_NE(gpm, nullptr);
  EXPECT_EQ(gpm->levelNum, 3);
  EXPECT_EQ(gpm->levelPrefab, g.Find("Levels/Level3"));
  EXPECT_EQ(g.rt().FindObjectsWithTag("Level").size(), 1u);
  for (int n : {1, 2, 4, 20}) EXPECT_FALSE(g.Shown("Levels/Level" + std::to_string(n))) << n;
  GameObject* player = g.Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(gpm->playerPrefab, player);
  EXPECT_TRUE(player->CompareTag("Player"));
  // Vehicle 2 plays the jeep model; it stands on the level's first child.
  EXPECT_EQ(player->GetComponent<VehicleController>()->drive, DriveWheels::kAll);
  const Vec3 start = g.Find("Levels/Level3/Start")->Position();
  EXPECT_LT(glm::length(Vec3(player->Position().x - start.x, 0, player->Position().z - start.z)), 0.05f);
}

TEST(GamePlayManagerTest, BadLevelAndVehicleNumbersPlayTheFirstInsteadOfCrashing) {
  DrivingGame g(99, -4);
  ASSERT_TRUE(g.started());
  EXPECT_TRUE(g.Shown("Levels/Level1"));
  ASSERT_NE(g.Player(), nullptr);
  g.Frames(2);  // the HUD has no time limit for level 99 and ends the mission; nothing crashes
}

TEST(GamePlayManagerTest, TheCutscenesOwnTheScreenUntilTheStationCutsceneHandsOver) {
  DrivingGame g(2, 7);
  ASSERT_TRUE(g.started());
  g.Frames(2);
  EXPECT_TRUE(g.Shown("Canvas/Controls"));  // for the first 0.1 s
  g.Seconds(0.2);
  EXPECT_FALSE(g.Shown("Canvas/Controls"));
  EXPECT_FALSE(g.Shown("VehicleCameraRig"));
  EXPECT_FALSE(g.Shown("Finish"));
  EXPECT_TRUE(UIManager::instance->isPause);
  auto* ls = levelscript::instance;
  ASSERT_NE(ls, nullptr);
  EXPECT_TRUE(g.Shown("Levels/Level2/FirstCutScene"));
  auto* siren = g.Find("Player/SirenLight")->GetComponent<AudioSource>();
  ASSERT_NE(siren, nullptr);
  EXPECT_FALSE(siren->IsPlaying());
  // The first cutscene's end is handled once; a fire level is no car level, so it vibrates.
  const int before = g.device().vibrations();
  ASSERT_TRUE(g.RunUntil([&] { return ls->firstend; }, 10));
  g.Seconds(1.0);
  EXPECT_EQ(g.device().vibrations(), before + 1);
  EXPECT_FALSE(ls->firstAnimator->enabled());
  EXPECT_FALSE(g.Shown("Levels/Level2/StationCutScene"));
  g.Seconds(1.1);  // +2 s: the overlay
  EXPECT_TRUE(g.Shown("Canvas/StationOverlay"));
  EXPECT_EQ(HudUnder(g, "Canvas/StationOverlay"), "") << "the get-ready line covers the HUD";
  EXPECT_FALSE(siren->IsPlaying());
  g.Seconds(1.0);  // +3 s: the station cutscene, and the siren with it
  EXPECT_TRUE(g.Shown("Levels/Level2/StationCutScene"));
  EXPECT_TRUE(siren->IsPlaying());
  EXPECT_FALSE(g.Shown("Levels/Level2/FirstCutScene/Rig/Camera"));
  EXPECT_FALSE(g.Shown("Canvas/Controls"));
  ASSERT_TRUE(g.RunUntil([&] { return Ended(ls); }, 10));
  EXPECT_TRUE(g.Shown("Canvas/Controls"));
  EXPECT_TRUE(g.Shown("VehicleCameraRig"));
  EXPECT_TRUE(g.Shown("Finish"));
  EXPECT_TRUE(g.Shown("Canvas/Minimap"));
  EXPECT_TRUE(g.Shown("Levels/Level2/Barriers"));
  EXPECT_FALSE(g.Shown("Canvas/StationOverlay"));
  EXPECT_FALSE(g.Shown("Levels/Level2/StationCutScene"));
  EXPECT_EQ(g.Find("TraficSpaw")->parent(), g.Find("VehicleCameraRig/CameraBody/TrafficAnchor"));
  EXPECT_TRUE(g.Player()->GetComponent<VehicleController>()->canControl);
  EXPECT_EQ(g.device().vibrations(), before + 1);
}

TEST(GamePlayManagerTest, ACarLevelDoesNotVibrateAtTheFirstCutscenesEnd) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  g.Frames(2);
  const int before = g.device().vibrations();
  ASSERT_TRUE(g.RunUntil([&] { return levelscript::instance && levelscript::instance->firstend; }, 10));
  g.Seconds(0.5);
  EXPECT_EQ(g.device().vibrations(), before);
}

TEST(GamePlayManagerTest, SkipShowsTheGameAndTheClockStartsAtTheHandOver) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  g.Seconds(1.0);
  auto* hud = UIManager::instance;
  ASSERT_TRUE(hud->isPause);
  EXPECT_FALSE(g.Shown("Canvas/HUD/FreeCoins1000"));
  g.rt().FindObjectOfType<cutscene>()->SkipButton();
  EXPECT_FALSE(hud->isPause);
  EXPECT_TRUE(g.Shown("Canvas/HUD/FreeCoins1000"));
  EXPECT_FALSE(g.Shown("Canvas/Opening"));
  // The vehicle is not the player's yet: skipping must not cost the seconds of the get-ready.
  const float clock = hud->mytime;
  g.Seconds(1.0);
  EXPECT_FLOAT_EQ(hud->mytime, clock);
  EXPECT_FALSE(g.Shown("Canvas/HUD/LightsButton"));  // the hatchback has no light set to switch
  EXPECT_FALSE(g.Find("Canvas/Opening/Description")->active_self());
  g.Seconds(3.2);  // 5 s after the start: the scheduled steps still come
  EXPECT_TRUE(g.Find("Canvas/Opening/Description")->active_self());
  ASSERT_TRUE(g.RunUntil([] { return Ended(levelscript::instance); }, 30));
  EXPECT_NEAR(hud->mytime, clock, 0.02f);  // the hand-over's own frame counts
  g.Seconds(1.0);
  EXPECT_NEAR(hud->mytime, clock - 1.0f, 0.05f);
  g.Seconds(10.0);  // the 15 s step has run once more, harmlessly
  EXPECT_FALSE(hud->isPause);
}

TEST(GamePlayManagerTest, TheFireSequenceCompletesTheMissionSevenSecondsAfterTheCrewArrives) {
  DrivingGame g(2, 7);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil([&] { return Ended(levelscript::instance); }, 30));
  g.Seconds(1.5);  // the opening's clock hold is over
  // Put the fire tender at the fire.
  auto* rb = g.Player()->GetComponent<Rigidbody>();
  rb->MovePosition(Vec3(0, 0.6f, 203), EulerDegrees(Vec3(0, 0, 0)));
  ASSERT_TRUE(g.RunUntil([&] { return g.Shown("Levels/Level2/Water"); }, 2));
  const double arrival = g.Now();
  auto* crew = g.Find("Player/Crew")->GetComponent<Animator>();
  g.Frames(2);
  EXPECT_EQ(crew->CurrentState(), "Spray");
  g.Seconds(2.9);
  EXPECT_TRUE(g.Shown("Levels/Level2/Fire1"));
  g.Seconds(0.2);
  EXPECT_FALSE(g.Shown("Levels/Level2/Fire1"));
  EXPECT_TRUE(g.Shown("Levels/Level2/Fire2"));
  g.Seconds(2.0);
  EXPECT_FALSE(g.Shown("Levels/Level2/Fire2"));
  EXPECT_EQ(crew->CurrentState(), "Empty");
  g.Seconds(1.0);
  EXPECT_FALSE(g.Shown("Levels/Level2/Water"));
  ASSERT_TRUE(g.RunUntil([&] { return g.rt().ActiveSceneName() == "Game Over"; }, 2));
  EXPECT_NEAR(g.Now() - arrival, 7.0, 0.1);
  EXPECT_EQ(g.prefs().GetString("GameOver", ""), "LevelCompleted");
}

}  // namespace
}  // namespace md
