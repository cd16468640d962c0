#pragma once
// The device services of the window build: vibration as gamepad rumble, screen-sleep inhibit,
// pointer visibility and lock, and addresses opened by the desktop's URL handler.

#include "platform/device.h"

struct SDL_Window;
struct _SDL_GameController;

namespace md::sdl {

class Input;

class DesktopDevice final : public Device {
 public:
  DesktopDevice(SDL_Window* window, Input* input) : window_(window), input_(input) { SetKeyboard(true); }

  // A default route in the kernel's table: as close to "online" as a desktop can tell without
  // sending anything.
  bool InternetReachable() const override;
  void Vibrate() override;
  void SetSleepTimeout(SleepTimeout timeout) override;
  void SetCursorVisible(bool visible) override;
  void SetCursorLocked(bool locked) override;

 protected:
  bool Launch(const std::string& url) override;

 private:
  SDL_Window* window_;
  Input* input_;
};

// Starts the desktop's handler for addresses (xdg-open) with `url` as its one argument, without
// a shell; the child is reaped in the background. False when it could not be started.
bool SpawnUrlHandler(const std::string& url, const char* handler = "xdg-open");

}  // namespace md::sdl
