// Frame cost of drawing, on whatever GL the machine has (Mesa's software renderer here):
// a menu screen and a 3D scene of 1,000 objects with shadows off and on, at 1280 x 720.
// Each frame is the runtime's frame plus the draw, finished (glFinish), timed on its own; the
// counters give the mean and the 99th percentile in milliseconds.
//
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/bench/md_bench --benchmark_filter=Render
// (LP_NUM_THREADS: the software renderer's threads; taskset: the two cores.)

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/perf_overlay.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/ui_draw.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"
#include "platform/ui/screen.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

namespace md {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Gl {
  std::unique_ptr<gl::HeadlessContext> context;
  std::unique_ptr<gl::GlRenderer> renderer;
  std::string error;
  Gl() {
    context = gl::HeadlessContext::Create(&error);
    if (!context) return;
    gl::RendererOptions o;
    o.offscreen = true;
    renderer = gl::GlRenderer::Create(o, &error);
  }
};

// Times `frames` frames after a warm-up and reports mean and p99.
void TimeFrames(benchmark::State& state, Runtime& rt, gl::GlRenderer& renderer) {
  rt.on_draw = [&] { renderer.RenderFrame(kWidth, kHeight); };
  for (int i = 0; i < 20; ++i) {
    rt.Frame(1.0 / 60);
    glFinish();
  }
  auto process_cpu = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
  };
  const double cpu_before = process_cpu();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rt.Frame(1.0 / 60);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // CPU time of every thread (ours and the software renderer's) per frame: on a machine shared
  // with other work the wall time suffers, this does not; half of it is the floor on 2 cores.
  state.counters["cpu_ms"] = (process_cpu() - cpu_before) / static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  state.counters["mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  state.counters["min_ms"] = ms.front();
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.99))];
  state.counters["draw_calls"] = renderer.stats().draw_calls;
  state.counters["instances"] = renderer.stats().instances;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  rt.on_draw = nullptr;
}

void BM_RenderMenuScreen(benchmark::State& state) {
  Gl g;
  if (!g.renderer) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  LayoutSceneSource source(MD_CONTENT_DIR);
  Runtime rt;
  Assets::SetRoot(MD_CONTENT_DIR);
  rt.SetSceneSource(&source);
  // The main menu: what a player looks at between missions.
  if (!rt.LoadSceneNow("Menu")) {
    state.SkipWithError("the Menu scene does not load");
    return;
  }
  ui::Screen::SetSize(rt, kWidth, kHeight);
  g.renderer->build_ui = [&rt](UiBatch& b, int w, int h) { DrawUi(rt, b, w, h); };
  TimeFrames(state, rt, *g.renderer);
}
BENCHMARK(BM_RenderMenuScreen)->Iterations(300)->Unit(benchmark::kMillisecond);

// What the performance overlay adds to building the menu's UI batch (our code only, no GL):
// overlay:0 is the menu as a player sees it, overlay:1 the same with a full graph of 120 frames.
void BM_BuildMenuUi(benchmark::State& state) {
  LayoutSceneSource source(MD_CONTENT_DIR);
  Runtime rt;
  Assets::SetRoot(MD_CONTENT_DIR);
  rt.SetSceneSource(&source);
  if (!rt.LoadSceneNow("Menu")) {
    state.SkipWithError("the Menu scene does not load");
    return;
  }
  ui::Screen::SetSize(rt, kWidth, kHeight);
  rt.Frame(1.0 / 60);
  PerfOverlay& overlay = PerfOverlay::Of(rt);
  overlay.shown = state.range(0) != 0;
  for (size_t i = 0; i < FrameTimes::kHistory; ++i) overlay.frames.Record(0.012 + 0.002 * static_cast<double>(i % 7));
  UiBatch batch;
  for (auto _ : state) {
    batch.Clear();
    overlay.frames.Record(0.0167);
    benchmark::DoNotOptimize(DrawUi(rt, batch, kWidth, kHeight));
  }
  state.counters["quads"] = static_cast<double>(batch.indices().size() / 6);
}
BENCHMARK(BM_BuildMenuUi)->ArgName("overlay")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A level's worth of scenery: 1,000 static objects (four meshes, three materials, each object
// tinted) on a 240 m square along a road, a fire, the sky and fog, seen from a driving camera.
void BuildLevel(Runtime& rt) {
  GameObject* cam = rt.CreateObject("Camera");
  cam->transform().local_position = Vec3(0, 6, -20);
  cam->transform().local_rotation = EulerDegrees(Vec3(12, 0, 0));
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->farClipPlane = 400.0f;
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().local_rotation = EulerDegrees(Vec3(50, -30, 0));
  sun->AddComponent<Light>();
  auto* rs = rt.CreateObject("Settings")->AddComponent<RenderSettings>();
  rs->fog = true;
  rs->skybox = std::make_shared<Material>("Sky", ShaderKind::kSky);

  auto ground = std::make_shared<Material>("Ground");
  ground->color = Color(0.35f, 0.55f, 0.30f, 1);
  auto* g = rt.CreateObject("Ground")->AddComponent<MeshRenderer>();
  g->mesh = Mesh::Plane(Vec2(400.0f));
  g->material = ground;
  g->isStatic = true;
  g->castShadows = false;  // nothing lies under the ground

  const std::shared_ptr<Mesh> meshes[] = {Mesh::Box(), Mesh::Cylinder(), Mesh::Sphere(), Mesh::Box(Vec3(1, 3, 1))};
  std::vector<std::shared_ptr<Material>> materials;
  const Color colours[] = {{0.75f, 0.72f, 0.65f, 1}, {0.55f, 0.35f, 0.25f, 1}, {0.30f, 0.45f, 0.25f, 1}};
  for (const Color& c : colours) {
    auto m = std::make_shared<Material>("Scenery");
    m->color = c;
    m->SetFloat("_Glossiness", 0.2f);
    materials.push_back(m);
  }
  uint32_t seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = rt.CreateObject("Prop");
    float x = (rnd() - 0.5f) * 240.0f, z = rnd() * 240.0f - 20.0f;
    if (std::abs(x) < 6.0f) x += x < 0 ? -8.0f : 8.0f;  // keep the road clear
    const float s = 0.8f + rnd() * 2.5f;
    o->transform().local_position = Vec3(x, s * 0.5f, z);
    o->transform().local_rotation = EulerDegrees(Vec3(0, rnd() * 360.0f, 0));
    o->transform().local_scale = Vec3(s);
    auto* r = o->AddComponent<MeshRenderer>();
    // Mostly blocks (houses, crates, towers), some poles and round bushes.
    r->mesh = i % 7 == 0 ? meshes[1] : i % 7 == 1 ? meshes[2] : i % 2 ? meshes[3] : meshes[0];
    r->material = materials[(i / 4) % 3];
    r->color = Color(0.85f + 0.15f * rnd(), 0.85f + 0.15f * rnd(), 0.85f + 0.15f * rnd(), 1.0f);
    r->isStatic = true;
  }
  GameObject* fire = rt.CreateObject("Fire");
  fire->transform().local_position = Vec3(4, 0, 10);
  fire->transform().local_rotation = EulerDegrees(Vec3(-90, 0, 0));
  auto* ps = fire->AddComponent<ParticleSystem>();
  ps->preset = ParticlePreset::kFire;
  ps->startSpeed = 2.0f;
}

void BM_RenderScene1000(benchmark::State& state) {
  Gl g;
  if (!g.renderer) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  const bool shadows = state.range(0) != 0;
  Runtime rt;  // the quality settings are the runtime's
  Graphics::SetQualityLevel(static_cast<int>(state.range(1)));
  Graphics::SetShadows(shadows ? ShadowMode::kOn : ShadowMode::kOff);
  BuildLevel(rt);
  TimeFrames(state, rt, *g.renderer);
  state.counters["shadow_map"] = g.renderer->stats().shadow_resolution;
  Graphics::SetQualityLevel(1);
  Graphics::SetShadows(ShadowMode::kOn);
}
// Arguments: shadows off/on, quality level.
BENCHMARK(BM_RenderScene1000)
    ->ArgNames({"shadows", "quality"})
    ->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Args({0, 2})->Args({1, 2})
    ->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace md
