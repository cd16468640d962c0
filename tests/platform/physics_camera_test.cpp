// The driving camera: behind and above the vehicle at its set distance for a car, further back
// and higher for a long, tall vehicle, straight above it in top-down mode.

#include "platform/physics_camera.h"
#include "tests/mission/driving_fixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <string>

namespace md {
namespace {

// A vehicle with one solid box of `size` (its bottom on the ground) and a trigger on its roof that
// must not count, followed by the camera.
std::string Scene(float length, float height) {
  const std::string l = std::to_string(length), h = std::to_string(height), half = std::to_string(height / 2);
  return R"({"objects": [
    {"name": "Car", "tag": "Player", "components": [
       {"type": "BoxCollider", "size": [2, )" + h + ", " + l + R"(], "center": [0, )" + half + R"(, 0]},
       {"type": "BoxCollider", "size": [1, 6, 1], "center": [0, 6, 0], "isTrigger": true}]},
    {"name": "Camera", "components": [{"type": "VehicleCamera"}]}]})";
}

TEST(VehicleCameraTest, FollowsACarAtItsDistanceAndABigVehicleFurtherBackAndHigher) {
  struct Case {
    float length, height, distance, camera_height;
  } cases[] = {
      {4.2f, 1.9f, 6.5f, 2.4f},                       // a car: as set
      {7.5f, 3.2f, 6.5f + 3.0f * 0.7f, 2.4f + 1.2f * 1.1f},  // a box truck
  };
  for (const Case& c : cases) {
    testing::LayoutScene s;
    ASSERT_TRUE(s.Load(Scene(c.length, c.height)));
    s.Frames(1);
    const Vec3 at = s.Find("Camera")->Position() - s.Find("Car")->Position();
    EXPECT_NEAR(-at.z, c.distance, 1e-3) << c.length;
    EXPECT_NEAR(at.y, c.camera_height, 1e-3) << c.length;
    s.Get<VehicleCamera>("Camera")->TopDownMode();
    s.Get<VehicleCamera>("Camera")->Snap();
    s.Frames(1);
    EXPECT_NEAR(s.Find("Camera")->Position().y, 26.0f, 1e-3) << "top-down keeps its height";
  }
}

TEST(VehicleCameraTest, SwingsBackBehindTheCarAfterTurnsTheLongWayRound) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(Scene(4.2f, 1.9f)));
  GameObject* car = s.Find("Car");
  s.Frames(1);
  // Three and a quarter turns to the right, a frame a step, then a stop facing east.
  for (int i = 0; i <= 13 * 30; ++i) {
    car->SetRotation(glm::angleAxis(glm::radians(3.0f * static_cast<float>(i)), Vec3(0, 1, 0)));
    s.Frames(1);
  }
  s.Frames(120);
  const Vec3 back = s.Find("Camera")->Position() - car->Position();
  EXPECT_NEAR(back.x, -6.5f, 0.05f);  // behind a car that faces +x
  EXPECT_NEAR(back.z, 0.0f, 0.05f);
}

}  // namespace
}  // namespace md
