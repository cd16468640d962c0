#include "app/window_main.h"

#include "app/app_pause.h"
#include "app/runner.h"
#include "app/window_steps.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"
#include "platform/render/ui_draw.h"
#include "platform/sdl/sdl_app_focus.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui/screen.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace md {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool WriteScreenshot(gl::GlRenderer& renderer, const std::string& path) {
  Image img;
  std::string why;
  if (!renderer.ReadPixels(img) || !WritePng(path, img, &why)) {
    Log::Error("Screenshot: {}", why.empty() ? "cannot read the frame" : why);
    return false;
  }
  Log::Info("Screenshot: {} ({}x{})", path, img.width, img.height);
  return true;
}

void WireUi(gl::GlRenderer& renderer, Game& game) {
  renderer.build_ui = [&game](UiBatch& batch, int w, int h) { DrawUi(game.runtime(), batch, w, h); };
}

// --- headless picture ------------------------------------------------------------------------

int RunHeadlessPicture(Game& game) {
  const AppOptions& o = game.options();
  std::string why;
  auto context = gl::HeadlessContext::Create(&why);
  if (!context) {
    std::fprintf(stderr, "missiondrive: no offscreen GL for --screenshot: %s\n", why.c_str());
    return 2;
  }
  gl::RendererOptions ro;
  ro.offscreen = true;
  auto renderer = gl::GlRenderer::Create(ro, &why);
  if (!renderer) {
    std::fprintf(stderr, "missiondrive: renderer: %s\n", why.c_str());
    return 2;
  }
  if (!game.Start()) {
    std::fprintf(stderr, "missiondrive: %s\n", game.error().c_str());
    return 2;
  }
  const int w = o.window_width, h = o.window_height;
  ui::Screen::SetSize(game.runtime(), w, h);
  WireUi(*renderer, game);
  game.runtime().on_draw = [&] { renderer->RenderFrame(w, h); };
  const double dt = o.frame_step;
  const auto frames = static_cast<long>(o.screenshot_after / dt + 0.5);
  for (long f = 0; f <= frames; ++f) {
    game.Frame(dt);
    // Each frame finishes before the next starts, as a window's swap would see to.
    glFinish();
    if (f == 0) Log::Info("First frame drawn {:.3f} s after start", ProcessAgeSeconds());
    if (Device::Get().QuitRequested()) break;
  }
  return WriteScreenshot(*renderer, *o.screenshot) ? 0 : 1;
}

// --- the window ------------------------------------------------------------------------------

// One frame of the window: SDL's events into the input, the game's frame (which draws), the swap.
struct WindowFrame {
  Game& game;
  sdl::Window& window;
  sdl::Input& input;
  WindowScriptInput* script = nullptr;  // a --script run: its keys, pad and autopilot
  bool quit = false;
  int dw = 0, dh = 0;

  void Sizes() {
    int ww = 0, wh = 0;
    window.Refresh();
    window.DrawableSize(dw, dh);
    window.WindowSize(ww, wh);
    input.SetSizes(ww, wh, dw, dh);
    ui::Screen::SetSize(game.runtime(), dw, dh);
  }

  void Run(double dt) {
    Runtime& rt = game.runtime();
    if (script) script->BeforeFrame(rt);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        if (script) Log::Warn("The window was closed; the script plays on to its end");
        else quit = true;
      }
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
        Sizes();
      // A script run hears only the window events its script pushed: where the desktop puts
      // the focus does not change its run.
      if (!script || WindowScriptInput::IsScripted(e)) {
        if (auto paused = focus.Handle(e)) {
          Log::Info("Application {}", *paused ? "paused" : "resumed");
          SetApplicationPaused(rt, *paused);
        }
      }
      input.Handle(e);
    }
    input.Update(static_cast<float>(dt));
    game.Frame(dt);
    window.Swap();
  }

  sdl::AppFocus focus;
};

int RunScriptInWindow(Game& game, WindowFrame& frame, const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  WindowScriptInput script_input(SDL_GetWindowID(frame.window.raw()), frame.input);
  frame.script = &script_input;
  Runner runner(game);
  runner.SetFrameDriver([&frame](double dt) { frame.Run(dt); });
  const auto report = runner.Run(text.str());
  frame.script = nullptr;
  std::cout << Runner::Print(report) << std::endl;
  return report["passed"].get<bool>() ? 0 : 1;
}

int RunWindow(Game& game) {
  const AppOptions& o = game.options();
  sdl::WindowOptions wo;
  wo.width = o.window_width;
  wo.height = o.window_height;
  wo.fullscreen = o.fullscreen;
  wo.vsync = !o.script;  // a script runs at its own fixed step, as fast as it can draw
  std::string why;
  auto window = sdl::Window::Create(wo, &why);
  if (!window) {
    std::fprintf(stderr, "missiondrive: %s (use --headless to run without a window)\n", why.c_str());
    return 2;
  }
  gl::RendererOptions ro;
  ro.dialect = window->dialect();
  auto renderer = gl::GlRenderer::Create(ro, &why);
  if (!renderer) {
    std::fprintf(stderr, "missiondrive: renderer: %s\n", why.c_str());
    return 2;
  }
  sdl::Input input;
  sdl::DesktopDevice device(window->raw(), &input);
  game.UseDevice(&device);
  if (!game.Start()) {
    std::fprintf(stderr, "missiondrive: %s\n", game.error().c_str());
    // A player who started the game from a menu sees no console: say it in the window too
    // (not in a scripted run, which nobody is there to dismiss).
    if (!o.script) {
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Mission Drive", game.error().c_str(),
                               window->raw());
    }
    return 2;
  }
  Runtime& rt = game.runtime();

  WindowFrame frame{game, *window, input};
  frame.Sizes();
  WireUi(*renderer, game);
  rt.on_draw = [&] { renderer->RenderFrame(frame.dw, frame.dh); };

  sdl::ConnectUi(input, rt);
  input.on_fullscreen = [&] { window->SetFullscreen(!window->fullscreen()); };
  int shots = 0;
  bool shot_requested = false;
  input.on_screenshot = [&] { shot_requested = true; };

  if (o.script) {
    // No sound device: the mixer keeps time with the frames, as in a headless run.
    const int rc = RunScriptInWindow(game, frame, *o.script);
    rt.on_draw = nullptr;
    Device::Bind(nullptr);
    return rc;
  }

  std::unique_ptr<sdl::AudioOutput> audio;
  bool first = true;
  auto last = Clock::now();
  const auto started = Clock::now();
  double game_time = 0.0;
  bool screenshot_done = false;
  while (!frame.quit) {
    const auto frame_start = Clock::now();
    const double dt = first ? 1.0 / 60 : std::chrono::duration<double>(frame_start - last).count();
    last = frame_start;
    frame.Run(dt);
    game_time += dt;
    if (shot_requested) {
      shot_requested = false;
      const auto dir = game.data_dir() / "screenshots";
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      WriteScreenshot(*renderer, (dir / ("missiondrive-" + std::to_string(++shots) + ".png")).string());
    }
    if (o.screenshot && !screenshot_done && game_time >= o.screenshot_after) {
      screenshot_done = true;
      if (!WriteScreenshot(*renderer, *o.screenshot)) return 1;
      frame.quit = true;
    }
    if (first) {
      first = false;
      Log::Info("First frame drawn {:.3f} s after start ({:.3f} s in the game loop)", ProcessAgeSeconds(),
                Since(started));
      // Sound starts after the first picture: opening a device can take a while.
      std::string audio_why;
      audio = sdl::AudioOutput::Open(&audio_why);
      if (!audio) Log::Info("Audio: no output device ({}); playing silently", audio_why);
    }
    if (Device::Get().QuitRequested()) frame.quit = true;
    // Without vsync (a virtual display) keep to about 60 frames a second.
    const double spent = Since(frame_start);
    if (spent < 1.0 / 62) SDL_Delay(static_cast<Uint32>((1.0 / 62 - spent) * 1000));
  }
  audio.reset();
  rt.on_draw = nullptr;
  Device::Bind(nullptr);
  return 0;
}

}  // namespace

bool WantsWindowLoop(const AppOptions& options) {
  if (options.script) return !options.headless;
  return !options.headless || options.screenshot.has_value();
}

int RunWindowLoop(Game& game) {
  return game.options().headless ? RunHeadlessPicture(game) : RunWindow(game);
}

double ProcessAgeSeconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot) comes after the command name in parentheses.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double start = std::stod(field.empty() ? "0" : field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - start;
}

}  // namespace md
