// The browser build's main: the same game as the desktop's window, driven by the browser's frame
// callback instead of a loop of its own. The page (web/index.html) passes the query string's
// flags as arguments, calls md_web_first_tap on the player's first touch (sound may start only
// then) and, in automation, runs scenario scripts through md_web_run_script between two frames.

#include "app/app_pause.h"
#include "app/game.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/window_steps.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"
#include "platform/render/image.h"
#include "platform/render/ui_draw.h"
#include "platform/sdl/sdl_app_focus.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree.h"
#include "platform/services/http.h"
#include "platform/web/motion.h"
#include "platform/web/web_device.h"
#include "platform/web/web_http.h"
#include "platform/web/web_prefs.h"
#include "promo/promo_handler.h"

#include <SDL.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace md {

GameBackends WebBackends() {
  GameBackends b;
  b.open_prefs = [](const std::filesystem::path& dir) -> std::unique_ptr<PrefStore> {
    return WebPrefStore::Open(OpenLocalStorage(), dir.string());
  };
  b.make_http = []() -> std::unique_ptr<HttpClient> { return std::make_unique<WebHttpClient>(); };
  return b;
}

namespace {

// Milliseconds since the page began loading (performance.now()).
double PageMs() { return emscripten_get_now(); }

struct WebApp {
  explicit WebApp(AppOptions o) : game(std::move(o), WebBackends()) {}

  Game game;
  std::unique_ptr<sdl::Window> window;
  std::unique_ptr<gl::GlRenderer> renderer;
  sdl::Input input;
  web::WebDevice device;
  web::Motion motion;
  sdl::AppFocus focus;
  std::unique_ptr<sdl::AudioOutput> audio;
  WindowScriptInput* script = nullptr;  // while md_web_run_script plays
  int dw = 0, dh = 0;
  double last_ms = 0.0;
  long frames = 0;
  double first_frame_ms = -1.0;
  double frame_ms_sum = 0.0;  // time spent inside frames since the last md_web_state
  long frame_ms_count = 0;

  void Sizes() {
    int ww = 0, wh = 0;
    window->Refresh();
    window->DrawableSize(dw, dh);
    window->WindowSize(ww, wh);
    input.SetSizes(ww, wh, dw, dh);
    ui::Screen::SetSize(game.runtime(), dw, dh);
  }

  // One frame of `dt` seconds: SDL's events into the input, the real tilt, the game (which draws).
  void Frame(double dt) {
    const double started = PageMs();
    Runtime& rt = game.runtime();
    if (script) script->BeforeFrame(rt);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
        Sizes();
      if (!script || WindowScriptInput::IsScripted(e)) {
        if (auto paused = focus.Handle(e)) {
          Log::Info("Application {}", *paused ? "paused" : "resumed");
          SetApplicationPaused(rt, *paused);
        }
      }
      input.Handle(e);
    }
    input.Update(static_cast<float>(dt));
    // A phone's own sensor wins over the tilt the keys simulate; a script keeps the simulated one.
    glm::vec3 g;
    if (!script && motion.Latest(g)) Input::SetAcceleration(g);
    game.Frame(dt);
    ++frames;
    frame_ms_sum += PageMs() - started;
    ++frame_ms_count;
    if (first_frame_ms < 0.0) {
      first_frame_ms = PageMs();
      Log::Info("First frame drawn {:.3f} s after the page began loading", first_frame_ms / 1000.0);
    }
  }
};

WebApp* g_app = nullptr;

void BrowserFrame() {
  WebApp& app = *g_app;
  const double now = PageMs();
  // The first frame, and the one after a long script or a hidden tab, count as one display frame.
  double dt = app.last_ms > 0.0 ? (now - app.last_ms) / 1000.0 : 1.0 / 60;
  if (dt <= 0.0 || dt > 0.25) dt = 1.0 / 60;
  app.last_ms = now;
  app.Frame(dt);
}

}  // namespace
}  // namespace md

extern "C" {

// The page calls this inside the player's first touch or click: browsers start sound only then.
EMSCRIPTEN_KEEPALIVE void md_web_first_tap() {
  if (!md::g_app || md::g_app->audio) return;
  std::string why;
  md::g_app->audio = md::sdl::AudioOutput::Open(&why);
  if (!md::g_app->audio) md::Log::Info("Audio: no output ({}); playing silently", why);
}

// Plays a scenario script between two browser frames, at its fixed frame step, and returns the
// runner's report as JSON text (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* md_web_run_script(const char* script_text) {
  static std::string report;
  if (!md::g_app) return "{\"passed\": false, \"error\": \"the game has not started\"}";
  md::WebApp& app = *md::g_app;
  md::WindowScriptInput script_input(SDL_GetWindowID(app.window->raw()), app.input);
  app.script = &script_input;
  md::Runner runner(app.game);
  runner.SetFrameDriver([&app](double dt) { app.Frame(dt); });
  // The screenshot step: the moment drawn into the canvas at its own size and read back at once
  // (before the browser shows or clears it), written into the page's file system.
  runner.SetPictureTaker([&app](const std::string& file) -> md::StepResult {
    app.renderer->RenderFrame(app.dw, app.dh);
    md::Image img;
    std::string why;
    if (!app.renderer->ReadPixels(img)) return {false, "cannot read the canvas"};
    if (!md::WritePng(file, img, &why)) return {false, "cannot write " + file + ": " + why};
    return {true, "wrote " + file + " (" + std::to_string(img.width) + "x" + std::to_string(img.height) + ")"};
  });
  report = runner.Run(script_text).dump();
  app.script = nullptr;
  app.last_ms = 0.0;
  return report.c_str();
}

// Where an object is on the page, for a driver that taps it with a real touch:
// {"found": bool, "shown": bool, "x", "y", "width", "height"} in CSS pixels of the canvas, y down.
EMSCRIPTEN_KEEPALIVE const char* md_web_locate(const char* path) {
  static std::string out;
  nlohmann::json j = {{"found", false}};
  if (md::g_app) {
    md::WebApp& app = *md::g_app;
    if (md::GameObject* o = app.game.runtime().Find(path)) {
      if (auto r = md::ui::ScreenRect(*o)) {
        int ww = 0, wh = 0;
        app.window->WindowSize(ww, wh);
        const float sx = app.dw > 0 ? static_cast<float>(ww) / static_cast<float>(app.dw) : 1.0f;
        const float sy = app.dh > 0 ? static_cast<float>(wh) / static_cast<float>(app.dh) : 1.0f;
        j = {{"found", true},         {"shown", o->ActiveInHierarchy()}, {"x", r->x * sx},
             {"y", r->y * sy},        {"width", r->width * sx},          {"height", r->height * sy}};
      }
    }
  }
  out = j.dump();
  return out.c_str();
}

// What the page and its driver watch: the scene, frames so far, the first frame's time, the
// mean time spent in a frame since the previous call, the mixer's voices, the game's clock (seconds of game time
// since the page started: what time-driven looks such as the turning sky follow), downloads in
// flight and where the player's vehicle is.
EMSCRIPTEN_KEEPALIVE const char* md_web_state() {
  static std::string out;
  nlohmann::json j = {{"started", md::g_app != nullptr}};
  if (md::g_app) {
    md::WebApp& app = *md::g_app;
    j["scene"] = app.game.runtime().ActiveSceneName();
    j["frames"] = app.frames;
    j["first_frame_ms"] = app.first_frame_ms;
    j["frame_ms"] = app.frame_ms_count > 0 ? app.frame_ms_sum / static_cast<double>(app.frame_ms_count) : 0.0;
    j["drawable"] = {app.dw, app.dh};
    j["game_time"] = app.game.runtime().time().time;
    j["audio"] = app.audio != nullptr;
    // What the mixer plays now: each voice's clip and whether it is paused.
    j["voices"] = nlohmann::json::array();
    for (const md::AudioMixer::VoiceInfo& v : md::Audio::Mixer().Voices()) {
      j["voices"].push_back({{"clip", v.clip}, {"paused", v.paused}});
    }
    // Downloads still running: the promotion components' and any other request's.
    int busy = 0;
    for (auto* c : app.game.runtime().FindObjectsOfType<md::promo::PromoComponent>(true)) busy += c->Busy() ? 1 : 0;
    j["promo_busy"] = busy;
    j["http_in_flight"] = md::Http::Client() ? md::Http::Client()->InFlight() : 0;
    if (md::GameObject* player = app.game.runtime().Find("Player")) {
      const glm::vec3 p = player->Position();
      j["player"] = {p.x, p.y, p.z};
    }
    app.frame_ms_sum = 0.0;
    app.frame_ms_count = 0;
  }
  out = j.dump();
  return out.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  md::AppOptions options;
  if (auto exit_code = md::ParseOptions(argc, argv, options)) return *exit_code;
  if (options.content_dir.empty()) options.content_dir = MD_CONTENT_DIR;
  // The page's own folder: it names the preference store's entry in localStorage ("/data/prefs");
  // the other files the game keeps there live for the visit only.
  if (!options.data_dir) options.data_dir = "/data";
  md::Log::SetConsoleLevel(options.verbose ? md::LogLevel::kDebug : md::LogLevel::kInfo);

  auto* app = new md::WebApp(options);  // lives as long as the page
  md::sdl::WindowOptions wo;
  wo.width = options.window_width;
  wo.height = options.window_height;
  std::string why;
  app->window = md::sdl::Window::Create(wo, &why);
  if (!app->window) {
    std::fprintf(stderr, "missiondrive: %s\n", why.c_str());
    return 2;
  }
  md::gl::RendererOptions ro;
  ro.dialect = app->window->dialect();
  app->renderer = md::gl::GlRenderer::Create(ro, &why);
  if (!app->renderer) {
    std::fprintf(stderr, "missiondrive: renderer: %s\n", why.c_str());
    return 2;
  }
  app->game.UseDevice(&app->device);
  if (!app->game.Start()) {
    std::fprintf(stderr, "missiondrive: %s\n", app->game.error().c_str());
    return 2;
  }
  md::Runtime& rt = app->game.runtime();
  app->Sizes();
  app->renderer->build_ui = [app](md::UiBatch& batch, int w, int h) { md::DrawUi(app->game.runtime(), batch, w, h); };
  // A script's frames run inside one call and the page shows none of them, so they are not
  // drawn: the browser would queue every one for its rasterizer and catch up long after.
  rt.on_draw = [app] {
    if (!app->script) app->renderer->RenderFrame(app->dw, app->dh);
  };
  md::sdl::ConnectUi(app->input, rt);
  md::g_app = app;
  // The browser calls us once per display frame; main returns and the page lives on.
  emscripten_set_main_loop(&md::BrowserFrame, 0, 0);
  EM_ASM({ if (Module.mdStarted) Module.mdStarted(); });
  return 0;
}
