#include "app/fatal_error.h"

#include "app/exit_codes.h"
#include "platform/log.h"
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <cstdio>

namespace md {
namespace {

std::string& LogPath() {
  static std::string path;
  return path;
}

}  // namespace

void SetFatalErrorLogPath(const std::string& path) { LogPath() = path; }

int ShowFatalError(const std::string& message, bool may_show_box) {
  std::fprintf(stderr, "missiondrive: %s\n", message.c_str());
  Log::SetConsoleEnabled(false);  // said once on stderr; the log file still gets it
  Log::Error("Cannot start: {}", message);
  Log::SetConsoleEnabled(true);
  if (!may_show_box) return kExitCannotStart;
  // A box needs a display; without one the line above is all a player can be told.
  const bool had_video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (had_video || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    if (!sdl::IsInvisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
      const std::string text =
          LogPath().empty() ? message : message + "\n\nThe log file has the details:\n" + LogPath();
      if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Mission Drive cannot start", text.c_str(), nullptr) != 0)
        Log::Warn("Cannot show the error in a message box: {}", SDL_GetError());
    }
    if (!had_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return kExitCannotStart;
}

}  // namespace md
