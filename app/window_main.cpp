#include "app/window_main.h"

#include "app/app_pause.h"
#include "app/exit_codes.h"
#include "app/fatal_error.h"
#include "app/frame_pacing.h"
#include "app/screenshot_file.h"
#include "core/keys.h"
#include "platform/key_bindings.h"
#include "app/runner.h"
#include "app/window_steps.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/render/perf_overlay.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_renderer.h"
#include "platform/instance_lock.h"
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

// How long a second copy waits for the first to come forward: the first answers between two
// frames, and one still loading its first scene answers when that is done.
constexpr double kOwnerAnswerSeconds = 10.0;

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
  if (!context) return ShowFatalError("no offscreen OpenGL for --screenshot: " + why, false);
  gl::RendererOptions ro;
  ro.offscreen = true;
  auto renderer = gl::GlRenderer::Create(ro, &why);
  if (!renderer) return ShowFatalError("renderer: " + why, false);
  if (!game.Start()) return ShowFatalError(game.error(), false);
  const int w = o.window_width, h = o.window_height;
  ui::Screen::SetSize(game.runtime(), w, h);
  WireUi(*renderer, game);
  game.runtime().on_draw = [&] { renderer->RenderFrame(w, h); };
  PerfOverlay& overlay = PerfOverlay::Of(game.runtime());
  auto last = Clock::now();
  const double dt = o.frame_step;
  const auto frames = static_cast<long>(o.screenshot_after / dt + 0.5);
  for (long f = 0; f <= frames; ++f) {
    game.Frame(dt);
    // Each frame finishes before the next starts, as a window's swap would see to.
    glFinish();
    const auto now = Clock::now();
    overlay.frames.Record(std::chrono::duration<double>(now - last).count());
    last = now;
    if (f == 0) Log::Info("First frame drawn {:.3f} s after start", ProcessAgeSeconds());
    if (Device::Get().QuitRequested()) break;
  }
  return WriteScreenshot(*renderer, *o.screenshot) ? kExitOk : kExitFailed;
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
    // A window dragged to another size is where the settings' size arrows start from.
    if (DisplayControl& d = DisplayControl::Of(game.runtime()); d.has_window && !window.fullscreen())
      d.current.size = {ww, wh};
  }

  void Run(double dt) {
    Runtime& rt = game.runtime();
    // The overlay's frame times are the wall clock's, start to start, whatever step the game takes.
    const auto now = Clock::now();
    if (started) PerfOverlay::Of(rt).frames.Record(std::chrono::duration<double>(now - last_start).count());
    last_start = now;
    started = true;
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
  Clock::time_point last_start{};
  bool started = false;
};

// The driving keys and gamepad controls the store holds, said in the log when they are not the
// defaults.
void UseStoredControls(sdl::Input& input) {
  const KeyBindings keys = KeyBindings::Load();
  const PadBindings pad = PadBindings::Load();
  input.SetBindings(keys);
  input.SetPadBindings(pad);
  auto list = [](const auto& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  if (keys.keys != KeyBindings{}.keys) Log::Info("Input: driving keys {}", list(keys.keys));
  if (pad.buttons != PadBindings{}.buttons) Log::Info("Input: gamepad driving controls {}", list(pad.buttons));
}

int RunScriptInWindow(Game& game, WindowFrame& frame, gl::GlRenderer& renderer, const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  WindowScriptInput script_input(SDL_GetWindowID(frame.window.raw()), frame.input);
  frame.script = &script_input;
  Runner runner(game);
  runner.SetFrameDriver([&frame](double dt) { frame.Run(dt); });
  // "quit" and "restart" keep the window: the new game draws into it and hears its input.
  runner.SetGameChanged([&game, &frame, &renderer, &script_input] {
    script_input.SetAutopilot(WindowScriptInput::Autopilot::kOff);
    if (!game.running()) return;
    frame.Sizes();
    game.runtime().on_draw = [&frame, &renderer] { renderer.RenderFrame(frame.dw, frame.dh); };
    sdl::ConnectUi(frame.input, game.runtime());
    // As a new start would: the controls the store holds, and the settings pages' hook to change them.
    UseStoredControls(frame.input);
    DisplayControl& display = DisplayControl::Of(game.runtime());
    display.rebind = [&frame](const KeyBindings& keys) { frame.input.SetBindings(keys); };
    display.rebind_pad = [&frame](const PadBindings& pad) { frame.input.SetPadBindings(pad); };
  });
  // The window's own picture: the moment drawn again into the back buffer and read from there.
  runner.SetPictureTaker([&frame, &renderer](const std::string& file) -> StepResult {
    renderer.RenderFrame(frame.dw, frame.dh);
    Image img;
    std::string why;
    if (!renderer.ReadPixels(img)) return {false, "cannot read the window's frame"};
    if (!WritePng(file, img, &why)) return {false, "cannot write " + file + ": " + why};
    return {true, "wrote " + file + " (" + std::to_string(img.width) + "x" + std::to_string(img.height) + ")"};
  });
  const auto report = runner.Run(text.str());
  frame.script = nullptr;
  std::cout << Runner::Print(report) << std::endl;
  return report["passed"].get<bool>() ? 0 : 1;
}

// Where the time before the first picture goes, logged with it (the process's age has the
// kernel's 10 ms grain; the stages after it are measured finely).
struct StartupClock {
  std::string stages;
  Clock::time_point last = Clock::now();
  void Mark(const char* stage) {
    const auto now = Clock::now();
    stages += (stages.empty() ? "" : ", ") + std::string(stage) + " " +
              std::to_string(static_cast<int>(std::chrono::duration<double, std::milli>(now - last).count() + 0.5)) + " ms";
    last = now;
  }
};

int RunWindow(Game& game) {
  const AppOptions& o = game.options();
  StartupClock startup;
  startup.stages = "before the window " + std::to_string(static_cast<int>(ProcessAgeSeconds() * 1000.0 + 0.5)) + " ms";
  sdl::WindowOptions wo;
  wo.width = o.window_width;
  wo.height = o.window_height;
  wo.fullscreen = o.fullscreen;
  wo.vsync = !o.script;  // a script runs at its own fixed step, as fast as it can draw
  std::string why;
  const bool player_run = !o.script;  // a player is in front of it: errors come in a box too
  // The folder is taken before a window opens: a player who starts the game a second time gets
  // the first window brought forward, not a second one (an unattended script run is refused).
  if (!game.ClaimDataFolder()) {
    if (player_run && game.taken_by() >= 0) {
      const auto answer = InstanceLock::AskOwnerToShow(game.data_dir(), game.taken_by(), kOwnerAnswerSeconds);
      if (answer == InstanceLock::Answer::kShown) {
        const std::string said = "the game is already running on the data folder " + game.data_dir().string() +
                                 "; its window was brought to the front";
        std::fprintf(stderr, "missiondrive: %s\n", said.c_str());
        Log::SetConsoleEnabled(false);  // said once on stderr; the log file still gets it
        Log::Info("Not started: {}", said);
        Log::SetConsoleEnabled(true);
        return kExitOk;
      }
    }
    return ShowFatalError(game.error(), player_run);
  }
  startup.Mark("configuration");
  auto window = sdl::Window::Create(wo, &why);
  if (!window) return ShowFatalError(why + " (--headless runs without a window)", player_run);
  startup.Mark("window");
  gl::RendererOptions ro;
  ro.dialect = window->dialect();
  auto renderer = gl::GlRenderer::Create(ro, &why);
  if (!renderer) return ShowFatalError("the renderer cannot start: " + why, player_run);
  startup.Mark("renderer");
  sdl::Input input;
  sdl::DesktopDevice device(window->raw(), &input);
  game.UseDevice(&device);
  if (!game.Start()) {
    game.UseDevice(nullptr);
    return ShowFatalError(game.error(), player_run);
  }
  startup.Mark("game");
  Runtime& rt = game.runtime();
  game.OnShowRequest([&window] {
    Log::Info("Another copy of the game was started on this data folder; this window comes to the front");
    window->Raise();
    return true;
  });
  struct ForgetWindow {
    Game& game;
    ~ForgetWindow() { game.OnShowRequest(nullptr); }
  } forget_window{game};
  // The saved display settings; a script keeps its fixed size and draws as fast as it can.
  FramePacing pacing;
  pacing.refresh_hz = window->RefreshRate();
  pacing.vsync = false;
  // The player's controls, scripts included (they play with what an earlier run stored).
  UseStoredControls(input);
  // A player's own gamepad mappings, beside the saved game (SDL_GAMECONTROLLERCONFIG_FILE works too).
  const auto mappings = game.data_dir() / "gamecontrollerdb.txt";
  if (std::error_code ec; std::filesystem::exists(mappings, ec) && input.LoadMappings(mappings.string()) < 0)
    Log::Warn("Input: cannot read the gamepad mappings in {}: {}", mappings.string(), SDL_GetError());
  if (!o.script) {
    if (!o.size_given) window->SetSize(keys::kWindowWidth.Get(), keys::kWindowHeight.Get());
    if (!o.fullscreen && keys::kFullscreen.Get() == 1) window->SetFullscreen(true);
    // Vsync asked for but refused by the driver (a virtual display) still paces to the refresh.
    const bool vsync = keys::kVSync.Get() != 0;
    const bool synced = window->SetVsync(vsync);
    pacing.vsync = vsync;
    pacing.cap = keys::kFrameCap.Get();
    Log::Info("Display: {} Hz, vsync {}, frame cap {}", pacing.refresh_hz,
              !vsync ? "off" : synced ? "on" : "asked for (the driver has none: paced by the clock)",
              pacing.cap > 0 ? std::to_string(pacing.cap) : std::string("none"));
  }

  // What the settings screens may change, and how the window follows them.
  DisplayControl& display = DisplayControl::Of(rt);
  display.has_window = true;
  {
    WindowSettings& now = display.current;
    window->WindowSize(now.size.width, now.size.height);
    now.fullscreen = window->fullscreen();
    now.vsync = pacing.vsync;
    now.frame_cap = pacing.cap;
    int sw = 0, sh = 0;
    window->UsableScreenSize(sw, sh);
    display.sizes = OfferedWindowSizes({sw, sh}, now.size);
  }
  display.apply = [&window, &pacing](const WindowSettings& want) {
    if (want.fullscreen != window->fullscreen()) window->SetFullscreen(want.fullscreen);
    if (!window->fullscreen()) {
      int ww = 0, wh = 0;
      window->WindowSize(ww, wh);
      if (ww != want.size.width || wh != want.size.height) window->SetSize(want.size.width, want.size.height);
    }
    if (want.vsync != window->vsync() || want.vsync != pacing.vsync) window->SetVsync(want.vsync);
    pacing.vsync = want.vsync;
    pacing.cap = want.frame_cap;
    Log::Info("Display: {}x{}{}, vsync {}, frame cap {}", want.size.width, want.size.height,
              want.fullscreen ? " (fullscreen)" : "", want.vsync ? "on" : "off",
              want.frame_cap > 0 ? std::to_string(want.frame_cap) : std::string("none"));
  };
  display.rebind = [&input](const KeyBindings& keys) { input.SetBindings(keys); };
  display.rebind_pad = [&input](const PadBindings& pad) { input.SetPadBindings(pad); };
  // The hooks hold the window and the input: they go before those do, on every way out. A
  // script may have quit the game or started a new one by then, so the game's runtime of the
  // moment is asked again (the first one may be gone).
  struct Unhook {
    Game& game;
    ~Unhook() {
      if (game.running()) DisplayControl::Of(game.runtime()) = DisplayControl{};
    }
  } unhook{game};

  WindowFrame frame{game, *window, input};
  frame.Sizes();
  WireUi(*renderer, game);
  rt.on_draw = [&] { renderer->RenderFrame(frame.dw, frame.dh); };

  sdl::ConnectUi(input, rt);
  input.on_fullscreen = [&] {
    window->SetFullscreen(!window->fullscreen());
    display.current.fullscreen = window->fullscreen();
    if (!o.script) keys::kFullscreen.Set(window->fullscreen() ? 1 : 0);
  };
  bool shot_requested = false;
  input.on_screenshot = [&] { shot_requested = true; };

  if (o.script) {
    // No sound device: the mixer keeps time with the frames, as in a headless run.
    const int rc = RunScriptInWindow(game, frame, *renderer, *o.script);
    // The script may have quit the game, or started a new one.
    if (game.running()) game.runtime().on_draw = nullptr;
    game.UseDevice(nullptr);
    return rc;
  }

  std::unique_ptr<sdl::AudioOutput> audio;
  startup.Mark("settings");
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
      WriteScreenshot(*renderer, NewScreenshotPath(dir, std::time(nullptr)).string());
    }
    if (o.screenshot && !screenshot_done && game_time >= o.screenshot_after) {
      screenshot_done = true;
      if (!WriteScreenshot(*renderer, *o.screenshot)) return kExitFailed;
      frame.quit = true;
    }
    if (first) {
      first = false;
      startup.Mark("first frame");
      Log::Info("First frame drawn {:.3f} s after start ({:.3f} s in the game loop)", ProcessAgeSeconds(),
                Since(started));
      Log::Info("Start-up: {}", startup.stages);
      // Sound starts after the first picture: opening a device can take a while.
      std::string audio_why;
      audio = sdl::AudioOutput::Open(&audio_why);
      if (!audio) Log::Info("Audio: no output device ({}); playing silently", audio_why);
    }
    if (Device::Get().QuitRequested()) frame.quit = true;
    if (const double wait = pacing.WaitAfter(Since(frame_start)); wait > 0.0005)
      SDL_Delay(static_cast<Uint32>(wait * 1000.0 + 0.5));
  }
  // The window's size is kept for the next start (a fullscreen one keeps its windowed size).
  if (!window->fullscreen()) {
    int ww = 0, wh = 0;
    window->WindowSize(ww, wh);
    if (ww >= 320 && wh >= 180) {
      keys::kWindowWidth.Set(ww);
      keys::kWindowHeight.Set(wh);
    }
  }
  audio.reset();
  rt.on_draw = nullptr;
  game.UseDevice(nullptr);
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
