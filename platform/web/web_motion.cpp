// The page's devicemotion events (browser build only; the conversion is in motion.cpp).
#include "platform/web/motion.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace md::web {
namespace {

// In degrees. The fallback, window.orientation, can be negative (-90), and a page with neither
// gives 0.
EM_JS(int, md_screen_angle, (), {
  if (screen.orientation && typeof screen.orientation.angle === "number") return screen.orientation.angle;
  return typeof window.orientation === "number" ? window.orientation : 0;
});

}  // namespace

// The last usable reading, in the device's own axes; have stays true once one has arrived.
struct Motion::State {
  bool have = false;
  glm::vec3 device{0.0f};
};

namespace {

EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
  auto* s = static_cast<Motion::State*>(user);
  if (!(e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY)) return 0;
  const glm::vec3 g(static_cast<float>(e->accelerationIncludingGravityX),
                    static_cast<float>(e->accelerationIncludingGravityY),
                    static_cast<float>(e->accelerationIncludingGravityZ));
  // Desktop browsers send events with nothing in them.
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z) || glm::length(g) < 0.5f) return 0;
  s->device = g;
  s->have = true;
  return 0;
}

}  // namespace

Motion::Motion() : state_(new State) { emscripten_set_devicemotion_callback(state_, 0, &OnMotion); }

Motion::~Motion() {
  // state_ is the callback's user pointer: unregister before the delete, or a later event would
  // write into freed memory.
  emscripten_set_devicemotion_callback(nullptr, 0, nullptr);
  delete state_;
}

// Leaves out alone until there is a first reading. The screen angle is asked for here, not when
// the event came, so a turned screen counts at once.
bool Motion::Latest(glm::vec3& out) const {
  if (!state_->have) return false;
  out = GameAcceleration(state_->device, md_screen_angle());
  return true;
}

}  // namespace md::web
