#include "platform/web/motion.h"

#include <cmath>

namespace md::web {

glm::vec3 GameAcceleration(glm::vec3 g, int orientation_degrees) {
  int turn = ((orientation_degrees % 360) + 360) % 360;
  turn = (turn + 45) / 90 % 4;  // to the nearest quarter
  // Components in the screen's frame: the device's, turned by the orientation angle.
  glm::vec3 s = g;
  switch (turn) {
    case 1: s = {-g.y, g.x, g.z}; break;
    case 2: s = {-g.x, -g.y, g.z}; break;
    case 3: s = {g.y, -g.x, g.z}; break;
    default: break;
  }
  // The browser reports the holding force; the game wants gravity itself.
  return -s / kStandardGravity;
}

}  // namespace md::web
