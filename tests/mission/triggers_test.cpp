// Mission triggers and hazards through real physics: a roll-over wrecks the vehicle, traffic
// contacts use up the hits, coins are picked up; and the small rules of stones, props and the
// torque switch.

#include "mission/traffic/TrafficSpawner.h"
#include "mission/hud/UIManager.h"
#include "mission/setup/levelscript.h"
#include "mission/triggers/randomprops.h"
#include "mission/triggers/stonefalltrigger.h"
#include "mission/triggers/vehicleanglecheck.h"
#include "platform/physics.h"
#include "settings/SoundManager.h"
#include "tests/mission/driving_fixture.h"
#include "tests/mission/driving_game_fixture.h"

#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <set>

namespace md {
namespace {

using testing::DrivingGame;

// Plays to the hand-over and past the opening's clock hold.
void ToTheDrive(DrivingGame& g) {
  // The instance is tested first because the condition may run before a level script exists.
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  g.Seconds(1.5);
}

TEST(TriggersTest, ARollOverWrecksTheVehicleAndFailsTheMissionFourSecondsLater) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ToTheDrive(g);
  GameObject* player = g.Player();
  ASSERT_NE(SoundManager::instance, nullptr);
  // The counter is compared with its value from before the wreck, so sounds played earlier do not
  // matter.
  const int fails = SoundManager::instance->fails_played;
  // Over on its roof, a little above the road.
  player->GetComponent<Rigidbody>()->MovePosition(player->Position() + Vec3(0, 2.5f, 0),
                                                  EulerDegrees(Vec3(0, 0, 180)));
  ASSERT_TRUE(g.RunUntil([&] { return !player->active_self(); }, 3));
  // Taken on the frame the vehicle is found switched off; the four seconds to the results are
  // counted from here.
  const double wrecked = g.Now();
  EXPECT_TRUE(g.Shown("Canvas/FailMessages/WreckMessage"));
  EXPECT_FALSE(g.Shown("Canvas/Controls"));
  EXPECT_NE(g.Find("RookieHatchWreck"), nullptr);
  EXPECT_EQ(SoundManager::instance->fails_played, fails + 1);
  ASSERT_TRUE(g.RunUntil([&] { return g.rt().ActiveSceneName() == "Game Over"; }, 6));
  EXPECT_NEAR(g.Now() - wrecked, 4.0, 0.1);
  // The two stored strings tell the endings apart: a wreck leaves the hits "NotOver", while
  // running out of hits stores "Over".
  EXPECT_EQ(g.prefs().GetString("GameOver"), "Crash");
  EXPECT_EQ(g.prefs().GetString("HitOver"), "NotOver");
}

TEST(TriggersTest, FiveTrafficContactsFailTheMissionWithTheHitsOver) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ToTheDrive(g);
  GameObject* player = g.Player();
  auto* spawner = g.rt().FindObjectOfType<TrafficSpawner>();
  ASSERT_TRUE(spawner && !spawner->carTemplates.empty());
  const Template* sedan = spawner->carTemplates[0];
  // A car without a lane that code moves into the parked vehicle and back out, five times.
  GameObject* car = g.rt().Instantiate(*sedan, player->Position() + player->Forward() * 12.0f,
                                       player->Rotation());
  // It rolls up to the vehicle's nose at walking pace, bumps it and backs off again.
  auto roll = [&](Vec3 from, Vec3 to, double seconds) {
    // Time is turned into frames at 60 per second, so 0.6 s is 36 steps; from 6.0 m to 4.1 m that
    // is about 5 cm a frame.
    const int n = static_cast<int>(seconds * 60);
    for (int i = 1; i <= n; ++i) {
      // The fifth hit ends the mission: the car goes with the scene.
      if (g.rt().ActiveSceneName() != "Game Play") return;
      // Counting from 1 makes the last step land exactly on the target. Without the cast, i / n
      // would be an integer division and the car would stay at its start until that step.
      car->SetPosition(from + (to - from) * (static_cast<float>(i) / n));
      g.Frames(1);
    }
  };
  VehicleController::SetScriptedInput(DriveInput{0, 0, 0, true});  // the handbrake holds it
  // The three points are worked out anew each round from where the vehicle now stands, in case a
  // bump has shifted it. The car goes from 6 m ahead to 4.1 m, then back to 8 m, so that every hit
  // is a separate contact.
  for (int hit = 1; hit <= 5; ++hit) {
    const Vec3 clear = player->Position() + player->Forward() * 6.0f;
    const Vec3 bump = player->Position() + player->Forward() * 4.1f;
    const Vec3 back = clear + player->Forward() * 2.0f;
    car->SetRotation(player->Rotation());
    roll(clear, bump, 0.6);
    // This has to come before the next use of player or car, since both pointers die with the
    // scene.
    if (g.rt().ActiveSceneName() != "Game Play") break;  // the vehicle and the car are gone
    roll(bump, back, 0.6);
    g.Seconds(0.6);  // the slow motion of a hit is over
    // The first hit must leave 4 and the fourth 1; the fifth is judged after the loop by the scene
    // and the stored result.
    if (hit < 5) {
      EXPECT_EQ(UIManager::instance->carhit, 5 - hit) << "hit " << hit;
      EXPECT_EQ(g.rt().ActiveSceneName(), "Game Play");
    }
  }
  EXPECT_EQ(g.rt().ActiveSceneName(), "Game Over");
  EXPECT_EQ(g.prefs().GetString("HitOver"), "Over");
}

TEST(TriggersTest, DrivingThroughACoinPlaysTheStarAndLeavesTheBalanceAlone) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  ToTheDrive(g);
  // A known balance above zero shows a coin that adds to it as well as one that resets it.
  g.prefs().SetInt("TotalEarning", 300);
  const size_t voices = Audio::Mixer().VoiceCount();
  GameObject* coin = g.Find("Levels/Level1/Coin0");
  ASSERT_NE(coin, nullptr);
  // The vehicle starts 3 m short of the coin and drives through it, so the pick-up comes from a
  // real contact.
  g.Player()->GetComponent<Rigidbody>()->MovePosition(coin->Position() + Vec3(0, -0.6f, -3.0f),
                                                      g.Player()->Rotation());
  VehicleController::SetScriptedInput(DriveInput{0.5f, 0, 0, false});
  // A picked-up coin is gone from the scene, so it is looked up by path each time; the coin
  // pointer must not be used after this.
  ASSERT_TRUE(g.RunUntil([&] { return g.Find("Levels/Level1/Coin0") == nullptr; }, 4));
  EXPECT_GT(Audio::Mixer().VoiceCount(), voices);  // the star sound is playing
  EXPECT_EQ(g.prefs().GetInt("TotalEarning", 0), 300);
}

TEST(TriggersTest, AThreeStoneListOnlyEverDropsTheFirstTwo) {
  std::set<int> seen;
  // The set keeps each index once, so 300 draws reduce to the indices that can occur; a single 2
  // would fail the comparison.
  for (int i = 0; i < 300; ++i) seen.insert(stonefalltrigger::PickIndex(3));
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
  // With one stone there is no last entry to leave out, and index 0 must still come back.
  EXPECT_EQ(stonefalltrigger::PickIndex(1), 0);
}

TEST(TriggersTest, AStoneTriggerDropsOneStoneAtItsPointAndHides) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(R"({"templates": {"Rock": {"components": [{"type": "SphereCollider"}]}},
    "objects": [
      {"name": "Drop", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "stonefalltrigger", "stonePrefab": ["Rock", "Rock"], "stoneInstPos": "Cliff"}]},
      {"name": "Cliff", "position": [4, 9, 2], "rotation": [0, 45, 0]},
      {"name": "Car", "tag": "Player"}]})"));
  // The car in this layout has no collider, so the contact is queued by hand instead of coming
  // from physics.
  s.rt().QueueContact(*s.Find("Drop"), *s.Find("Car"), true);
  s.Frames(3);
  // Only the Rock template has a sphere collider, so counting those counts the stones dropped.
  auto rocks = s.rt().FindObjectsOfType<SphereCollider>();
  ASSERT_EQ(rocks.size(), 1u);
  EXPECT_EQ(rocks[0]->game_object().Position(), Vec3(4, 9, 2));
  // The cliff is turned by 45 degrees, which shows that the stone takes the point's position but
  // not its rotation.
  EXPECT_EQ(rocks[0]->game_object().Rotation(), Quat(1, 0, 0, 0));
  EXPECT_FALSE(s.Find("Drop")->active_self());
}

TEST(TriggersTest, PropSetsComeInTurnAndAnEmptyListDoesNotHang) {
  constexpr const char* kProps = R"({"objects": [
    {"name": "Props", "components": [{"type": "randomprops", "props": ["Props/A", "Props/B", "Props/C"]}],
     "children": [{"name": "A", "active": false}, {"name": "B", "active": false}, {"name": "C", "active": false}]}]})";
  // The stored number is the set to show, and the one after it is stored for the next time: 2
  // shows C and stores 3. A number past the end, such as 3 or 5, starts again at A and stores 1.
  struct Case {
    int stored;
    const char* shown;
    int next;
  };
  for (const Case& c : {Case{5, "Props/A", 1}, Case{0, "Props/A", 1}, Case{2, "Props/C", 3}, Case{3, "Props/A", 1}}) {
    testing::LayoutScene s;
    s.prefs().SetInt("Props", c.stored);
    ASSERT_TRUE(s.Load(kProps));
    s.Frames(1);
    EXPECT_TRUE(s.Find(c.shown)->active_self()) << c.stored;
    // Counting the shown sets catches a second one left on beside the expected one.
    int shown = 0;
    for (const char* p : {"Props/A", "Props/B", "Props/C"}) shown += s.Find(p)->active_self() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.prefs().GetInt("Props", -1), c.next) << c.stored;
  }
  // With no sets to choose from, the stored number must stay as it was.
  testing::LayoutScene empty;
  empty.prefs().SetInt("Props", 2);
  ASSERT_TRUE(empty.Load(R"({"objects": [{"name": "Props", "components": [{"type": "randomprops"}]}]})"));
  empty.Frames(2);
  EXPECT_EQ(empty.prefs().GetInt("Props", -1), 2);
}

TEST(TriggersTest, ThePropSetRotatesAcrossMissions) {
  std::vector<std::string> shown;
  int props = 0;  // carried from one mission's store to the next
  for (int mission = 0; mission < 4; ++mission) {
    DrivingGame g(3, 3);
    ASSERT_TRUE(g.started());
    // The number has to be stored before the next frames run, because the props choose their set
    // during them.
    g.prefs().SetInt("Props", props);
    g.Frames(2);
    props = g.prefs().GetInt("Props", -1);
    for (int set = 0; set < 3; ++set) {
      const std::string path = "Player/PropSet" + std::to_string(set);
      // Every visible set is recorded, so two at once would make the list too long and fail the
      // comparison.
      if (g.Shown(path)) shown.push_back(path);
    }
  }
  // The missions start with 0, 1, 2 and 3 stored; the 3 is past the last set and wraps to the
  // first.
  EXPECT_EQ(shown, (std::vector<std::string>{"Player/PropSet0", "Player/PropSet1", "Player/PropSet2",
                                             "Player/PropSet0"}));
}

TEST(TriggersTest, TheTorqueSwitchFollowsThePitch) {
  // The threshold itself belongs to the higher torque; only an angle below it gives 4000.
  EXPECT_EQ(vehicleanglecheck::TorqueFor(300.0f, 300.0f), 5000.0f);  // at the threshold
  EXPECT_EQ(vehicleanglecheck::TorqueFor(299.9f, 300.0f), 4000.0f);
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(R"({"objects": [{"name": "Car", "rotation": [-10, 30, 0], "components": [
      {"type": "VehicleController"}, {"type": "vehicleanglecheck", "MaxAngle": 300}]}]})"));
  s.Frames(2);
  // The angle is read in the range from 0 to 360, so a pitch of -10 becomes 350, which is above
  // MaxAngle and gives 5000. Nose down by 5 stays 5 and gives 4000.
  EXPECT_NEAR(s.Get<vehicleanglecheck>("Car")->angle, 350.0f, 0.01f);  // nose up
  EXPECT_EQ(s.Get<VehicleController>("Car")->engineTorque, 5000.0f);
  s.Find("Car")->transform().local_rotation = EulerDegrees(Vec3(5, 0, 0));  // nose down
  s.Frames(1);
  EXPECT_NEAR(s.Get<vehicleanglecheck>("Car")->angle, 5.0f, 0.01f);
  EXPECT_EQ(s.Get<VehicleController>("Car")->engineTorque, 4000.0f);
}

}  // namespace
}  // namespace md
