#include "platform/web/motion.h"

#include <gtest/gtest.h>

namespace md::web {
namespace {

// The browser reports the force holding the phone up in the portrait frame; the game wants
// gravity in g, in the frame of the screen as it is turned.
TEST(WebMotion, ReadingsTurnWithTheScreen) {
  constexpr float k = kStandardGravity;
  struct Case {
    const char* what;
    glm::vec3 reading;
    int angle;
    glm::vec3 game;
  };
  const Case cases[] = {
      {"flat, face up", {0, 0, k}, 90, {0, 0, -1}},
      {"upright in portrait", {0, k, 0}, 0, {0, -1, 0}},
      {"upright in landscape", {k, 0, 0}, 90, {0, -1, 0}},
      {"upright, landscape the other way", {-k, 0, 0}, 270, {0, -1, 0}},
      {"upside down in portrait", {0, -k, 0}, 180, {0, -1, 0}},
      {"landscape, right edge tilted down", {0, k * 0.5f, k * 0.5f}, 90, {0.5f, 0, -0.5f}},
      {"an angle off the quarter rounds to it", {k, 0, 0}, 100, {0, -1, 0}},
      {"a negative angle", {-k, 0, 0}, -90, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const glm::vec3 g = GameAcceleration(c.reading, c.angle);
    EXPECT_NEAR(g.x, c.game.x, 1e-5f);
    EXPECT_NEAR(g.y, c.game.y, 1e-5f);
    EXPECT_NEAR(g.z, c.game.z, 1e-5f);
  }
}

}  // namespace
}  // namespace md::web
