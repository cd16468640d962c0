/*
 * Keeps a separate flag for each reason to pause, raised and lowered by its own events, so the end
 * of one reason cannot cancel another.
 */
#include "platform/sdl/sdl_app_focus.h"

namespace md::sdl {

std::optional<bool> AppFocus::Handle(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
      case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
      case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
      case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
      default: return std::nullopt;
    }
  } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
    background_ = true;
  } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
    background_ = false;
  } else {
    return std::nullopt;
  }
  const bool paused = unfocused_ || minimized_ || hidden_ || background_;
  // Losing the focus and then being minimised reports true once; regaining the focus while still
  // minimised reports nothing.
  if (paused == paused_) return std::nullopt;
  paused_ = paused;
  return paused;
}

}  // namespace md::sdl
