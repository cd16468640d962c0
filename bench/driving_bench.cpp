// Missions played headless on the shipped "Game Play" scene: the cost of one mission frame
// (logic and physics, traffic on, the autopilot driving) and how much faster than real time a
// whole mission runs.

#include "app/game.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/graphics.h"
#include "platform/render/ui_draw.h"
#include "platform/ui/screen.h"
#include "mission/traffic/TrafficSpawner.h"
#include "mission/setup/levelscript.h"
#include "platform/log.h"
#include "platform/physics_vehicle.h"
#include "bench/frame_stats.h"

#include <cstdlib>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace md {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

class Mission {
 public:
  // `quality`: the stored graphics quality the mission's settings apply when it starts.
  // `vehicle`: the one driven (the level's own from the level table with SuitedVehicle).
  explicit Mission(int level, int quality = 1, int vehicle = 1) {
    dir_ = fs::temp_directory_path() / ("md-bench-drive-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "seed.json") << "{\"int\": {\"PrivacyPanel\": 1, \"CurrentLevel\": " << level
                                      << ", \"UnLockLevel\": " << level << ", \"Vehicle\": " << vehicle
                                      << ", \"Vehicle" << vehicle << "\": 1, \"Quality\": " << quality
                                      << ", \"Shadow\": 0}}";
    AppOptions o;
    o.headless = true;
    o.data_dir = dir_.string();
    o.content_dir = MD_CONTENT_DIR;
    // Another content folder (an older build's, to compare) without rebuilding.
    if (const char* dir = std::getenv("MISSIONDRIVE_CONTENT_DIR")) o.content_dir = dir;
    o.scene = "Game Play";
    o.seed_prefs = (dir_ / "seed.json").string();
    Log::SetConsoleEnabled(false);
    game_ = std::make_unique<Game>(o);
    ok_ = game_->Start();
    VehicleController::SetAutopilot(true);
  }
  ~Mission() {
    game_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  Game& game() { return *game_; }
  bool Playing() { return game_->runtime().ActiveSceneName() == "Game Play"; }
  // Frames until the player drives (the traffic rides with the camera from then on).
  void ToTheDrive() {
    for (int i = 0; i < 60 * 30 && !(levelscript::instance && levelscript::instance->stationend); ++i) {
      game_->Frame(1.0 / 60);
    }
  }

 private:
  fs::path dir_;
  std::unique_ptr<Game> game_;
  bool ok_ = false;
};

// One mission frame while driving through the city with traffic: p50, p99 and mean.
void BM_MissionFrame(benchmark::State& state) {
  auto mission = std::make_unique<Mission>(1);
  if (!mission->ok()) {
    state.SkipWithError("the game did not start");
    return;
  }
  mission->ToTheDrive();
  std::vector<double> us;
  us.reserve(100000);
  size_t cars = 0, samples = 0;
  for (auto _ : state) {
    if (!mission->Playing()) {  // the run reached the finish: play it again
      state.PauseTiming();
      mission = std::make_unique<Mission>(1);
      mission->ToTheDrive();
      state.ResumeTiming();
    }
    const auto t0 = Clock::now();
    mission->game().Frame(1.0 / 60);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (auto* spawner = mission->game().runtime().FindObjectOfType<TrafficSpawner>()) {
      cars += spawner->CarCount();
      ++samples;
    }
  }
  for (double& v : us) v /= 1000.0;
  bench::ReportFrames(state, std::move(us), "_us", 1000.0);
  state.counters["traffic_cars"] = samples ? static_cast<double>(cars) / static_cast<double>(samples) : 0.0;
}
BENCHMARK(BM_MissionFrame)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// The vehicle the level table says a level suits (the copter on its own levels).
int SuitedVehicle(int level) {
  std::ifstream in(fs::path(MD_CONTENT_DIR) / "tables" / "levels.json");
  const auto table = nlohmann::json::parse(in, nullptr, false);
  if (!table.is_array() || level < 1 || level > static_cast<int>(table.size())) return 1;
  return table[static_cast<size_t>(level - 1)].value("vehicle", 1);
}

// A whole mission from the scene's load to the results, at 60 frames of game time a second:
// game seconds played per real second, on each of the twenty levels with the vehicle it suits.
void BM_WholeMission(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int vehicle = SuitedVehicle(level);
  double game_seconds = 0, real_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mission mission(level, 1, vehicle);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    int frames = 0;
    while (mission.Playing() && frames < 60 * 300) {
      mission.game().Frame(1.0 / 60);
      ++frames;
    }
    real_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    game_seconds += frames / 60.0;
    if (mission.Playing()) state.SkipWithError("the mission did not end");
  }
  state.counters["x_real_time"] = game_seconds / std::max(real_seconds, 1e-9);
  state.counters["mission_s"] = game_seconds / static_cast<double>(state.iterations());
  state.counters["vehicle"] = vehicle;
}
BENCHMARK(BM_WholeMission)->DenseRange(1, 20)->Iterations(3)->Unit(benchmark::kMillisecond);

// Plays `drive(mission, renderer)` on a mission drawn offscreen at 1280 x 720 with its HUD; the
// benchmark is skipped with the reason when the context, the renderer or the game cannot start.
template <typename Drive>
void WithDrawnMission(benchmark::State& state, int level, int quality, Drive drive) {
  std::string error;
  auto context = gl::HeadlessContext::Create(&error);
  if (!context) {
    state.SkipWithError(error.c_str());
    return;
  }
  gl::RendererOptions options;
  options.offscreen = true;
  auto renderer = gl::GlRenderer::Create(options, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  Mission mission(level, quality);
  if (!mission.ok()) {
    state.SkipWithError("the game did not start");
    return;
  }
  Runtime& rt = mission.game().runtime();
  ui::Screen::SetSize(rt, 1280, 720);
  renderer->build_ui = [&rt](UiBatch& b, int w, int h) { DrawUi(rt, b, w, h); };
  drive(mission, *renderer);
  rt.on_draw = nullptr;
}

// A drawn mission frame: the autopilot's run with traffic, seen from the driving camera, the HUD
// and the controls over it, 1280 x 720 with shadows off; frame and draw finished. Arguments: the
// level (1-20) and the quality level (0 Low, 1 Medium, 2 High).
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/bench/md_bench --benchmark_filter=RenderMission
// bench/levels.sh runs every level and prints the table.
void BM_RenderMissionFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int quality = static_cast<int>(state.range(1));
  WithDrawnMission(state, level, quality, [&state](Mission& mission, gl::GlRenderer& renderer) {
    Runtime& rt = mission.game().runtime();
    rt.on_draw = [&] { renderer.RenderFrame(1280, 720); };
    mission.ToTheDrive();
    for (int i = 0; i < 30; ++i) mission.game().Frame(1.0 / 60);
    std::vector<double> ms;
    const double cpu_before = ProcessCpuMs();
    for (auto _ : state) {
      if (!mission.Playing()) break;
      const auto t0 = Clock::now();
      mission.game().Frame(1.0 / 60);
      glFinish();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    rt.on_draw = nullptr;
    if (ms.empty()) return;
    // CPU time of every thread (ours and the software renderer's) per frame: a loaded machine
    // stretches the wall time far more than this.
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpu_before) / static_cast<double>(ms.size());
    state.counters["quality"] = Graphics::QualityLevel();
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["triangles"] = renderer.stats().triangles;
    state.counters["instances"] = renderer.stats().instances;
    state.counters["frames"] = static_cast<double>(ms.size());
    bench::ReportFrames(state, std::move(ms));
  });
}
// Two quality levels in one run, switched every frame (`a` on the even frames, `b` on the odd),
// so that whatever else the machine does falls on both alike: a loaded machine moves one run's
// figures by a third, two neighbouring frames far less. Counters: `a_mean`, `a_p50`, `b_mean`,
// `b_p50` (ms) and `b_over_a` (the ratio of the medians).
void BM_RenderQualityPair(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int qa = static_cast<int>(state.range(1)), qb = static_cast<int>(state.range(2));
  WithDrawnMission(state, level, qa, [&state, qa, qb](Mission& mission, gl::GlRenderer& renderer) {
    Runtime& rt = mission.game().runtime();
    int quality = qa;
    rt.on_draw = [&] {
      Graphics::SetQualityLevel(quality);
      renderer.RenderFrame(1280, 720);
    };
    mission.ToTheDrive();
    // Warm-up at both levels: every shader variant of either is built before the timing.
    for (int i = 0; i < 30; ++i) {
      quality = i % 2 ? qb : qa;
      mission.game().Frame(1.0 / 60);
    }
    std::vector<double> ms[2];
    int frame = 0;
    for (auto _ : state) {
      if (!mission.Playing()) break;
      const int k = frame++ % 2;
      quality = k ? qb : qa;
      const auto t0 = Clock::now();
      mission.game().Frame(1.0 / 60);
      glFinish();
      ms[k].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    rt.on_draw = nullptr;
    if (ms[0].empty() || ms[1].empty()) return;
    double p50[2];
    for (int k = 0; k < 2; ++k) {
      std::vector<double>& v = ms[k];
      const std::string name = k ? "b_" : "a_";
      state.counters[name + "mean"] = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
      std::sort(v.begin(), v.end());
      p50[k] = v[v.size() / 2];
      state.counters[name + "p50"] = p50[k];
    }
    state.counters["b_over_a"] = p50[1] / p50[0];
  });
}
// Low against Medium and High against Medium on a day and a night level.
BENCHMARK(BM_RenderQualityPair)
    ->ArgNames({"level", "a", "b"})
    ->ArgsProduct({{1, 7}, {1}, {0, 2}})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// Level 1 (day) and 7 (night) at the three quality levels; every level at Medium for the table
// (bench/levels.sh).
BENCHMARK(BM_RenderMissionFrame)
    ->ArgNames({"level", "quality"})
    ->ArgsProduct({{1, 7}, {1, 0, 2}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
void BM_RenderLevelFrame(benchmark::State& state) { BM_RenderMissionFrame(state); }
BENCHMARK(BM_RenderLevelFrame)
    ->ArgNames({"level", "quality"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 20, 1), {1}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace md
