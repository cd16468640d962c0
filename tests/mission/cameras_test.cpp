// Cameras and scene animators: follow distance and height, orbit rates, the resting finger, the
// blinking pair in opposite phase.

#include "mission/cameras/CamRotate.h"
#include "mission/cameras/GamPlayCamRotate.h"
#include "mission/cameras/SmoothFollowCamera.h"
#include "mission/animators/imageonoff.h"
#include "mission/object_helpers.h"
#include "mission/animators/trucklightsonoff.h"
#include "tests/mission/driving_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

// Each test loads a layout into its own LayoutScene, steps it for a set number of frames and
// compares what the components did with expected values. Four of the five share this layout, so
// moving the car or a camera's start shifts the numbers they expect. The car sits off the origin
// and is turned 90 degrees, so a follow camera that ignored its target's position or heading would
// fail.
constexpr const char* kScene = R"({"objects": [
  {"name": "Car", "tag": "Player", "position": [10, 2, 5], "rotation": [0, 90, 0]},
  {"name": "Follow", "position": [0, 0, 0], "components": [{"type": "SmoothFollowCamera", "target": "Car"}]},
  {"name": "Orbit", "position": [10, 4, -5], "components": [{"type": "GamPlayCamRotate"}]},
  {"name": "Drag", "position": [0, 4, -8], "components": [{"type": "CamRotate", "vehicleRoot": "Car"}]},
  {"name": "Lamp", "components": [{"type": "trucklightsonoff"}]},
  {"name": "Sign", "components": [{"type": "imageonoff"}]}
]})";

TEST(CamerasTest, FollowCameraSettlesBehindAndAboveItsTarget) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  // 600 frames let the smoothing die out. With the car at (10, 2, 5) the camera should rest near
  // (4, 3.5, 5): 6 behind and 1.5 above.
  s.Seconds(10);
  const Vec3 cam = s.Find("Follow")->Position();
  const Vec3 car = s.Find("Car")->Position();
  EXPECT_NEAR(cam.y, car.y + 1.5f, 0.01f);
  const Vec3 flat(car.x - cam.x, 0, car.z - cam.z);
  EXPECT_NEAR(glm::length(flat), 6.0f, 0.05f);
  EXPECT_GT(flat.x, 5.9f);  // behind: the car faces +x
  // A dot product above 0.999 means the view is within about 2.6 degrees of the car's position.
  EXPECT_GT(glm::dot(s.Find("Follow")->Forward(), glm::normalize(car - cam)), 0.999f);
}

TEST(CamerasTest, FollowCameraWithoutAPlayerStaysPut) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(R"({"objects": [{"name": "Follow", "position": [1, 2, 3],
      "components": [{"type": "SmoothFollowCamera"}]}]})"));
  s.Seconds(1);
  // The comparison is exact, so even a slight drift over the 60 frames fails.
  EXPECT_EQ(s.Find("Follow")->Position(), Vec3(1, 2, 3));
}

TEST(CamerasTest, AutomaticOrbitSettlesAtItsRate) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  s.Seconds(3);
  EXPECT_NEAR(s.Get<GamPlayCamRotate>("Orbit")->x, 0.05f, 1e-4f);
  EXPECT_NEAR(s.Get<CamRotate>("Drag")->x, 0.1f, 1e-4f);
  // Orbiting keeps the distance to the car.
  EXPECT_NEAR(glm::length(s.Find("Orbit")->Position() - s.Find("Car")->Position()),
              glm::length(Vec3(0, 2, -10)), 1e-3f);
}

TEST(CamerasTest, ARestingFingerNeitherTurnsNorZooms) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  Input::Reset();
  Input::BeginTouch(1, Vec2(600, 300));
  s.Frames(1);
  // Frames steps only the runtime, so the test closes each input frame itself, after the
  // components have run.
  Input::EndFrame();
  for (int i = 0; i < 20; ++i) {  // drag right
    Input::MoveTouch(1, Vec2(600 + 5.0f * (i + 1), 300));
    s.Frames(1);
    Input::EndFrame();
  }
  auto* drag = s.Get<CamRotate>("Drag");
  EXPECT_GT(drag->x, 1.0f);
  EXPECT_LT(drag->fieldOfView, 60.0f);
  const float x = drag->x, fov = drag->fieldOfView;
  const Vec3 pos = s.Find("Drag")->Position();
  for (int i = 0; i < 10; ++i) {  // the finger rests
    s.Frames(1);
    Input::EndFrame();
  }
  EXPECT_FLOAT_EQ(drag->x, x);
  EXPECT_FLOAT_EQ(drag->fieldOfView, fov);
  EXPECT_NE(s.Find("Drag")->Position(), pos);  // it keeps turning by the last step
  Input::Reset();
}

TEST(CamerasTest, BlinkingPairRunsInOppositePhase) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  GameObject* lamp = s.Find("Lamp");
  GameObject* sign = s.Find("Sign");
  for (int step = 0; step < 6; ++step) {
    // 18 frames plus one more make a step of 19, about 0.317 s, in which the pair must swap once:
    // lamp off after step 0, on after step 1.
    s.Seconds(0.3);
    s.Frames(1);
    EXPECT_NE(lamp->active_self(), sign->active_self()) << "step " << step;
    EXPECT_EQ(lamp->active_self(), step % 2 == 1) << "step " << step;
  }
}

}  // namespace
}  // namespace md
