#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 on phones), resizable,
// windowed or fullscreen (desktop resolution, no mode switch).

#include "platform/gl/shaders.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace md::sdl {

// True for SDL's video drivers that show nothing (offscreen, dummy): SDL falls back on them when
// there is no display, and a game window there would play unseen.
bool IsInvisibleVideoDriver(const char* driver);

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // benchmarks and tests that want a context but no window on screen
  std::string title = "Mission Drive";
};

class Window {
 public:
  // nullptr with the reason when there is no display or no suitable GL context.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetFullscreen(bool fullscreen);
  // Swaps wait for the screen's refresh (adaptive where the driver has it); false when the driver
  // refused, and the swaps then do not wait.
  bool SetVsync(bool on);
  bool vsync() const { return vsync_; }
  // The window's size in screen units when not fullscreen.
  void SetSize(int width, int height);
  // The refresh rate of the screen the window is on, in Hz (60 when the screen does not say).
  int RefreshRate() const;
  // The usable area of the screen the window is on (without panels and docks), in screen units.
  void UsableScreenSize(int& width, int& height) const;
  bool fullscreen() const { return fullscreen_; }
  // Size of what is drawn, in pixels (larger than the window size on high-density screens).
  void DrawableSize(int& width, int& height) const;
  // Window size in the units of mouse and touch events.
  void WindowSize(int& width, int& height) const;
  void Swap();
  // Brings the window to the front with the input focus (restored first when minimised).
  void Raise();
  // After a resize: makes the context take up the drawable's new size.
  void Refresh();
  gl::ShaderDialect dialect() const { return dialect_; }
  SDL_Window* raw() const { return window_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
  gl::ShaderDialect dialect_ = gl::ShaderDialect::kDesktop330;
};

}  // namespace md::sdl
