// The on-screen driving controls: FindButtons binds the hand layout's group by child position, the
// mode decides what shows and where the brake goes, and held buttons, the wheel and tilt become
// the vehicle's input.

#include "mission/vehicle/MobileVehicleControls.h"
#include "platform/input.h"
#include "platform/ui/ui.h"
#include "tests/mission/driving_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace md {
namespace {

// Builds the JSON of one 100 by 100 control. Anchors and pivot are all zero for every control, so
// the anchoredPosition values of two siblings can be compared directly, which is how the tests
// check where the brake went.
std::string Button(const std::string& name, float x, float y) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
      "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100], "anchoredPosition": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(]}, {"type": "Image"}, {"type": "Button"}]})";
}

// A group with twelve children in the order FindButtons reads them, laid out from `x0`.
std::string Group(const std::string& name, float x0, bool active) {
  // The order matters, not the names: controls are bound by child index, so Gas must stay at 2,
  // Handbrake at 3, Brake at 4, Right at 5, Left at 6 and Wheel at 11.
  const char* names[] = {"S0", "S1", "Gas", "Handbrake", "Brake", "Right", "Left", "S7", "S8", "S9", "S10", "Wheel"};
  std::string kids;
  for (int i = 0; i < 12; ++i) {
    if (i) kids += ",";
    // Six to a row, 110 apart for a width of 100, so a finger on one centre touches no neighbour.
    // Left (6) starts the second row at x0, 300; Wheel (11) ends it at x0 + 550.
    kids += Button(names[i], x0 + 110.0f * static_cast<float>(i % 6), i < 6 ? 20.0f : 300.0f);
  }
  // Added after the twelve so that it shifts no index, and at a height no button uses, so a brake
  // moved here cannot be mistaken for one in its own slot.
  kids += "," + Button("BrakePos", x0, 500);
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
         "children": [)" + kids + "]}";
}

// One vehicle and both hand groups under the same controls object. R starts active and L inactive,
// so a left-hand test has to switch L on itself.
std::string Scene() {
  return R"({"objects": [
    {"name": "Car", "tag": "Player", "components": [{"type": "VehicleController"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}, {"type": "RectTransform"}],
     "children": [{"name": "Controls", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "MobileVehicleControls", "rightControl": "Canvas/Controls/R", "leftControl": "Canvas/Controls/L",
         "RightPos": "Canvas/Controls/R/BrakePos", "LeftPos": "Canvas/Controls/L/BrakePos"}],
       "children": [)" + Group("R", 0, true) + "," + Group("L", 600, false) + "]}]}]}";
}

class ControlsTest : public ::testing::Test {
 protected:
  // Touches and tilt are set through static calls and not through the scene, so they are cleared
  // on both sides of a test; a finger left down would steer the next one.
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  MobileVehicleControls* Load(int hand) {
    // The hand has to be stored before the scene loads, because the frame run below is where the
    // controls pick their group.
    s.prefs().SetInt("ControlLeftRight", hand);
    EXPECT_TRUE(s.Load(Scene()));
    s.Frames(1);
    return s.Get<MobileVehicleControls>("Canvas/Controls");
  }
  Vec2 BrakePosition() { return s.Get<ui::RectTransform>(path + "/Brake")->anchoredPosition; }
  Vec2 PositionOf(const std::string& child) {
    return s.Get<ui::RectTransform>(path + "/" + child)->anchoredPosition;
  }
  // A finger on the centre of a control (touch positions are y up).
  void Press(int id, const std::string& child) {
    // ScreenRect measures y downwards and touches measure it upwards, hence the 720 minus: a
    // centre 650 below the top is touched at 70. A failed assertion here leaves only this helper,
    // not the calling test.
    auto r = ui::ScreenRect(*s.Find(path + "/" + child));
    ASSERT_TRUE(r);
    Input::BeginTouch(id, Vec2(r->Center().x, 720 - r->Center().y));
  }

  testing::LayoutScene s;
  std::string path = "Canvas/Controls/R";
};

TEST_F(ControlsTest, FindButtonsBindsTheHandLayoutsGroupByChildPosition) {
  struct Case {
    int hand;
    const char* group;
  };
  // Hand 2 names neither group. Nothing is bound then and the pointers stay null, which code using
  // them has to allow for.
  for (const Case& c : {Case{0, "Canvas/Controls/R"}, Case{1, "Canvas/Controls/L"}, Case{2, nullptr}}) {
    // A fresh scene for each hand, since the fixture's own scene would carry the binding of the
    // hand it was loaded with.
    testing::LayoutScene scene;
    scene.prefs().SetInt("ControlLeftRight", c.hand);
    ASSERT_TRUE(scene.Load(Scene()));
    scene.Frames(1);
    auto* m = scene.Get<MobileVehicleControls>("Canvas/Controls");
    if (!c.group) {
      EXPECT_EQ(m->gasPedal, nullptr);
      EXPECT_EQ(m->steeringWheel, nullptr);
      continue;
    }
    const std::string g = c.group;
    EXPECT_EQ(m->gasPedal, scene.Find(g + "/Gas")) << c.hand;
    EXPECT_EQ(m->handbrakeButton, scene.Find(g + "/Handbrake"));
    EXPECT_EQ(m->brakePedal, scene.Find(g + "/Brake"));
    EXPECT_EQ(m->rightButton, scene.Find(g + "/Right"));
    EXPECT_EQ(m->leftButton, scene.Find(g + "/Left"));
    EXPECT_EQ(m->steeringWheel, scene.Find(g + "/Wheel"));
  }
}

TEST_F(ControlsTest, TheModeDecidesWhatShowsAndWhereTheBrakeGoes) {
  Load(0);
  // Buttons (the default): steer buttons shown, wheel hidden, brake at RightPos.
  EXPECT_TRUE(s.Find(path + "/Right")->active_self());
  EXPECT_FALSE(s.Find(path + "/Wheel")->active_self());
  // The brake was laid out at 440, 20 and BrakePos is at 0, 500, so equality proves that the
  // controls moved it.
  EXPECT_EQ(BrakePosition(), PositionOf("BrakePos"));
  // Gyroscope, from the next frame: steer buttons hidden, the brake where the left button was.
  VehicleController::SetMobileMode(MobileControlMode::kGyroscope);
  // Setting the mode changes nothing on screen by itself; the controls apply it when they next
  // run, so the button is still shown here.
  EXPECT_TRUE(s.Find(path + "/Right")->active_self());
  s.Frames(1);
  EXPECT_FALSE(s.Find(path + "/Right")->active_self());
  EXPECT_FALSE(s.Find(path + "/Left")->active_self());
  EXPECT_EQ(BrakePosition(), PositionOf("Left"));
  // Steering wheel: wheel shown, brake back at RightPos.
  VehicleController::SetMobileMode(MobileControlMode::kSteeringWheel);
  s.Frames(1);
  EXPECT_TRUE(s.Find(path + "/Wheel")->active_self());
  EXPECT_FALSE(s.Find(path + "/Right")->active_self());
  EXPECT_EQ(BrakePosition(), PositionOf("BrakePos"));
  // The mode is static and the fixture does not reset it, so each test that changes it puts the
  // touch buttons back for the next.
  VehicleController::SetMobileMode(MobileControlMode::kTouchButtons);
}

TEST_F(ControlsTest, LeftHandGyroscopePutsTheBrakeOnTheRightButtonsPlace) {
  path = "Canvas/Controls/L";
  Load(1);
  s.Find("Canvas/Controls/L")->SetActive(true);
  VehicleController::SetMobileMode(MobileControlMode::kGyroscope);
  s.Frames(1);
  // The mirror of the right-hand case: in the L group the free place is Right's, at 1150, 20, and
  // not Left's.
  EXPECT_EQ(BrakePosition(), PositionOf("Right"));
  VehicleController::SetMobileMode(MobileControlMode::kTouchButtons);
  s.Frames(1);
  EXPECT_EQ(BrakePosition(), PositionOf("BrakePos"));
}

TEST_F(ControlsTest, HeldButtonsAndTiltBecomeTheVehiclesInput) {
  auto* m = Load(0);
  // Two fingers with their own ids, so throttle and steering have to be read in the same frame
  // without one touch replacing the other.
  Press(1, "Gas");
  Press(2, "Left");
  s.Frames(1);
  EXPECT_EQ(m->reading().throttle, 1.0f);
  EXPECT_EQ(m->reading().steer, -1.0f);
  EXPECT_EQ(m->reading().brake, 0.0f);
  s.Frames(1);  // the vehicle reads the controls' report of the frame before
  EXPECT_EQ(s.Get<VehicleController>("Car")->input().throttle, 1.0f);
  Input::EndTouch(1);
  Input::EndTouch(2);
  Input::EndFrame();
  Input::SetAcceleration(Vec3(0.3f, 0, -1));
  VehicleController::SetMobileMode(MobileControlMode::kGyroscope);
  s.Frames(2);
  EXPECT_EQ(m->reading().throttle, 0.0f);
  // The sideways tilt is divided by tiltSensitivity, so a larger value gives weaker steering.
  EXPECT_NEAR(m->reading().steer, 0.3f / m->tiltSensitivity, 1e-4f);
  VehicleController::SetMobileMode(MobileControlMode::kTouchButtons);
}

TEST_F(ControlsTest, TheWheelTurnsWithTheFingerAndComesBackWhenLetGo) {
  auto* m = Load(0);
  VehicleController::SetMobileMode(MobileControlMode::kSteeringWheel);
  s.Frames(1);
  // Measured only after a frame in wheel mode, because the wheel is hidden while the touch buttons
  // are in use.
  auto r = ui::ScreenRect(*s.Find(path + "/Wheel"));
  ASSERT_TRUE(r);
  const Vec2 c(r->Center().x, 720 - r->Center().y);  // y up
  Input::BeginTouch(1, c + Vec2(0, 40));  // at twelve o'clock
  s.Frames(1);
  Input::EndFrame();
  // The angle comes from the finger's direction around the wheel's centre, not from the distance
  // moved. Going from straight up to straight right is 90 degrees, and clockwise counts as
  // positive.
  Input::MoveTouch(1, c + Vec2(40, 0));  // a quarter turn clockwise: steer right
  s.Frames(1);
  Input::EndFrame();
  EXPECT_NEAR(m->wheelAngle(), 90.0f, 0.5f);
  EXPECT_GT(m->reading().steer, 0.6f);
  Input::EndTouch(1);
  Input::EndFrame();
  s.Seconds(0.5);
  // Compared exactly: the return has to end on zero and not just come near it, or the vehicle
  // would keep a slight steer.
  EXPECT_EQ(m->wheelAngle(), 0.0f);
  VehicleController::SetMobileMode(MobileControlMode::kTouchButtons);
}

}  // namespace
}  // namespace md
