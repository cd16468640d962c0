#include "mission/hud/Minimap.h"

#include <gtest/gtest.h>

namespace md {
namespace {

struct MapCase {
  Vec3 point;
  Vec2 shown;
  bool rim;
};

TEST(Minimap, PointsMapNorthUpAndFarOnesStayOnTheRimPointingTheWay) {
  const Vec3 centre(100, 0, 50);
  for (const MapCase& c : {MapCase{{100, 5, 50}, {0, 0}, false},      // the player itself
                           MapCase{{175, 0, 50}, {45, 0}, false},      // 75 m east, half range
                           MapCase{{100, 0, 200}, {0, 90}, false},     // 150 m north, the rim
                           MapCase{{100, 0, -550}, {0, -90}, true},    // far south: held on the rim
                           MapCase{{400, 0, 350}, {63.64f, 63.64f}, true}}) {  // far north-east
    bool rim = false;
    const Vec2 at = Minimap::MapOffset(centre, c.point, 150.0f, 90.0f, &rim);
    EXPECT_NEAR(at.x, c.shown.x, 0.01f);
    EXPECT_NEAR(at.y, c.shown.y, 0.01f);
    EXPECT_EQ(rim, c.rim);
  }
}

}  // namespace
}  // namespace md
