// Preference store: reads come from memory and run every frame (the HUD reads the balance each
// frame), writes are one committed SQLite transaction each. Goals: read <= 50 ns, write p50 <=
// 0.2 ms. Writes report p50/p99 per call, because the median hides the WAL checkpoints.

#include "core/keys.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/sqlite/sqlite_prefs.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace md {
namespace {

namespace fs = std::filesystem;

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "md-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The levels of the level table, whose rows are the game's levels.
int LevelCount() {
  std::ifstream in(fs::path(MD_CONTENT_DIR) / "tables" / "levels.json");
  const nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
  if (!rows.is_array() || rows.empty()) {
    std::fprintf(stderr, "prefs_bench: no level table under %s\n", MD_CONTENT_DIR);
    std::exit(1);
  }
  return static_cast<int>(rows.size());
}

// A store holding what a player who has been through every screen has: every plain key of the
// catalogue plus the star records, level records and vehicle flags.
void FillLikeAPlayedGame(PrefStore& store) {
  const keys::KeyCatalogue& c = keys::Catalogue();
  for (const keys::KeyInfo& k : c.plain) {
    switch (k.type) {
      case PrefType::kInt: store.SetInt(k.name, 1); break;
      case PrefType::kFloat: store.SetFloat(k.name, -20.0f); break;
      case PrefType::kString: store.SetString(k.name, "Single"); break;
    }
  }
  for (int i = 0; i < keys::kLevelStarRecords; ++i) store.SetInt(keys::LevelStarKey(i), -1);
  static const int levels = LevelCount();
  for (int i = 0; i < levels; ++i) {
    store.SetInt(keys::YourLevelTimeKey(i), 60);
    store.SetInt(keys::LevelEarnedCoinsKey(i), 600);
    store.SetInt(keys::EarnedXPKey(i), 10);
  }
  for (int n = 1; n <= 12; ++n) store.SetInt(keys::VehicleOwnedKey(n), n % 2);
}

struct OpenStore {
  OpenStore() {
    Log::SetConsoleLevel(LogLevel::kWarning);
    store = SqlitePrefStore::Open(dir.path());
    FillLikeAPlayedGame(*store);
    Prefs::Bind(rt, store.get());
  }
  BenchDir dir;
  std::unique_ptr<SqlitePrefStore> store;
  Runtime rt;  // goes first, with its binding
};

void ReportPercentiles(benchmark::State& state, std::vector<double>& samples_us) {
  if (samples_us.empty()) return;
  std::sort(samples_us.begin(), samples_us.end());
  auto at = [&](double q) {
    const auto index = static_cast<std::size_t>(q * static_cast<double>(samples_us.size()));
    return samples_us[std::min(samples_us.size() - 1, index)];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = samples_us.back();
  // WAL checkpoints (every ~1000 commits) sync the disk; count how often a write stalls a frame.
  state.counters["over_1ms"] = static_cast<double>(
      samples_us.end() - std::upper_bound(samples_us.begin(), samples_us.end(), 1000.0));
}

void BM_PrefReadInt(benchmark::State& state) {
  OpenStore s;
  for (auto _ : state) benchmark::DoNotOptimize(keys::kTotalEarning.Get());
  state.counters["keys"] = static_cast<double>(s.store->Entries().size());
}
BENCHMARK(BM_PrefReadInt);

void BM_PrefReadString(benchmark::State& state) {
  OpenStore s;
  for (auto _ : state) benchmark::DoNotOptimize(keys::kR.Get());
}
BENCHMARK(BM_PrefReadString);

// A built key pays for building its name on every read.
void BM_PrefReadBuiltKey(benchmark::State& state) {
  OpenStore s;
  for (auto _ : state) benchmark::DoNotOptimize(keys::kVehicleOwned.Get(7));
}
BENCHMARK(BM_PrefReadBuiltKey);

template <typename WriteOnce>
void TimeWrites(benchmark::State& state, WriteOnce write_once) {
  OpenStore s;
  std::vector<double> samples_us;
  samples_us.reserve(static_cast<std::size_t>(state.max_iterations));
  int32_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    write_once(*s.store, i++);
    const auto end = std::chrono::steady_clock::now();
    samples_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (!s.store->Unsaved().empty()) state.SkipWithError("writes failed");
  ReportPercentiles(state, samples_us);
}

void BM_PrefWriteInt(benchmark::State& state) {
  TimeWrites(state, [](PrefStore& store, int32_t i) { store.SetInt("TotalEarning", i); });
}
BENCHMARK(BM_PrefWriteInt)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The value changes on every write: SQLite skips a page whose bytes did not change, which would
// time an empty commit.
void BM_PrefWriteString(benchmark::State& state) {
  std::string value(64, 'x');
  TimeWrites(state, [&](PrefStore& store, int32_t i) {
    value.replace(0, 10, std::to_string(1000000000 + i));
    store.SetString(i % 2 ? "LastRewardTime" : "playerName", value);
  });
}
BENCHMARK(BM_PrefWriteString)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Start-up cost: open, integrity check and load of a played game's store.
void BM_PrefOpen(benchmark::State& state) {
  BenchDir dir;
  Log::SetConsoleLevel(LogLevel::kWarning);
  FillLikeAPlayedGame(*SqlitePrefStore::Open(dir.path()));
  for (auto _ : state) benchmark::DoNotOptimize(SqlitePrefStore::Open(dir.path()));
}
BENCHMARK(BM_PrefOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace md
