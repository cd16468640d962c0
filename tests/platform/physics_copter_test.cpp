// The copter as a pilot feels it: it sits on its skids until the collective lifts it, climbs and
// holds its height, flies the way the sticks tilt it, lands softly on the ground cushion, drops
// when the engine stops, and the autopilot flies a route and sets down at its end.

#include "platform/physics_copter.h"
#include "platform/input.h"
#include "platform/physics_vehicle.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace md {
namespace {

float Flat(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class CopterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    GameObject* g = rt.CreateObject("Ground");
    g->transform().local_position = Vec3(0, -0.5f, 0);
    g->AddComponent<BoxCollider>()->size = Vec3(2000, 1, 2000);
    g->SetTag("Ground");
  }
  void TearDown() override {
    CopterController::SetScriptedInput(std::nullopt);
    VehicleController::SetAutopilot(false);
    Input::Reset();
  }

  // Skids at the origin's height, a cabin above them, and the vehicle controller the mission
  // talks to (no wheels).
  CopterController* Copter(Vec3 pos = Vec3(0, 0.05f, 0)) {
    GameObject* c = rt.CreateObject("Copter");
    c->transform().local_position = pos;
    for (float x : {-0.9f, 0.9f}) {
      auto* skid = c->AddComponent<BoxCollider>();
      skid->size = Vec3(0.15f, 0.1f, 3.0f);
      skid->center = Vec3(x, 0.05f, 0);
    }
    auto* cabin = c->AddComponent<BoxCollider>();
    cabin->size = Vec3(1.8f, 1.4f, 3.5f);
    cabin->center = Vec3(0, 1.0f, 0);
    auto* rb = c->AddComponent<Rigidbody>();
    rb->mass = 1800;
    rb->centerOfMass = Vec3(0, 0.8f, 0);
    c->AddComponent<VehicleController>();
    return c->AddComponent<CopterController>();
  }
  void Fly(float collective, float pitch, float roll, float yaw, double seconds) {
    CopterController::SetScriptedInput(FlightInput{collective, pitch, roll, yaw});
    Run(seconds);
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) rt.Frame(1.0 / 60);
  }
  // Spooled up and hovering at about `h` metres.
  CopterController* Airborne(float h) {
    CopterController* c = Copter();
    Run(2.5);
    for (int i = 0; i < 300 && c->game_object().Position().y < h - 3; ++i) Fly(1, 0, 0, 0, 0.1);
    Fly(0, 0, 0, 0, 2.0);
    return c;
  }
  static float Yaw(const GameObject& o) {
    const Vec3 f = o.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  Runtime rt;
};

TEST_F(CopterTest, StaysOnItsSkidsUntilTheCollectiveLiftsIt) {
  CopterController* c = Copter();
  Fly(0, 0, 0, 0, 4.0);  // rotor at full speed, sticks centred
  EXPECT_GT(c->spool(), 0.99f);
  EXPECT_TRUE(c->grounded());
  const Vec3 rest = c->game_object().Position();
  Fly(-1, 0, 0, 1, 2.0);  // turning or pushing down on the ground does nothing either
  EXPECT_LT(glm::length(c->game_object().Position() - rest), 0.05f);
  Fly(1, 0, 0, 0, 3.0);
  EXPECT_FALSE(c->grounded());
  const float y = c->game_object().Position().y;
  EXPECT_GT(y, 8.0f);
  // Climb settles at a steady rate rather than accelerating for ever.
  EXPECT_NEAR(c->body()->velocity().y, c->climbPower * 9.81f / c->verticalDamping, 1.0f);
}

TEST_F(CopterTest, HoldsItsHeightWithTheSticksCentred) {
  CopterController* c = Airborne(12);
  const Vec3 p = c->game_object().Position();
  Fly(0, 0, 0, 0, 6.0);
  EXPECT_NEAR(c->game_object().Position().y, p.y, 0.5f);
  EXPECT_LT(glm::length(c->body()->velocity()), 0.3f);
  EXPECT_GT(c->game_object().Up().y, 0.99f);
}

TEST_F(CopterTest, FliesTheWayTheSticksTiltIt) {
  struct Case {
    const char* what;
    FlightInput in;
    Vec3 dir;   // where it should have gone, in the start frame
    float yaw;  // sign of the turn it should have made
  };
  const Case cases[] = {
      {"pitch forward", {0, 1, 0, 0}, Vec3(0, 0, 1), 0},
      {"pitch back", {0, -1, 0, 0}, Vec3(0, 0, -1), 0},
      {"roll right", {0, 0, 1, 0}, Vec3(1, 0, 0), 0},
      {"roll left", {0, 0, -1, 0}, Vec3(-1, 0, 0), 0},
      {"yaw right", {0, 0, 0, 1}, Vec3(0), 1},
      {"yaw left", {0, 0, 0, -1}, Vec3(0), -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CopterController* c = Airborne(10);
    const Vec3 start = c->game_object().Position();
    CopterController::SetScriptedInput(k.in);
    Run(k.yaw != 0 ? 1.5 : 5.0);
    const Vec3 moved = c->game_object().Position() - start;
    if (k.yaw != 0) {
      EXPECT_GT(Yaw(c->game_object()) * k.yaw, 60.0f);
      EXPECT_LT(glm::length(Vec3(moved.x, 0, moved.z)), 2.0f);  // turns on the spot
    } else {
      EXPECT_GT(glm::dot(moved, k.dir), 20.0f);
      EXPECT_NEAR(Yaw(c->game_object()), 0.0f, 3.0f);
    }
    EXPECT_NEAR(moved.y, 0.0f, 1.5f);  // the rotor makes up for the tilt
    EXPECT_LE(glm::length(c->body()->velocity()) * 3.6f, c->maxSpeed + 1.0f);
    // Let go: it levels out.
    Fly(0, 0, 0, 0, 2.0);
    EXPECT_GT(c->game_object().Up().y, 0.995f);
    Destroy(&c->game_object());
    rt.Frame(1.0 / 60);
  }
}

// Flown by a player's keys, W alone takes off from the skids, and letting go of it brings the
// copter to a hover within a few lengths; the bare model the autopilot and scripts fly keeps its
// way on for far longer.
TEST_F(CopterTest, APlayersCopterTakesOffOnWAndStopsInAHoverWhenLetGo) {
  auto glide = [&](bool keys) {
    CopterController* c = keys ? Copter() : Airborne(10);
    if (keys) {
      Run(2.5);  // spooled up on the ground
      Input::SetKey(Key::kW, true);
      Run(5.0);
      Input::SetKey(Key::kW, false);
      EXPECT_GT(c->height_above_ground(), 2.0f);
    } else {
      Fly(0, 1, 0, 0, 5.0);
      CopterController::SetScriptedInput(FlightInput{});
    }
    EXPECT_EQ(c->assisted(), keys);
    EXPECT_GT(c->SpeedKmh(), 50.0f);
    const Vec3 let_go = c->game_object().Position();
    Run(4.0);
    const Vec3 moved = c->game_object().Position() - let_go;
    if (keys) {
      EXPECT_LT(Flat(c->body()->velocity()), 0.5f);
      EXPECT_NEAR(moved.y, 0.0f, 1.0f);
      EXPECT_GT(c->game_object().Up().y, 0.995f);  // the flare is over
      Run(3.0);
      EXPECT_LT(Flat(c->game_object().Position() - let_go - moved), 1.0f);  // and it stays put
    }
    const float dist = Flat(moved);
    Destroy(&c->game_object());
    rt.Frame(1.0 / 60);
    return dist;
  };
  const float assisted = glide(true);
  const float bare = glide(false);
  EXPECT_LT(assisted, 35.0f);
  EXPECT_GT(bare, 2.0f * assisted);
}

TEST_F(CopterTest, TopSpeedIsCapped) {
  CopterController* c = Airborne(10);
  Fly(0, 1, 0, 0, 30.0);
  const float kmh = c->SpeedKmh();
  EXPECT_GT(kmh, 70.0f);
  EXPECT_LE(kmh, c->maxSpeed + 1.0f);
  // The mission's vehicle controller (HUD, engine sound) reads the same speed.
  EXPECT_NEAR(c->game_object().GetComponent<VehicleController>()->SpeedKmh(), kmh, 0.5f);
}

// Full down collective from 15 m: the ground cushion slows the last metres, so the skids touch
// down more gently than without it, and the copter then rests on them.
TEST_F(CopterTest, GroundEffectCushionsALanding) {
  auto touchdown = [&](float cushion) {
    CopterController* c = Airborne(15);
    c->groundEffect = cushion;
    float v = 0;
    CopterController::SetScriptedInput(FlightInput{-1, 0, 0, 0});
    for (int i = 0; i < 60 * 15 && !c->grounded(); ++i) {
      if (c->height_above_ground() > 0.3f) v = c->body()->velocity().y;  // just before the skids touch
      rt.Frame(1.0 / 60);
    }
    EXPECT_TRUE(c->grounded());
    Run(2.0);
    EXPECT_LT(glm::length(c->body()->velocity()), 0.1f);
    EXPECT_GT(c->game_object().Up().y, 0.99f);
    Destroy(&c->game_object());
    rt.Frame(1.0 / 60);
    return -v;
  };
  const float soft = touchdown(0.35f);
  const float hard = touchdown(0.0f);
  EXPECT_GT(hard, 4.0f);
  EXPECT_LT(soft, hard - 0.4f);
}

TEST_F(CopterTest, EngineOffDropsItAndNoControlHovers) {
  CopterController* c = Airborne(12);
  auto* vc = c->game_object().GetComponent<VehicleController>();
  const float y = c->game_object().Position().y;
  vc->DisableControl();
  Fly(1, 1, 0, 1, 3.0);  // the sticks are ignored: it hovers where it is
  EXPECT_NEAR(c->game_object().Position().y, y, 0.5f);
  EXPECT_LT(Flat(c->body()->velocity()), 0.5f);
  vc->EnableControl();
  vc->StopEngine();
  Fly(0, 0, 0, 0, 6.0);
  EXPECT_LT(c->spool(), 0.01f);
  EXPECT_TRUE(c->grounded());
}

TEST_F(CopterTest, AutopilotFliesTheRouteAndSetsDownAtItsEnd) {
  GameObject* r = rt.CreateObject("Route");
  auto* route = r->AddComponent<DrivingRoute>();
  route->points = {Vec3(0, 0, 0), Vec3(0, 0, 120), Vec3(80, 0, 160), Vec3(80, 0, 260)};
  route->cruiseSpeed = 60;
  CopterController* c = Copter();
  VehicleController::SetAutopilot(true);
  float top = 0;
  bool landed = false;
  for (int i = 0; i < 60 * 60 && !landed; ++i) {
    rt.Frame(1.0 / 60);
    top = std::max(top, c->game_object().Position().y);
    landed = c->grounded() && c->game_object().Position().z > 200 && Flat(c->body()->velocity()) < 0.5f;
  }
  EXPECT_TRUE(landed);
  const Vec3 p = c->game_object().Position();
  EXPECT_LT(glm::length(Vec3(p.x - 80, 0, p.z - 260)), 12.0f);
  EXPECT_GT(top, c->cruiseHeight - 1.5f);  // above the traffic on the way
  EXPECT_LT(top, c->cruiseHeight + 4.0f);
}

}  // namespace
}  // namespace md
