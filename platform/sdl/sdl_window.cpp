/*
 * Opens the game window with its OpenGL context and wraps the SDL calls that act on them later.
 * Create works in a fixed order: video subsystem, driver check, GL attributes, window, context,
 * then vsync and fullscreen. A failing step up to the context returns nullptr and fills the error
 * text if the caller passed one. The other methods work on the window and context handles stored
 * there, and the destructor releases them in reverse order.
 */
#include "platform/sdl/sdl_window.h"

#include "platform/log.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

namespace md::sdl {

// A null driver, which SDL reports while video is not running, counts as not invisible.
bool IsInvisibleVideoDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL may settle on a driver that draws nowhere; only run there when asked.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // The match must be exact: "dummy" in use passes when SDL_VIDEODRIVER is "dummy", but is refused
  // when the variable is unset or names something else.
  if (IsInvisibleVideoDriver(driver) && !(asked && std::strcmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY leads to one";
    return nullptr;
  }
  // From here an early return destroys this half-built object, so the destructor has to cope with
  // a null window or context.
  auto w = std::unique_ptr<Window>(new Window());
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  w->dialect_ = gl::ShaderDialect::kEs300;
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  // SDL reads these attributes when it creates the window and the context, so they all have to be
  // set before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 320, 180);
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    if (error) *error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  // The swap interval and the glGetString calls below act on the current context, so this comes
  // before them.
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->SetVsync(options.vsync);
  if (options.fullscreen) w->SetFullscreen(true);
  Log::Info("Window: {}x{}, {} ({})", options.width, options.height,
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return w;
}

// The context goes before the window it was made for, and video shuts down last.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetFullscreen(bool fullscreen) {
  // The stored flag changes after SDL accepts the switch, so a refusal leaves fullscreen()
  // reporting the earlier state.
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warn("Window: cannot switch fullscreen: {}", SDL_GetError());
    return;
  }
  fullscreen_ = fullscreen;
}

bool Window::SetVsync(bool on) {
  if (!on) {
    SDL_GL_SetSwapInterval(0);
    vsync_ = false;
    return true;
  }
  // An interval of -1 asks for adaptive vsync; if the driver refuses, 1 asks for the plain kind.
  // vsync_ ends up false when both fail.
  vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync_) Log::Warn("Window: the driver has no vsync: {}", SDL_GetError());
  return vsync_;
}

void Window::SetSize(int width, int height) {
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

int Window::RefreshRate() const {
  SDL_DisplayMode mode{};
  // SDL gives a rate of 0 when the screen does not specify one, so that falls through to 60 like a
  // failed query.
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

void Window::UsableScreenSize(int& width, int& height) const {
  SDL_Rect r{0, 0, 0, 0};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // Without a display index or a non-empty usable area, the window's own size stands in, so
  // callers still get a size to work with.
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
    SDL_GetWindowSize(window_, &width, &height);
    return;
  }
  width = r.w;
  height = r.h;
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }
void Window::WindowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }
void Window::Raise() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }
void Window::Refresh() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

}  // namespace md::sdl
