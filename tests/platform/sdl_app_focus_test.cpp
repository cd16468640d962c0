// The window's and the system's events turned into the application's pause and resume.

#include "platform/sdl/sdl_app_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace md {
namespace {

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event App(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Each event, and what the application should hear after it: "pause", "resume" or "".
struct Step {
  SDL_Event event;
  std::string heard;
};

TEST(AppFocus, PausesWhileAnyReasonHoldsAndResumesOnceNoneDoes) {
  const std::vector<Step> steps = {
      {Window(SDL_WINDOWEVENT_SHOWN), ""},         // start-up: already in front
      {Window(SDL_WINDOWEVENT_FOCUS_GAINED), ""},
      {Window(SDL_WINDOWEVENT_FOCUS_LOST), "pause"},
      {Window(SDL_WINDOWEVENT_MINIMIZED), ""},     // still paused: no second pause
      {Window(SDL_WINDOWEVENT_FOCUS_GAINED), ""},  // minimised still
      {Window(SDL_WINDOWEVENT_RESTORED), "resume"},
      {Window(SDL_WINDOWEVENT_MOVED), ""},
      {Window(SDL_WINDOWEVENT_HIDDEN), "pause"},
      {Window(SDL_WINDOWEVENT_SHOWN), "resume"},
      {App(SDL_APP_WILLENTERBACKGROUND), "pause"},
      {App(SDL_APP_DIDENTERFOREGROUND), "resume"},
      {App(SDL_KEYDOWN), ""},
  };
  sdl::AppFocus focus;
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto changed = focus.Handle(steps[i].event);
    const std::string heard = !changed ? "" : *changed ? "pause" : "resume";
    EXPECT_EQ(heard, steps[i].heard) << "event " << i;
  }
  EXPECT_FALSE(focus.paused());
}

}  // namespace
}  // namespace md
