#pragma once
// Whether the application is in the background, from SDL's window and system events: on a
// desktop the window lost the focus, was minimised or hidden; on a phone the system sent it to
// the background. Any one of these pauses; the application resumes once none holds.

#include <SDL.h>

#include <optional>

namespace md::sdl {

class AppFocus {
 public:
  // The new state (true: paused) when this event changed it; nullopt otherwise.
  std::optional<bool> Handle(const SDL_Event& event);
  bool paused() const { return paused_; }

 private:
  bool unfocused_ = false;
  bool minimized_ = false;
  bool hidden_ = false;
  bool background_ = false;
  bool paused_ = false;
};

}  // namespace md::sdl
