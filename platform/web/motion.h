#pragma once
// The browser's motion reading turned into the game's accelerometer.
//
// A browser reports accelerationIncludingGravity in m/s² in the device's natural (portrait)
// frame, as the force that holds the phone up: lying flat face up it reads (0, 0, +9.81). The
// game reads gravity in units of g in the frame of the screen as the player holds it: flat face
// up is (0, 0, -1), and tilting the screen's right edge down moves gravity into +x. The screen's
// orientation angle (0, 90, 180, 270: how far the content is turned against the natural frame)
// turns one into the other.

#include <glm/glm.hpp>

namespace md::web {

inline constexpr float kStandardGravity = 9.80665f;

glm::vec3 GameAcceleration(glm::vec3 including_gravity, int orientation_degrees);

// Listens to the page's devicemotion events (browser build only).
class Motion {
 public:
  Motion();
  ~Motion();
  Motion(const Motion&) = delete;
  Motion& operator=(const Motion&) = delete;
  // True once a reading with gravity has arrived; `out` is the latest in the game's frame.
  bool Latest(glm::vec3& out) const;

  struct State;  // what the page's event handler fills in (web_motion.cpp)

 private:
  State* state_;
};

}  // namespace md::web
