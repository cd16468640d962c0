// The raycast vehicle as a player feels it: it accelerates, turns the way it is steered, stops,
// stands still without creeping or jitter, shrugs off bumps, and does not pass through walls.

#include "platform/physics_vehicle.h"
#include "platform/input.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace md {
namespace {

// Gives each test a flat 2 km square of ground with its top at y = 0 and a car built in code. Keys
// and scripted driving are static, not part of the car: input is reset around each test, and tests
// that drive by keys or stick first clear the scripted input.
class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    GameObject* g = rt.CreateObject("Ground");
    g->transform().local_position = Vec3(0, -0.5f, 0);
    g->AddComponent<BoxCollider>()->size = Vec3(2000, 1, 2000);
    g->SetTag("Ground");
  }
  void TearDown() override { Input::Reset(); }

  VehicleController* Car(Vec3 pos = Vec3(0, 0.6f, 0), float yaw = 0) {
    GameObject* car = rt.CreateObject("Car");
    car->transform().local_position = pos;
    car->transform().local_rotation = EulerDegrees(Vec3(0, yaw, 0));
    auto* box = car->AddComponent<BoxCollider>();
    box->size = Vec3(1.8f, 0.7f, 4.2f);
    box->center = Vec3(0, 0.55f, 0);
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1500;
    rb->centerOfMass = Vec3(0, 0.2f, 0);
    rb->ccdRadius = 0.6f;
    rb->angularDrag = 0.1f;
    auto* vc = car->AddComponent<VehicleController>();
    // Front pair first, then rear, left before right; +z is forward.
    const Vec3 spots[] = {{-0.8f, 0.0f, 1.35f}, {0.8f, 0.0f, 1.35f}, {-0.8f, 0.0f, -1.35f}, {0.8f, 0.0f, -1.35f}};
    for (const Vec3& s : spots) {
      GameObject* w = rt.CreateObject("Wheel");
      w->SetParent(car);
      w->transform().local_position = s;
      vc->wheels.push_back(w);
    }
    return vc;
  }
  // The input stays in force after the time is up, so frames run later still drive with it until
  // another call replaces or clears it.
  void Drive(float throttle, float brake, float steer, double seconds, bool handbrake = false) {
    VehicleController::SetScriptedInput(DriveInput{throttle, brake, steer, handbrake});
    Run(seconds);
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) rt.Frame(1.0 / 60);
  }
  // Zero when facing +z and 90 when facing +x. It wraps at 180, so a test reading the sign must
  // stop before half a turn.
  static float Yaw(const GameObject& o) {
    const Vec3 f = o.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  Runtime rt;
};

TEST_F(VehicleTest, SettlesOnItsWheelsAndStandsStill) {
  VehicleController* car = Car();
  Run(3.0);
  const Vec3 p = car->game_object().Position();
  EXPECT_EQ(car->WheelsOnGround(), 4);
  // The box's underside is 0.55 - 0.35 = 0.2 above the car's origin, so a car lying on its belly
  // would have its origin at about -0.2.
  EXPECT_GT(p.y, 0.1f);  // on its suspension, not on its belly
  // Ten more seconds: no creep, no jitter.
  float max_offset = 0;
  for (int i = 0; i < 600; ++i) {
    rt.Frame(1.0 / 60);
    // Keeps the largest offset rather than the last, so a wobble that returns to its start still
    // counts.
    max_offset = std::max(max_offset, glm::length(car->game_object().Position() - p));
  }
  EXPECT_LT(max_offset, 0.005f);
}

TEST_F(VehicleTest, AcceleratesStraightAndBrakesToAStop) {
  VehicleController* car = Car();
  Run(1.0);
  Drive(1, 0, 0, 6.0);
  const float kmh = car->SpeedKmh();
  EXPECT_GT(kmh, 60.0f);
  EXPECT_LE(kmh, car->maxSpeed + 1.0f);
  EXPECT_NEAR(car->game_object().Position().x, 0.0f, 0.5f);
  EXPECT_NEAR(Yaw(car->game_object()), 0.0f, 2.0f);
  Drive(0, 1, 0, 2.0);
  EXPECT_LT(car->SpeedKmh(), kmh - 40.0f);
  EXPECT_GT(car->game_object().Up().y, 0.98f);  // hard braking keeps it level
  // Held on, the brake stops the car and then reverses it.
  bool stopped = false;
  // The full brake from the last Drive is still applied during these 5 seconds. Speed is signed,
  // so the car passes through zero on its way into reverse, and the flag catches that moment.
  for (int i = 0; i < 300; ++i) {
    rt.Frame(1.0 / 60);
    stopped = stopped || std::abs(car->SpeedKmh()) < 1.0f;
  }
  EXPECT_TRUE(stopped);
  EXPECT_LT(car->SpeedKmh(), -3.0f);
  EXPECT_GE(car->SpeedKmh(), -car->maxReverseSpeed - 1.0f);
}

TEST_F(VehicleTest, TurnsTheWayItIsSteered) {
  for (float steer : {1.0f, -1.0f}) {
    VehicleController* car = Car(Vec3(steer * 40, 0.6f, 0));
    Run(1.0);
    Drive(0.6f, 0, 0, 2.0);
    Drive(0.5f, 0, steer, 2.0);
    const float yaw = Yaw(car->game_object());
    // Multiplying by the steer sign lets one check serve both ways: a yaw of -45 with steer -1
    // gives 45.
    EXPECT_GT(yaw * steer, 30.0f) << "steer " << steer;  // positive yaw is to the right
    Destroy(&car->game_object());
    rt.Frame(1.0 / 60);
  }
}

TEST_F(VehicleTest, EngineOffOrControlTakenAwayStopsDriving) {
  VehicleController* car = Car();
  Run(1.0);
  car->StopEngine();
  Drive(1, 0, 0, 3.0);
  EXPECT_LT(std::abs(car->SpeedKmh()), 1.0f);
  car->StartEngine();
  Drive(1, 0, 0, 3.0);
  EXPECT_GT(car->SpeedKmh(), 20.0f);
  car->DisableControl();
  // The car is already rolling at over 20 km/h here, so full throttle must be ignored and the car
  // brought to rest as well.
  Drive(1, 0, 0, 5.0);
  EXPECT_LT(std::abs(car->SpeedKmh()), 1.0f);
}

TEST_F(VehicleTest, TorqueDecidesTheClimb) {
  VehicleController* car = Car();
  car->SetEngineTorque(500);
  Run(1.0);
  Drive(1, 0, 0, 4.0);
  const float weak = car->SpeedKmh();
  car->SetEngineTorque(5000);
  Drive(1, 0, 0, 1.0);
  EXPECT_GT(car->SpeedKmh(), weak + 10.0f);
}

TEST_F(VehicleTest, SmallBumpsDoNotTipItOver) {
  // A row of 15 cm kerbs across the road at speed.
  for (int i = 0; i < 8; ++i) {
    GameObject* k = rt.CreateObject("Kerb");
    // Centred at road level, each 0.3 m box shows only its upper 15 cm. The eight stand from z =
    // 30 to 114, turned 10 degrees by turns to either side, so left and right wheels hit them at
    // different moments.
    k->transform().local_position = Vec3(0, 0.0f, 30.0f + 12.0f * i);
    k->transform().local_rotation = EulerDegrees(Vec3(0, i % 2 ? 10.0f : -10.0f, 0));
    k->AddComponent<BoxCollider>()->size = Vec3(8, 0.3f, 0.6f);
  }
  VehicleController* car = Car();
  Run(1.0);
  Drive(1, 0, 0, 6.0);
  Drive(0, 0, 0, 3.0);
  EXPECT_GT(car->game_object().Up().y, 0.95f);
  EXPECT_GT(car->game_object().Position().z, 60.0f);
}

TEST_F(VehicleTest, DoesNotPassThroughAWallAtTopSpeed) {
  GameObject* wall = rt.CreateObject("Wall");
  wall->transform().local_position = Vec3(0, 1.5f, 260);
  wall->AddComponent<BoxCollider>()->size = Vec3(30, 3, 0.5f);
  VehicleController* car = Car();
  // 160 km/h is about 44 m/s, or 0.74 m a frame, which is more than the wall's 0.5 m thickness.
  car->maxSpeed = 160;
  Run(1.0);
  Drive(1, 0, 0, 14.0);
  EXPECT_LT(car->game_object().Position().z, 260.0f);
}

TEST_F(VehicleTest, KeyboardDrivesWhenNoScriptDoes) {
  VehicleController* car = Car();
  VehicleController::SetScriptedInput(std::nullopt);
  Run(1.0);
  Input::SetKey(Key::kW, true);
  Run(3.0);
  Input::SetKey(Key::kW, false);
  EXPECT_GT(car->SpeedKmh(), 20.0f);
}

TEST_F(VehicleTest, AGamepadStickSteersInProportionFromItsFirstDeflection) {
  VehicleController* car = Car();
  VehicleController::SetScriptedInput(std::nullopt);
  Run(0.5);
  for (const float stick : {0.05f, 0.1f, -0.3f}) {
    Input::SetAxis(GamepadAxis::kLeftX, stick);
    Run(1.5);  // the wheels reach where the stick holds them
    EXPECT_NEAR(car->input().steer, stick, 1e-4f) << stick;
    // A positive product means the wheels turned to the stick's side, whichever side that is.
    EXPECT_GT(car->steer_angle() * stick, 0.0f) << "a gentle stick turns the wheels: " << stick;
  }
}

TEST_F(VehicleTest, TheSteeringResponseQuickensThePlayersOwnSteeringOnly) {
  VehicleController* car = Car();
  Run(0.5);
  // How far the wheels have turned 0.1 s after full lock was asked for.
  auto turned = [&](float response, bool by_player) {
    VehicleController::SetScriptedInput(std::nullopt);
    Input::Reset();
    Run(1.0);  // back to the centre
    VehicleController::SetSteeringResponse(response);
    if (by_player) Input::SetKey(Key::kD, true);
    else VehicleController::SetScriptedInput(DriveInput{0, 0, 1, false});
    Run(0.1);
    return car->steer_angle();
  };
  const float base = turned(1.0f, true);
  ASSERT_GT(base, 0.05f);
  // At full lock a doubled rate could not show. The ratios below need wheels that are still
  // moving: if the base were 0.1, response 2 should give 0.2 and 0.5 should give 0.05.
  ASSERT_LT(base, 0.5f);  // still on its way to full lock
  EXPECT_NEAR(turned(2.0f, true) / base, 2.0f, 0.05f);
  EXPECT_NEAR(turned(0.5f, true) / base, 0.5f, 0.05f);
  EXPECT_NEAR(turned(2.0f, false) / base, 1.0f, 0.05f) << "scripted driving keeps the vehicle's rate";
  VehicleController::SetSteeringResponse(7.0f);
  EXPECT_FLOAT_EQ(VehicleController::SteeringResponse(), 2.0f);
  VehicleController::SetSteeringResponse(std::nanf(""));
  // NaN fails every ordered comparison, so limits alone need not catch it; it has to come back as
  // the normal response of 1.
  EXPECT_FLOAT_EQ(VehicleController::SteeringResponse(), 1.0f);
}

TEST_F(VehicleTest, KeysSteerGentlerAtSpeedCentreQuicklyAndBrakeIntoReverseWithoutAStop) {
  VehicleController* car = Car();
  VehicleController::SetScriptedInput(std::nullopt);
  Run(0.5);
  // Wheels turned 0.1 s after D went down, standing and then at speed.
  auto turn_in = [&] {
    Input::SetKey(Key::kD, true);
    Run(0.1);
    const float a = car->steer_angle();
    Input::SetKey(Key::kD, false);
    return a;
  };
  const float standing = turn_in();
  Run(1.0);
  ASSERT_NEAR(car->steer_angle(), 0.0f, 1e-4f);
  Input::SetKey(Key::kD, true);
  Run(0.5);
  const float held = car->steer_angle();
  Input::SetKey(Key::kD, false);
  Run(0.1);
  // Both spans last 0.1 s, so the angles compare directly: if D turned the wheels by 0.1 from
  // rest, letting go must take off about 0.2.
  EXPECT_NEAR(held - car->steer_angle(), 2.0f * standing, 0.03f) << "let go: back twice as fast";
  Run(1.0);
  Input::SetKey(Key::kW, true);
  Run(3.0);
  Input::SetKey(Key::kW, false);
  ASSERT_GT(car->SpeedKmh(), 20.0f);
  EXPECT_LT(turn_in(), standing * 0.95f) << "at speed a tap turns the wheels in more gently";

  // Rolling at a walking pace, S held: it brakes and backs up, no dead stop needed first.
  Run(1.0);
  Input::SetKey(Key::kS, true);
  // 0.02 s rounds to a single frame, so speed is checked every frame for at most 500 frames, a
  // little over 8 seconds.
  for (int i = 0; i < 500 && car->SpeedKmh() >= 5.5f; ++i) Run(0.02);
  ASSERT_LT(car->SpeedKmh(), 5.5f);
  Run(2.0);
  Input::SetKey(Key::kS, false);
  // S was never released on the way, so the same press has to carry the car from braking into
  // reverse.
  EXPECT_LT(car->SpeedKmh(), -2.0f);
}

}  // namespace
}  // namespace md
