// Scene layout loads: a generated scene of a few thousand objects, parsed and built whole, and the
// cost of the longest single step of a background load.

#include "platform/registry.h"
#include "platform/scene_loader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace md {
namespace {

namespace fs = std::filesystem;

class BenchMarker : public Component {
 public:
  int value = 0;
  float speed = 0.0f;
  std::string label;
  Vec3 offset{0.0f};
  GameObject* target = nullptr;
  OpBinding onTap;
  // Empty on purpose: the layouts only need a method that a binding can name.
  void Ping() {}

  // The names given here are the keys the generated JSON uses, and Ping is what "BenchMarker.Ping"
  // refers to, so a rename has to be made in GeneratedContent too.
  static void Describe(ClassBuilder<BenchMarker>& c) {
    c.Field("value", &BenchMarker::value);
    c.Field("speed", &BenchMarker::speed);
    c.Field("label", &BenchMarker::label);
    c.Field("offset", &BenchMarker::offset);
    c.Field("target", &BenchMarker::target);
    c.Field("onTap", &BenchMarker::onTap);
    c.Op("Ping", &BenchMarker::Ping);
  }
};
MD_COMPONENT(BenchMarker);

// `groups` roots of 10 children each, every object with a component holding a reference and a
// binding, plus a template instance per group.
class GeneratedContent {
 public:
  // Writes the whole content folder. The directories come first because ofstream does not create
  // them, and each temporary stream closes at the end of its statement, so the files are complete
  // before a source reads them. The random suffix keeps runs from sharing a folder.
  explicit GeneratedContent(int groups) {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("md_bench_layouts_" + std::to_string(seed()));
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "templates");
    std::ofstream(dir_ / "scenes" / "build.json")
        << R"({"scenes": [{"name": "Big", "file": "big.json"}]})";
    std::ofstream(dir_ / "templates" / "Pickup.json")
        << R"({"components": [{"type": "BenchMarker", "target": "Mesh"}],
              "children": [{"name": "Mesh", "position": [0, 0.5, 0]}]})";
    Json objects = Json::array();
    for (int g = 0; g < groups; ++g) {
      const std::string group = "Group " + std::to_string(g);
      Json children = Json::array();
      for (int c = 0; c < 10; ++c) {
        // Items repeat their names in every group, so the reference and the binding both point at
        // the group, whose name is unique: item 3 of group 2 sits at (3, 0, 2), turned 30 degrees,
        // and targets "Group 2".
        children.push_back(
            {{"name", "Item " + std::to_string(c)},
             {"position", {c, 0, g}},
             {"rotation", {0, c * 10, 0}},
             {"components",
              {{{"type", "BenchMarker"},
                {"value", c},
                {"speed", 1.5},
                {"label", "item"},
                {"offset", {1, 2, 3}},
                {"target", group},
                {"onTap", {{"target", group}, {"call", "BenchMarker.Ping"}}}}}}});
      }
      children.push_back({{"template", "Pickup"}, {"name", "Pickup"}});
      objects.push_back({{"name", group},
                         {"components", {{{"type", "BenchMarker"}}}},
                         {"children", children}});
    }
    std::ofstream(dir_ / "scenes" / "big.json") << Json{{"objects", objects}}.dump(1);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~GeneratedContent() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// 300 groups: 3,900 objects.
void BM_LoadLayoutScene(benchmark::State& state) {
  // Built before the timed loop, so writing the files is not measured, and declared before the
  // source, so the folder outlives it.
  GeneratedContent content(static_cast<int>(state.range(0)));
  LayoutSceneSource source(content.dir());
  double longest_step = 0.0;
  double first_step = 0.0;
  for (auto _ : state) {
    auto build = source.Begin("Big");
    // The first step is kept apart from the rest: steps of 900, 40 and 60 us give 900 for the
    // first and 60 for the longest other. Both are maxima over all rounds, not means.
    for (bool done = false, first = true; !done; first = false) {
      const auto start = std::chrono::steady_clock::now();
      done = build->Step();
      const std::chrono::duration<double, std::micro> took =
          std::chrono::steady_clock::now() - start;
      if (first) first_step = std::max(first_step, took.count());
      else longest_step = std::max(longest_step, took.count());
    }
    if (build->Failed()) state.SkipWithError(build->Error().c_str());
    benchmark::DoNotOptimize(build->TakeRoots());
  }
  // 13 per group: the root, its ten items, the Pickup instance and that template's Mesh child.
  state.counters["objects"] = static_cast<double>(state.range(0) * 13);
  state.counters["parse_step_us"] = first_step;
  state.counters["longest_other_step_us"] = longest_step;
}
BENCHMARK(BM_LoadLayoutScene)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// The shipped mission scene, read and built whole from the content folder (as a load does, in
// steps, with its templates checked on the first round and kept after).
void BM_LoadGamePlay(benchmark::State& state) {
  // One source serves all rounds, which lets the templates checked in the first be reused.
  LayoutSceneSource source(MD_CONTENT_DIR);
  size_t objects = 0;
  for (auto _ : state) {
    auto build = source.Begin("Game Play");
    while (!build->Step()) {
    }
    if (build->Failed()) {
      state.SkipWithError(build->Error().c_str());
      break;
    }
    auto roots = build->TakeRoots();
    // Counts top-level objects only, not their children.
    objects = roots.size();
    benchmark::DoNotOptimize(roots);
  }
  state.counters["roots"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadGamePlay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace md
