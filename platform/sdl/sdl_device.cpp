/*
 * Carries device requests out through SDL, the gamepad input and the desktop. Reachability is read
 * afresh from the kernel's routing table on each call. Opening an address goes through Launch to
 * SpawnUrlHandler, which starts a separate process and does not wait for it to finish.
 */
#include "platform/sdl/sdl_device.h"

#include "platform/log.h"
#include "platform/sdl/sdl_input.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// POSIX leaves this declaration to the program; the handler inherits the environment through it.
extern char** environ;

namespace md::sdl {

bool DesktopDevice::InternetReachable() const {
  std::ifstream routes("/proc/net/route");
  if (!routes) return true;  // not Linux: assume so rather than hide online features
  std::string line;
  std::getline(routes, line);  // header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface, destination;
    fields >> iface >> destination;
    if (destination == "00000000" && iface != "lo") return true;
  }
  return false;
}

void DesktopDevice::Vibrate() {
  if (!input_ || !input_->Rumble(0.6f, 0.6f, 400)) Log::Debug("Device: vibrate (no gamepad to rumble)");
}

void DesktopDevice::SetSleepTimeout(SleepTimeout timeout) {
  if (timeout == SleepTimeout::kNever) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

void DesktopDevice::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void DesktopDevice::SetCursorLocked(bool locked) {
  if (window_) SDL_SetWindowGrab(window_, locked ? SDL_TRUE : SDL_FALSE);
}

bool DesktopDevice::Launch(const std::string& url) { return SpawnUrlHandler(url); }

bool SpawnUrlHandler(const std::string& url, const char* handler) {
  // An argument vector, never a command line: nothing in the address is read by a shell.
  std::string program = handler;
  // argv needs writable strings, so both are copied.
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, handler, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error code itself, so strerror gets rc and not errno.
  if (rc != 0) {
    Log::Error("Device: cannot start {}: {}", handler, std::strerror(rc));
    return false;
  }
  // waitpid blocks until the handler exits, hence a thread; pid is captured by value because the
  // thread outlives this call.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace md::sdl
