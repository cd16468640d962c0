// Traffic lanes: the point and direction at a distance along the polyline, looped and open, and
// the lane following its object when that moves.

#include "mission/traffic/TrafficLane.h"
#include "tests/mission/driving_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Ring", "position": [100, 0, 0], "components": [{"type": "TrafficLane",
    "points": [[0, 0, 0], [10, 0, 0], [10, 0, 10], [10, 0, 10], [0, 0, 10]]}]},
  {"name": "Open", "components": [{"type": "TrafficLane", "loop": false,
    "points": [[0, 0, 0], [0, 0, 20], [5, 0, 20]]}]}
]})";

TEST(TrafficLaneTest, PointsAlongLoopedAndOpenLanes) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  const auto* ring = s.Get<TrafficLane>("Ring");
  const auto* open = s.Get<TrafficLane>("Open");
  EXPECT_FLOAT_EQ(ring->Length(), 40.0f);  // the repeated corner adds nothing
  EXPECT_FLOAT_EQ(open->Length(), 25.0f);
  struct Case {
    const TrafficLane* lane;
    float s;
    Vec3 point, direction;
  };
  const Case cases[] = {
      {ring, 0, {100, 0, 0}, {1, 0, 0}},
      {ring, 10, {110, 0, 0}, {1, 0, 0}},      // a corner belongs to the segment it ends
      {ring, 15, {110, 0, 5}, {0, 0, 1}},
      {ring, 35, {100, 0, 5}, {0, 0, -1}},     // the closing segment back to the start
      {ring, 45, {105, 0, 0}, {1, 0, 0}},      // wraps
      {ring, -5, {100, 0, 5}, {0, 0, -1}},     // and backwards
      {open, 22, {2, 0, 20}, {1, 0, 0}},
      {open, 99, {5, 0, 20}, {1, 0, 0}},       // held at the end
      {open, -3, {0, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    Vec3 dir;
    const Vec3 p = c.lane->PointAt(c.s, &dir);
    EXPECT_NEAR(glm::length(p - c.point), 0.0f, 1e-4f) << "s = " << c.s;
    EXPECT_NEAR(glm::length(dir - c.direction), 0.0f, 1e-4f) << "s = " << c.s;
  }
}

TEST(TrafficLaneTest, FollowsItsObjectAndItsPoints) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  auto* ring = s.Get<TrafficLane>("Ring");
  EXPECT_NEAR(ring->PointAt(5).x, 105.0f, 1e-4f);
  s.Find("Ring")->SetPosition(Vec3(0, 3, 0));
  EXPECT_NEAR(glm::length(ring->PointAt(5) - Vec3(5, 3, 0)), 0.0f, 1e-4f);
  ring->points[1] = Vec3(20, 0, 0);
  EXPECT_NEAR(ring->PointAt(15).x, 15.0f, 1e-4f);
}

}  // namespace
}  // namespace md
