// The cross promotion: the app list drawn from a cached catalogue of 50 apps, and the promotion
// video's cost on the main loop and in memory.
//
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/bench/md_bench --benchmark_filter=Promo

#include "platform/audio/audio_clip.h"
#include "platform/config.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/assets.h"
#include "platform/render/background_pictures.h"
#include "platform/render/ui_draw.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"
#include "platform/storage.h"
#include "platform/ui/screen.h"
#include "platform/video/video_player.h"
#include "promo/MoreAppsHandler.h"
#include "promo/VideoCrossPromotionHandler.h"
#include "tools/promo/catalogue.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

namespace md {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

std::filesystem::path BenchDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("md-bench-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// CPU time of the whole process (the software renderer's threads too), in ms: on a loaded
// machine it moves far less than the wall clock.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

double ResidentMb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Percentiles(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.99))];
  state.counters["max_ms"] = ms.back();
}

// The menu with a cached catalogue of 50 apps: from loading the scene (descriptor copy, 50
// entries, their pictures decoded off the main loop) to the first frame that draws the open
// list with the pictures of the entries in view. Frames are drawn one after another as the game
// does; `frames` counts those it took.
void BM_PromoListFromCache(benchmark::State& state) {
  std::string error;
  auto context = gl::HeadlessContext::Create(&error);
  std::unique_ptr<gl::GlRenderer> renderer;
  if (context) {
    gl::RendererOptions o;
    o.offscreen = true;
    renderer = gl::GlRenderer::Create(o, &error);
  }
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto dir = BenchDir("list");
  promo_tool::DescriptorOptions d;
  d.count = 50;
  d.base = "http://127.0.0.1:9";
  {
    Runtime setup;  // the cache's names are the data folder's
    Storage::Bind(setup, dir);
    std::ofstream(Utils::GetSettingsFilePath()) << promo_tool::Descriptor(d);
    for (int i = 0; i < 50; ++i) std::ofstream(Utils::GetImagePath(i), std::ios::binary) << promo_tool::PaintIcon(i, i % 3 == 2);
  }
  ConfigStore config;
  config.Override("promo.descriptors.video", "");  // no video in this measure
  Assets::SetRoot(MD_CONTENT_DIR);
  AudioClips::SetRoot(MD_CONTENT_DIR);
  LayoutSceneSource source(MD_CONTENT_DIR);
  std::vector<double> ms, load_ms, list_ms, draw_ms, next_ms, cpu_ms, draw_cpu_ms, next_cpu_ms, frames;
  bool warm = false;  // the first round builds the shaders, a cost of the game's start
  for (auto _ : state) {
    MoreAppsHandler::_updatesChecked = true;  // shown from the cache only
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpuMs();
    Runtime rt;
    Config::Bind(rt, &config);
    Storage::Bind(rt, dir);
    rt.SetSceneSource(&source);
    if (!rt.LoadSceneNow("Menu")) {
      state.SkipWithError("the Menu scene does not load");
      break;
    }
    const auto t1 = std::chrono::steady_clock::now();
    ui::Screen::SetSize(rt, kWidth, kHeight);
    rt.Find("Canvas/MoreAppsPanel")->SetActive(true);
    auto* list = rt.FindObjectOfType<MoreAppsScrollController>();
    while (list->ItemCount() < d.count) rt.Frame(1.0 / 60);
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = ProcessCpuMs();
    renderer->build_ui = [&rt](UiBatch& b, int w, int h) { DrawUi(rt, b, w, h); };
    rt.on_draw = [&] { renderer->RenderFrame(kWidth, kHeight); };
    // The row shows five entries and the edge of a sixth; the pictures come in in list order.
    constexpr size_t kInView = 6;
    int drawn = 0;
    do {
      rt.Frame(1.0 / 60);
      glFinish();
      ++drawn;
    } while (BackgroundPictures::Pending() > static_cast<size_t>(d.count) - kInView);
    const auto t3 = std::chrono::steady_clock::now();
    const double c3 = ProcessCpuMs();
    rt.Frame(1.0 / 60);  // and the next: what the open list costs once its pictures are up
    glFinish();
    next_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t3).count());
    next_cpu_ms.push_back(ProcessCpuMs() - c3);
    using Ms = std::chrono::duration<double, std::milli>;
    renderer->build_ui = nullptr;
    frames.push_back(drawn);
    BackgroundPictures::Finish();
    if (!warm) {
      warm = true;
      continue;
    }
    ms.push_back(Ms(t3 - t0).count());
    cpu_ms.push_back(c3 - c0);
    draw_cpu_ms.push_back(c3 - c2);
    load_ms.push_back(Ms(t1 - t0).count());
    list_ms.push_back(Ms(t2 - t1).count());
    draw_ms.push_back(Ms(t3 - t2).count());
  }
  if (!ms.empty()) {
    Percentiles(state, ms);
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    state.counters["median_ms"] = median(ms);
    state.counters["scene_ms"] = median(load_ms);
    state.counters["list_ms"] = median(list_ms);
    state.counters["draw_ms"] = median(draw_ms);
    state.counters["next_frame_ms"] = median(next_ms);
    state.counters["cpu_ms"] = median(cpu_ms);
    state.counters["draw_cpu_ms"] = median(draw_cpu_ms);
    state.counters["next_frame_cpu_ms"] = median(next_cpu_ms);
    state.counters["frames"] = median(frames);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PromoListFromCache)->Iterations(21)->Unit(benchmark::kMillisecond);

// The promotion video at 640 x 360, 30 pictures a second: the main loop's cost of a frame that
// shows the next picture (decode, convert to RGBA, hand to the texture), and the memory the
// playing video takes.
void BM_PromoVideoFrame(benchmark::State& state) {
  const auto dir = BenchDir("video");
  const std::string file = (dir / "promo.mp4").string();
  std::string error;
  if (!promo_tool::WriteVideo(file, 3, {640, 360, 30, 10.0, true}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Runtime rt;
  const double before = ResidentMb();
  auto* player = rt.CreateObject("Player")->AddComponent<VideoPlayer>();
  player->url = file;
  player->isLooping = true;
  rt.Frame(1.0 / 30);
  player->Play();
  std::vector<double> ms;
  int64_t shown = player->frame();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rt.Frame(1.0 / 30);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    shown = player->frame();
  }
  benchmark::DoNotOptimize(shown);
  state.counters["playing_mb"] = ResidentMb() - before;
  Percentiles(state, ms);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PromoVideoFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace md
