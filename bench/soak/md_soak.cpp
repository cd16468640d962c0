// md_soak: missions back to back, as a long session of a player would play them, against the real
// preference file: headless, at a coarse frame step, the autopilot driving. Now and then the store
// is stopped dead at one of its writes (the way a killed game stops) and the game starts again
// from the file; every tenth mission the player buys the cheapest vehicle the balance affords.
//
// It checks, after every mission and purchase, that the saved balance is the sum of what the
// results screens credited minus what the purchases cost, an operation cut short by a kill
// counting whole or not at all; and it prints resident memory, open files, the database, its
// journal and the analytics file as it goes, so growth shows. Exit 1 on any wrong balance.
//
//   md_soak [--missions N] [--seed S] [--kill-chance P] [--frame-step S]

#include "app/game.h"
#include "core/keys.h"
#include "menus/RobotSelection.h"
#include "platform/log.h"
#include "platform/physics_vehicle.h"
#include "platform/sqlite/sqlite_prefs.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace md {
namespace {

namespace fs = std::filesystem;

struct Options {
  int missions = 1000;
  unsigned seed = 1;
  double kill_chance = 0.1;
  double frame_step = 1.0 / 30;
};

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long OpenFiles() {
  std::error_code ec;
  long n = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

long SizeKb(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  return ec ? 0 : static_cast<long>(size / 1024);
}

class Soak {
 public:
  Soak(const Options& o, const fs::path& dir) : o_(o), dir_(dir), rng_(o.seed) {
    const fs::path seed = dir_ / "seed.json";
    std::ofstream(seed) << R"({"int": {"PrivacyPanel": 1, "CurrentLevel": 1, "UnLockLevel": 3, "TotalEarning": 0, "Vehicle": 1}})";
    AppOptions a;
    a.headless = true;
    a.data_dir = (dir_ / "data").string();
    a.content_dir = MD_CONTENT_DIR;
    a.scene = "Game Play";
    a.seed_prefs = seed.string();
    a.frame_step = o.frame_step;
    a.log_file = "";
    game_ = std::make_unique<Game>(a);
  }

  bool Run() {
    if (!game_->Start()) {
      std::fprintf(stderr, "md_soak: %s\n", game_->error().c_str());
      return false;
    }
    const auto started = std::chrono::steady_clock::now();
    std::printf("%8s %9s %6s %8s %8s %10s %8s %7s %6s\n", "missions", "rss_kb", "fds", "db_kb", "wal_kb",
                "analyt_kb", "balance", "kills", "secs");
    for (int m = 1; m <= o_.missions; ++m) {
      if (!Mission(m)) return false;
      if (m % 10 == 0 && !Purchase()) return false;
      if (m % 50 == 0 || m == 1) {
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const fs::path data = dir_ / "data";
        std::printf("%8d %9ld %6ld %8ld %8ld %10ld %8lld %7d %6.0f\n", m, ResidentKb(), OpenFiles(),
                    SizeKb(data / "prefs.db"), SizeKb(data / "prefs.db-wal"), SizeKb(data / "analytics.jsonl"),
                    static_cast<long long>(expected_), kills_, secs);
        std::fflush(stdout);
      }
    }
    // What a fresh start reads.
    game_->Stop();
    const long long saved = SqlitePrefStore::Open(dir_ / "data")->GetInt("TotalEarning");
    std::printf("missions %d, completed %d, purchases %d, kills %d (operation kept %d, dropped whole %d)\n",
                o_.missions, completed_, purchases_, kills_, kept_, dropped_);
    std::printf("credited %lld, spent %lld, expected balance %lld, saved balance %lld, wrong balances %d\n",
                credited_, spent_, static_cast<long long>(expected_), saved, faults_);
    return faults_ == 0 && saved == expected_;
  }

 private:
  SqlitePrefStore& Store() { return dynamic_cast<SqlitePrefStore&>(game_->prefs()); }

  // With the kill chance, stops the store at one of its next `writes` writes.
  void MaybeArmKill(int writes_ahead) {
    if (armed_ || !std::bernoulli_distribution(o_.kill_chance)(rng_)) return;
    armed_ = true;
    const int at = std::uniform_int_distribution<int>(0, writes_ahead)(rng_);
    auto writes = std::make_shared<int>(0);
    Store().SetWriteHook([writes, at](std::string_view) { return (*writes)++ < at; });
  }

  // After an operation worth `coins` (negative: a price): the saved balance must have it whole
  // or, after a kill, whole or not at all.
  bool Settle(int64_t coins, const char* what) {
    if (Store().Stopped()) {
      ++kills_;
      if (!game_->Restart(std::string("Menu"))) {
        std::fprintf(stderr, "md_soak: restart failed: %s\n", game_->error().c_str());
        return false;
      }
      const int64_t saved = game_->prefs().GetInt("TotalEarning");
      if (saved == expected_ + coins) {
        ++kept_;
        Count(coins);
      } else if (saved == expected_) {
        ++dropped_;
      } else {
        ++faults_;
        std::fprintf(stderr, "md_soak: %s cut short: saved %lld, expected %lld or %lld\n", what,
                     static_cast<long long>(saved), static_cast<long long>(expected_),
                     static_cast<long long>(expected_ + coins));
        expected_ = saved;
      }
      return true;
    }
    if (armed_) Store().SetWriteHook(nullptr);
    armed_ = false;
    Count(coins);
    const int64_t saved = SqlitePrefStore::Open(dir_ / "data")->GetInt("TotalEarning");
    if (saved != expected_) {
      ++faults_;
      std::fprintf(stderr, "md_soak: after %s: saved %lld, expected %lld\n", what, static_cast<long long>(saved),
                   static_cast<long long>(expected_));
      expected_ = saved;
    }
    return true;
  }

  void Count(int64_t coins) {
    expected_ += coins;
    if (coins < 0) ++purchases_;
    (coins >= 0 ? credited_ : spent_) += coins >= 0 ? coins : -coins;
  }

  bool Frames(double seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds / o_.frame_step) + 1; ++i) {
      if (done()) return true;
      game_->Frame(o_.frame_step);
    }
    return done();
  }

  bool Mission(int m) {
    const int level = 1 + (m - 1) % 3;
    static constexpr int kVehicles[] = {1, 7, 2};
    game_->prefs().SetInt("CurrentLevel", level);
    game_->prefs().SetInt("Vehicle", kVehicles[level - 1]);
    Runtime& rt = game_->runtime();
    if (rt.ActiveSceneName() != "Game Play" || m > 1) {
      if (!rt.LoadSceneNow("Game Play")) {
        std::fprintf(stderr, "md_soak: mission %d: the mission scene did not load\n", m);
        return false;
      }
    }
    VehicleController::SetAutopilot(true);  // the runtime's own: a restart sets it back
    // Half the kills land somewhere in the mission, half in the results screen's commit.
    MaybeArmKill(12);
    // Every mission ends by its time limit at the latest (140 s), after an opening of a few.
    if (!Frames(400.0, [&] { return rt.ActiveSceneName() == "Game Over"; })) {
      std::fprintf(stderr, "md_soak: mission %d (level %d) never ended\n", m, level);
      return false;
    }
    MaybeArmKill(6);  // the screen is loaded; it commits in its first frame
    // What the results screen credits (5 coins a second left), and the frames it needs to.
    const int64_t credit = std::max(0, game_->prefs().GetInt("Earning")) + 5LL * std::max(0, game_->prefs().GetInt("Time"));
    if (game_->prefs().GetString("GameOver") == "LevelCompleted") ++completed_;
    Frames(0.2, [] { return false; });
    return Settle(credit, "a mission's earnings");
  }

  bool Purchase() {
    Runtime& rt = game_->runtime();
    MaybeArmKill(6);
    if (!rt.LoadSceneNow("Vehicle Selection")) return false;
    Frames(0.1, [] { return false; });
    RobotSelection* shop = RobotSelection::instance;
    if (!shop) return false;
    const int64_t balance = game_->prefs().GetInt("TotalEarning");
    int pick = -1;
    const std::vector<int> prices = shop->playerPrice;
    for (int i = 0; i < shop->VehicleCount() && i < static_cast<int>(prices.size()); ++i) {
      if (prices[i] < 0 || RobotSelection::IsVideoOnly(i) || game_->prefs().GetInt("Vehicle" + std::to_string(i + 1)) == 1)
        continue;
      if (prices[i] <= balance && (pick < 0 || prices[i] < prices[pick])) pick = i;
    }
    if (pick < 0) return Settle(0, "no purchase");
    const int64_t price = prices[pick];
    game_->prefs().SetInt("activecheck", pick);
    rt.LoadSceneNow("Vehicle Selection");
    Frames(0.1, [] { return false; });
    if (!RobotSelection::instance) return false;
    RobotSelection::instance->Buy_Player();
    Frames(0.1, [] { return false; });
    if (game_->prefs().GetInt("Vehicle" + std::to_string(pick + 1)) != 1) return Settle(0, "a refused purchase");
    return Settle(-price, "a purchase");
  }

  Options o_;
  fs::path dir_;
  std::mt19937 rng_;
  std::unique_ptr<Game> game_;
  bool armed_ = false;
  int64_t expected_ = 0;
  long long credited_ = 0, spent_ = 0;
  int completed_ = 0, purchases_ = 0, kills_ = 0, kept_ = 0, dropped_ = 0, faults_ = 0;
};

}  // namespace
}  // namespace md

int main(int argc, char** argv) {
  md::Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* v = argv[i + 1];
    if (flag == "--missions") o.missions = std::atoi(v);
    else if (flag == "--seed") o.seed = static_cast<unsigned>(std::atol(v));
    else if (flag == "--kill-chance") o.kill_chance = std::atof(v);
    else if (flag == "--frame-step") o.frame_step = std::atof(v);
    else {
      std::fprintf(stderr, "usage: md_soak [--missions N] [--seed S] [--kill-chance P] [--frame-step S]\n");
      return 64;
    }
  }
  if (o.missions < 1 || !(o.kill_chance >= 0 && o.kill_chance <= 1) || !(o.frame_step > 0 && o.frame_step <= 0.1)) {
    std::fprintf(stderr, "md_soak: --missions >= 1, --kill-chance 0..1, --frame-step 0..0.1\n");
    return 64;
  }
  md::Log::SetConsoleLevel(md::LogLevel::kError);
  std::string pattern = (std::filesystem::temp_directory_path() / "md-soak-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  bool ok = false;
  {
    md::Soak soak(o, pattern);
    ok = soak.Run();
  }
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  return ok ? 0 : 1;
}
