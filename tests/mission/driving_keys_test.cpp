// The player's side of a mission once the vehicle is handed over: the keys steer and do not walk
// the focus over the HUD, the back key pauses and resumes, the speedometer reads the speed, and
// leaving the world puts the vehicle back on the road.

#include "mission/hud/UIManager.h"
#include "mission/setup/levelscript.h"
#include "mission/setup/GamePlayManager.h"
#include "platform/ads/ad_network.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render/ui_focus.h"
#include "platform/ui/graphic.h"
#include "platform/ui/toast.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

using testing::DrivingGame;

bool HandedOver() { return levelscript::instance && levelscript::instance->stationend; }

TEST(DrivingKeys, WhileDrivingTheKeysSteerAndBackPausesAndResumes) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  // Before the hand-over (the opening) the focus still moves: SKIP can be reached by keys.
  g.Seconds(1.0);
  UiFocus::Move(g.rt(), FocusMove::kNext);
  EXPECT_NE(UiFocus::Focused(g.rt()), nullptr);
  ASSERT_TRUE(g.RunUntil(HandedOver, 40));
  g.Frames(1);
  for (FocusMove m : {FocusMove::kDown, FocusMove::kRight, FocusMove::kNext}) UiFocus::Move(g.rt(), m);
  EXPECT_EQ(UiFocus::Focused(g.rt()), nullptr);
  EXPECT_FALSE(UiFocus::Confirm(g.rt()));  // Enter presses nothing
  EXPECT_FALSE(UiFocus::RingVisible(g.rt()));

  UIManager* hud = UIManager::instance;
  Input::PressBack();
  g.Frames(2);
  EXPECT_TRUE(hud->isPause);
  EXPECT_TRUE(g.Shown("Canvas/PauseMenu"));
  ads::AdPlatform::CloseShowingAd();  // the pause placement's ad
  g.Frames(1);
  // The pause menu gives the keys back to the focus.
  UiFocus::Move(g.rt(), FocusMove::kDown);
  EXPECT_NE(UiFocus::Focused(g.rt()), nullptr);
  Input::PressBack();
  g.Frames(2);
  EXPECT_FALSE(hud->isPause);
  EXPECT_FALSE(g.Shown("Canvas/PauseMenu"));
}

// The pause placement's ad covers the pause menu: the back key is the ad's while it shows. Before
// CLOSE is out it does nothing (the mission stays paused under the ad); then it closes the ad,
// and only the next press resumes.
TEST(DrivingKeys, TheBackKeyBelongsToTheAdOverThePauseMenu) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil(HandedOver, 40));
  g.Frames(1);
  UIManager* hud = UIManager::instance;
  Input::PressBack();
  g.Frames(2);
  ASSERT_TRUE(ads::AdPlatform::Showing());
  ASSERT_FALSE(ads::AdPlatform::Showing()->can_close);
  Input::PressBack();
  g.Frames(2);
  EXPECT_TRUE(ads::AdPlatform::Showing()) << "an ad that cannot be closed yet stays";
  EXPECT_TRUE(hud->isPause);
  EXPECT_TRUE(g.Shown("Canvas/PauseMenu"));
  ASSERT_TRUE(g.RunUntil([] { return ads::AdPlatform::Showing()->can_close; }, 10));
  Input::PressBack();
  g.Frames(2);
  EXPECT_FALSE(ads::AdPlatform::Showing());
  EXPECT_TRUE(hud->isPause) << "closing the ad is all that press did";
  EXPECT_TRUE(g.Shown("Canvas/PauseMenu"));
  Input::PressBack();
  g.Frames(2);
  EXPECT_FALSE(hud->isPause);
}

TEST(DrivingKeys, TheSpeedometerReadsTheVehiclesSpeed) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil(HandedOver, 40));
  auto* text = g.Find("Canvas/HUD/SpeedPanel/Text")->GetComponent<ui::Text>();
  g.Frames(2);
  EXPECT_EQ(text->text, "0 km/h");
  VehicleController::SetScriptedInput(DriveInput{1.0f, 0.0f, 0.0f, false});
  g.Seconds(3.0);
  const int shown = std::stoi(text->text);
  const float kmh = g.Player()->GetComponent<VehicleController>()->SpeedKmh();
  EXPECT_GT(shown, 15);
  EXPECT_NEAR(shown, kmh, 1.0f);
}

TEST(DrivingKeys, LeavingTheWorldPutsTheVehicleBackOnTheRoad) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil(HandedOver, 40));
  GameObject* player = g.Player();
  const Vec3 start = player->Position();
  // Past the first right turn and over the rim, with speed on.
  auto* body = player->GetComponent<Rigidbody>();
  body->MovePosition(start + Vec3(60.0f, 2.0f, 900.0f), player->Rotation());
  body->SetVelocity(Vec3(0.0f, 0.0f, 20.0f));
  ASSERT_TRUE(g.RunUntil([&] { return ui::Toast::Current() == GamePlayManager::kBackOnRoad; }, 3));
  g.Seconds(1.5);
  const Vec3 at = player->Position();
  RaycastHit ground;
  EXPECT_TRUE(Physics::Raycast(at + Vec3(0, 1, 0), Vec3(0, -1, 0), 5.0f, &ground, body));
  EXPECT_LT(glm::length(body->velocity()), 2.0f);
  EXPECT_GT(player->Up().y, 0.95f);
  // The clock and the hits were not touched; the player drives on.
  EXPECT_EQ(UIManager::instance->carhit, UIManager::kHitAllowance);
  EXPECT_FALSE(UIManager::instance->gameOver);
}

// With barriers chosen the rim is a wall: a vehicle driven at it stops there, still on the ground;
// switched off in the mission, the wall goes at once.
TEST(DrivingKeys, BarriersKeepTheVehicleOnTheGround) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil(HandedOver, 40));
  GamePlayManager* game = GamePlayManager::instance;
  ASSERT_FALSE(game->EdgeBarriers());  // a new player's edge returns the vehicle to the road
  game->SetEdgeBarriers(true);
  g.Frames(1);
  ASSERT_TRUE(game->EdgeBarriers());
  GameObject* player = g.Player();
  auto* body = player->GetComponent<Rigidbody>();
  // The ground of level 1 ends at z = 290: start 30 m short of it, heading for it at speed.
  body->MovePosition(Vec3(3.5f, 0.6f, 260.0f), player->Rotation());
  body->SetVelocity(Vec3(0.0f, 0.0f, 20.0f));
  VehicleController::SetScriptedInput(DriveInput{1.0f, 0.0f, 0.0f, false});
  g.Seconds(4.0);
  EXPECT_LT(player->Position().z, 290.0f);
  EXPECT_NE(ui::Toast::Current(), GamePlayManager::kBackOnRoad);
  RaycastHit ground;
  EXPECT_TRUE(Physics::Raycast(player->Position() + Vec3(0, 1, 0), Vec3(0, -1, 0), 5.0f, &ground, body));

  game->SetEdgeBarriers(false);
  g.Seconds(3.0);
  EXPECT_FALSE(game->EdgeBarriers());
  EXPECT_EQ(ui::Toast::Current(), GamePlayManager::kBackOnRoad);
}

}  // namespace
}  // namespace md
