// The twelve vehicles: each vehicle number is shown on the hub's turntable and driven in the
// mission as itself, with handling that follows its bars on the hub; each one picks up coins,
// keeps its wheels down in a hard turn and can finish the missions by autopilot.

#include "mission/setup/GamePlayManager.h"
#include "mission/vehicle/VehicleModel.h"
#include "mission/setup/levelscript.h"
#include "mission/animators/imageonoff.h"
#include "mission/animators/trucklightsonoff.h"
#include "platform/audio/audio_source.h"
#include "mission/triggers/trigger.h"
#include "menus/RobotSelection.h"
#include "platform/physics.h"
#include "platform/input.h"
#include "platform/physics_copter.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "tests/menus/menu_fixture.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace md {
namespace {

using testing::DrivingGame;

struct Pick {
  int number;
  const char* hub_name;
  const char* model;
  bool emergency;  // police, fire and rescue: the only ones with a siren and its light bar
};

constexpr Pick kPicks[] = {
    {1, "Rookie Hatch", "hatch", false},      {2, "Trail Jeep", "jeep", false},
    {3, "Tow Truck", "truck", false},         {4, "Patrol Buggy", "buggy", true},
    {5, "Desert Raider", "raider", false},    {6, "Cargo Hauler", "hauler", false},
    {7, "Fire Tender", "fire_tender", true},  {8, "Rescue Copter", "copter", true},
    {9, "Rock Crawler", "crawler", false},    {10, "Titan Mech", "mech", false},
    {11, "Interceptor", "interceptor", true}, {12, "Apex Robot", "robot", false},
};

void PrintTo(const Pick& p, std::ostream* os) { *os << p.number << " " << p.hub_name; }

std::string PickName(const ::testing::TestParamInfo<Pick>& info) {
  std::string s;
  for (const char* c = info.param.hub_name; *c; ++c) {
    if (*c != ' ') s += *c;
  }
  return s;
}

// A drawn mesh: the renderer is live and its model loaded.
bool Drawn(const GameObject* o) {
  if (!o || !o->ActiveInHierarchy()) return false;
  auto* r = o->GetComponent<MeshRenderer>();
  return r && r->enabled() && r->mesh && r->material;
}

// The objects of a vehicle that belong to a siren: the light set (by tag or name), its flashing
// beacons, or a sound source playing the siren's clip.
int SirenParts(const GameObject& o) {
  int n = o.CompareTag("SirenLight") || o.name() == "SirenLight" || o.GetComponent<trucklightsonoff>() ||
          o.GetComponent<imageonoff>();
  if (const auto* audio = o.GetComponent<AudioSource>(); audio && audio->clip &&
                                                         audio->clip->name().find("siren") != std::string::npos) {
    ++n;
  }
  for (const auto& child : o.children()) n += SirenParts(*child);
  return n;
}

// --- the mission ---------------------------------------------------------------------------

class PickedVehicle : public ::testing::TestWithParam<Pick> {};

TEST_P(PickedVehicle, TheMissionSpawnsItAsItselfWithTheLayoutTheGameLooksUp) {
  const Pick& p = GetParam();
  DrivingGame g(1, p.number);
  ASSERT_TRUE(g.started());
  g.Frames(2);
  GameObject* player = g.Player();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->CompareTag("Player"));
  GameObject* body = player->FindChild("Body");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->GetComponent<VehicleModel>(), nullptr);
  EXPECT_EQ(body->GetComponent<VehicleModel>()->model, p.model);
  EXPECT_TRUE(Drawn(body));
  EXPECT_TRUE(Drawn(body->FindChild("Glass")));
  auto* vc = player->GetComponent<VehicleController>();
  ASSERT_NE(vc, nullptr);
  if (player->GetComponent<CopterController>()) {
    // The copter stands on skids and flies; its controller has no wheels to drive.
    EXPECT_TRUE(vc->wheels.empty());
    EXPECT_EQ(player->FindChild("Wheel0"), nullptr);
    EXPECT_TRUE(Drawn(body->FindChild("Skids")));
  } else {
    ASSERT_EQ(vc->wheels.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(vc->wheels[i], player->FindChild("Wheel" + std::to_string(i))) << i;
      EXPECT_TRUE(Drawn(player->FindChild("Wheel" + std::to_string(i) + "/Tyre"))) << i;
    }
  }
  GameObject* sensor = player->FindChild("Sensor");
  ASSERT_NE(sensor, nullptr);
  ASSERT_NE(sensor->GetComponent<trigger>(), nullptr);
  EXPECT_TRUE(player->FindChild("Crew") && player->FindChild("Crew")->CompareTag("FireFighter"));
  EXPECT_TRUE(player->FindChild("Probe") && player->FindChild("Probe")->CompareTag("player"));
  if (p.emergency) {
    EXPECT_TRUE(player->FindChild("SirenLight") && player->FindChild("SirenLight")->CompareTag("SirenLight"));
    EXPECT_NE(player->FindChild("SirenLight/Bar/Beacon"), nullptr);
    EXPECT_NE(player->FindChild("SirenLight")->GetComponent<AudioSource>(), nullptr);
  } else {
    EXPECT_EQ(SirenParts(*player), 0) << "no siren, lamps or siren sound on a non-emergency vehicle";
    EXPECT_EQ(g.rt().FindWithTag("SirenLight"), nullptr);
  }
  // Its wreck is the same model, burnt.
  const Template* wreck = sensor->GetComponent<trigger>()->vehicleRagdollPrefab;
  ASSERT_NE(wreck, nullptr);
  const auto built = wreck->Build();
  auto* wreck_body = built->FindChild("Body");
  ASSERT_TRUE(wreck_body && wreck_body->GetComponent<MeshRenderer>());
  EXPECT_EQ(wreck_body->GetComponent<MeshRenderer>()->mesh, body->GetComponent<MeshRenderer>()->mesh);
}

// Coins float up to 2.4 m above the road and are picked up by the roof sensor, which on a tall
// vehicle reaches down to them: every vehicle driving straight through the first two coins of
// level 1 collects them.
TEST_P(PickedVehicle, CollectsTheCoinsItDrivesThrough) {
  DrivingGame g(1, GetParam().number);
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  const auto coin_at = [&](float z) {
    for (GameObject* c : g.rt().FindObjectsWithTag("Coin")) {
      if (std::abs(c->Position().z - z) < 0.5f && std::abs(c->Position().x - 3.5f) < 0.5f) return true;
    }
    return false;
  };
  ASSERT_TRUE(coin_at(40) && coin_at(80));
  GameObject* player = g.Player();
  player->GetComponent<Rigidbody>()->MovePosition(Vec3(3.5f, 1.0f, 0.0f), EulerDegrees(Vec3(0, 0, 0)));
  // The copter skims the road nose down, its skids a metre up.
  const bool copter = player->GetComponent<CopterController>() != nullptr;
  if (copter) CopterController::SetScriptedInput(FlightInput{0.0f, 0.6f, 0.0f, 0.0f});
  else VehicleController::SetScriptedInput(DriveInput{1.0f, 0.0f, 0.0f, false});
  const bool through = g.RunUntil([&] { return player->Position().z > 90; }, 20);
  CopterController::SetScriptedInput(std::nullopt);
  ASSERT_TRUE(through);
  EXPECT_FALSE(coin_at(40));
  EXPECT_FALSE(coin_at(80));
  EXPECT_TRUE(player->active_self());
}

INSTANTIATE_TEST_SUITE_P(EveryVehicle, PickedVehicle, ::testing::ValuesIn(kPicks), PickName);

// The bars of vehicle i as the hub shows them, from the vehicles' data files (rows in file-name
// order): speed, handling, strength.
std::vector<std::array<float, 3>> HubBars() {
  std::vector<std::filesystem::path> files;
  for (const auto& f : std::filesystem::directory_iterator(std::string(MD_CONTENT_DIR) + "/tables/vehicles")) {
    files.push_back(f.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::array<float, 3>> bars;
  for (const auto& file : files) {
    Json v;
    std::ifstream(file) >> v;
    bars.push_back({v["speed"].get<float>(), v["handling"].get<float>(), v["strength"].get<float>()});
  }
  return bars;
}

TEST(VehicleHandling, FollowsTheBarsOnTheHub) {
  const auto bars = HubBars();
  ASSERT_EQ(bars.size(), std::size(kPicks));
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  const auto& templates = GamePlayManager::instance->players_Array;
  ASSERT_EQ(templates.size(), bars.size());
  struct Built {
    float max_speed, steer, mass;
  };
  std::vector<Built> v;
  for (const Template* t : templates) {
    ASSERT_NE(t, nullptr);
    const auto o = t->Build();
    auto* vc = o->GetComponent<VehicleController>();
    auto* rb = o->GetComponent<Rigidbody>();
    ASSERT_TRUE(vc && rb) << t->name();
    v.push_back({vc->maxSpeed, vc->maxSteerAngle, rb->mass});
  }
  // A longer bar never means less: of any two vehicles, the one with more speed is the faster,
  // with more handling steers further, with more strength is the heavier.
  for (size_t a = 0; a < v.size(); ++a) {
    for (size_t b = 0; b < v.size(); ++b) {
      SCOPED_TRACE("vehicles " + std::to_string(a + 1) + " and " + std::to_string(b + 1));
      if (bars[a][0] > bars[b][0]) {
        EXPECT_GT(v[a].max_speed, v[b].max_speed);
      }
      if (bars[a][1] > bars[b][1]) {
        EXPECT_GT(v[a].steer, v[b].steer);
      }
      if (bars[a][2] > bars[b][2]) {
        EXPECT_GT(v[a].mass, v[b].mass);
      }
    }
  }
}

// --- driving -------------------------------------------------------------------------------

struct AutopilotOn {
  AutopilotOn() { VehicleController::SetAutopilot(true); }
  ~AutopilotOn() { VehicleController::SetAutopilot(false); }
};

struct LevelRun {
  int level;
  int vehicle;
};

void PrintTo(const LevelRun& r, std::ostream* os) { *os << "level " << r.level << ", vehicle " << r.vehicle; }

class AutopilotRun : public ::testing::TestWithParam<LevelRun> {};

TEST_P(AutopilotRun, FinishesTheLevelInTime) {
  const LevelRun r = GetParam();
  DrivingGame g(r.level, r.vehicle);
  ASSERT_TRUE(g.started());
  AutopilotOn autopilot;
  ASSERT_TRUE(g.RunUntil([&] { return g.rt().ActiveSceneName() == "Game Over"; }, 200));
  EXPECT_EQ(g.prefs().GetString("GameOver"), "LevelCompleted");
}

std::vector<LevelRun> Runs() {
  std::vector<LevelRun> runs;
  for (const Pick& p : kPicks) runs.push_back({1, p.number});
  // The fire and the hill, for the three vehicles the levels were first laid out with (the fire
  // tender's run to the fire is the scenario driving_autopilot_level2).
  for (const LevelRun& r : {LevelRun{2, 2}, LevelRun{2, 3}, LevelRun{3, 2}, LevelRun{3, 3}, LevelRun{3, 7}}) {
    runs.push_back(r);
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotRun, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<LevelRun>& info) {
                           return "Level" + std::to_string(info.param.level) + "Vehicle" +
                                  std::to_string(info.param.vehicle);
                         });

// Tall vehicles keep their wheels down in a full-lock turn at speed: a wreck takes a real
// roll-over. On level 1's open ground east of the city, clear of buildings and traffic lanes.
class TallVehicle : public ::testing::TestWithParam<int> {};

TEST_P(TallVehicle, StaysUprightInAFullLockTurnAtSpeed) {
  DrivingGame g(1, GetParam());
  ASSERT_TRUE(g.started());
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  GameObject* player = g.Player();
  auto* vc = player->GetComponent<VehicleController>();
  player->GetComponent<Rigidbody>()->MovePosition(Vec3(60, 1, -60), EulerDegrees(Vec3(0, 90, 0)));
  VehicleController::SetScriptedInput(DriveInput{1.0f, 0.0f, 0.0f, false});
  g.Seconds(6);
  EXPECT_GT(vc->SpeedKmh(), 45.0f);
  // Full left, then full right, flat out.
  float lowest = 1.0f;
  for (float steer : {-1.0f, 1.0f}) {
    VehicleController::SetScriptedInput(DriveInput{1.0f, 0.0f, steer, false});
    for (int i = 0; i < 180; ++i) {
      g.Frames(1);
      lowest = std::min(lowest, player->Up().y);
    }
  }
  EXPECT_TRUE(player->active_self()) << "wrecked";
  EXPECT_GT(lowest, 0.7f);  // leaned over by less than 45 degrees
}

// The hauler, the fire tender, the mech and the robot (the copter has no wheels to turn on).
INSTANTIATE_TEST_SUITE_P(Roll, TallVehicle, ::testing::Values(6, 7, 10, 12));

// --- the hub -------------------------------------------------------------------------------

class Showcase : public testing::MenuSceneTest {};

TEST_F(Showcase, EveryVehicleOnTheTurntableIsDrawnAsItself) {
  Open("Vehicle Selection");
  auto* s = RobotSelection::instance;
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->VehicleCount(), static_cast<int>(std::size(kPicks)));
  EXPECT_NE(Camera::main(), nullptr);
  EXPECT_TRUE(Drawn(Obj("Showcase/Stand")));
  for (const Pick& p : kPicks) {
    SCOPED_TRACE(p.hub_name);
    ASSERT_EQ(s->activeObjectIdx, p.number - 1);
    GameObject* shown = s->playerList[p.number - 1];
    ASSERT_TRUE(shown && shown->ActiveInHierarchy());
    EXPECT_EQ(shown->name(), p.hub_name);
    GameObject* body = shown->FindChild("Body");
    ASSERT_TRUE(body && body->GetComponent<VehicleModel>());
    EXPECT_EQ(body->GetComponent<VehicleModel>()->model, p.model);
    EXPECT_TRUE(Drawn(body));
    EXPECT_TRUE(Drawn(body->FindChild("Glass")));
    // The copter stands on its skids, as it does in the mission; everything else on four wheels.
    const bool flies = std::string_view(p.model) == "copter";
    if (flies) {
      EXPECT_TRUE(Drawn(body->FindChild("Skids")));
    }
    for (int i = 0; i < 4; ++i) {
      GameObject* tyre = shown->FindChild("Wheel" + std::to_string(i) + "/Tyre");
      if (flies) {
        EXPECT_EQ(tyre, nullptr) << i;
      } else {
        EXPECT_TRUE(Drawn(tyre)) << i;
      }
    }
    // Nothing of another vehicle is drawn beside it.
    for (GameObject* other : s->playerList) {
      if (other != shown) {
        EXPECT_FALSE(other->ActiveInHierarchy()) << other->name();
      }
    }
    if (p.number < static_cast<int>(std::size(kPicks))) Tap("Canvas/Next");
  }
}

TEST_F(Showcase, AFingerDraggedAcrossTheHubTurnsTheViewRoundTheVehicle) {
  Open("Vehicle Selection");
  GameObject* cam = Obj("Main Camera");
  ASSERT_NE(cam, nullptr);
  const Vec3 axis = Obj("Showcase/Turntable")->Position();
  auto bearing = [&] {
    const Vec3 d = cam->Position() - axis;
    return glm::degrees(std::atan2(d.x, d.z));
  };
  const float idle_from = bearing();
  testing::RunSeconds(*rt, 1.0);
  const float idle = std::abs(bearing() - idle_from);
  EXPECT_GT(idle, 0.5f);  // it circles by itself
  Input::Reset();
  Input::BeginTouch(1, Vec2(900, 600));
  testing::RunFrames(*rt, 1);
  Input::EndFrame();
  float dragged = 0.0f;  // summed a frame at a time: a fast drag goes round more than once
  for (int i = 0; i < 60; ++i) {
    const float from = bearing();
    Input::MoveTouch(1, Vec2(900 - 4.0f * (i + 1), 600));
    testing::RunFrames(*rt, 1);
    Input::EndFrame();
    float step = std::abs(bearing() - from);
    dragged += step > 180.0f ? 360.0f - step : step;
  }
  EXPECT_GT(dragged, idle * 5.0f);
  EXPECT_LT(Camera::main()->fieldOfView, 60.0f);  // and looks closer while the finger moves
  Input::Reset();
}

}  // namespace
}  // namespace md
