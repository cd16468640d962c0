// Kills a writing process again and again and checks that the store never loses a committed
// write, never keeps a half one, and reopens cleanly every time.

#include "platform/log.h"
#include "platform/sqlite/sqlite_prefs.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

extern char** environ;

namespace md {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Model = std::map<std::string, PrefValue, std::less<>>;

constexpr int kRuns = 60;

bool Same(const Model& a, const Model& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
    if (const auto* f = std::get_if<float>(&ia->second)) {
      if (std::bit_cast<uint32_t>(*f) != std::bit_cast<uint32_t>(std::get<float>(ib->second))) {
        return false;
      }
    } else if (ia->second != ib->second) {
      return false;
    }
  }
  return true;
}

std::string Show(const Model& m, const std::string& key) {
  auto it = m.find(key);
  if (it == m.end()) return "(absent)";
  std::ostringstream out;
  std::visit([&](const auto& v) { out << v; }, it->second);
  std::string text = out.str();
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return text;
}

// The keys where the store holds neither the confirmed state nor the in-flight one.
std::string Differences(const Model& found, const Model& confirmed, const Model& in_flight) {
  std::set<std::string> keys;
  for (const Model* m : {&found, &confirmed, &in_flight}) {
    for (const auto& entry : *m) keys.insert(entry.first);
  }
  std::string out;
  for (const std::string& key : keys) {
    const Model one = found.contains(key) ? Model{*found.find(key)} : Model{};
    const Model a = confirmed.contains(key) ? Model{*confirmed.find(key)} : Model{};
    const Model b = in_flight.contains(key) ? Model{*in_flight.find(key)} : Model{};
    if (Same(one, a) || Same(one, b)) continue;
    out += "\n  " + key + ": found " + Show(found, key) + ", confirmed " + Show(confirmed, key) +
           ", in flight " + Show(in_flight, key);
  }
  return out;
}

// One writer process: what it reported, and how it ended.
struct WriterRun {
  std::string output;
  int status = 0;
};

// Starts the writer, lets it go until kill_at (measured from its "ready" line, or from the spawn
// when early), then kills it and collects everything it printed.
WriterRun KillWriterAt(const fs::path& dir, unsigned seed, std::chrono::microseconds kill_at,
                 bool early) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2 failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  const std::string tool = std::string(MD_TEST_TOOLS_DIR) + "/prefs_writer";
  const std::string dir_arg = dir.string();
  const std::string seed_arg = std::to_string(seed);
  char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(dir_arg.c_str()),
                  const_cast<char*>(seed_arg.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  WriterRun run;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << tool;
    close(fds[0]);
    return run;
  }

  const Clock::time_point started = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (early) deadline = started + kill_at;
  const Clock::time_point give_up = started + std::chrono::seconds(20);
  char buffer[65536];
  bool eof = false;
  while (!eof) {
    const Clock::time_point now = Clock::now();
    if ((deadline && now >= *deadline) || now >= give_up) break;
    const Clock::time_point until = deadline ? *deadline : give_up;
    pollfd p{fds[0], POLLIN, 0};
    const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    if (poll(&p, 1, static_cast<int>(wait_ms)) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) {
      eof = true;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (!deadline && run.output.starts_with("ready\n")) deadline = Clock::now() + kill_at;
  }
  kill(pid, SIGKILL);
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

// Replays the writer's report onto the model. Returns the state the store may also be in: the
// model with the one operation that was announced but not confirmed (it may or may not have
// committed when the kill came).
Model Replay(const std::string& output, Model& model, int& confirmed) {
  std::optional<std::string> pending;
  auto apply = [](Model& m, const std::string& op) {
    const char kind = op[2];
    const std::size_t key_end = op.find(' ', 4);
    const std::string key =
        op.substr(4, key_end == std::string::npos ? std::string::npos : key_end - 4);
    const std::string value = key_end == std::string::npos ? "" : op.substr(key_end + 1);
    switch (kind) {
      case 'D': m.erase(key); break;
      case 'I': m.insert_or_assign(key, static_cast<int32_t>(std::stol(value))); break;
      case 'F': m.insert_or_assign(key, std::strtof(value.c_str(), nullptr)); break;
      case 'S': m.insert_or_assign(key, value); break;
    }
  };
  std::size_t begin = 0;
  for (std::size_t end; (end = output.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string line = output.substr(begin, end - begin);  // a cut-off last line is ignored
    if (line.starts_with("> ")) {
      pending = line;
    } else if (line == "ok" && pending) {
      apply(model, *pending);
      pending.reset();
      ++confirmed;
    }
  }
  Model in_flight = model;
  if (pending) apply(in_flight, *pending);
  return in_flight;
}

std::string IntegrityCheck(const fs::path& db_path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open(db_path.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** cols, char**) {
          *static_cast<std::string*>(out) = cols[0] ? cols[0] : "";
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(db);
  return result;
}

bool JournalHasErrors() {
  for (const LogRecord& r : Log::Journal()) {
    if (r.level == LogLevel::kError) return true;
  }
  return false;
}

TEST(SqlitePrefStoreCrash, EveryConfirmedWriteSurvivesSigkill) {
  Log::SetConsoleEnabled(false);
  testing::TempDir dir;
  std::mt19937 rng(20261223);
  Model model;
  int confirmed = 0;
  int killed_mid_write = 0;

  for (int run_index = 0; run_index < kRuns; ++run_index) {
    SCOPED_TRACE("run " + std::to_string(run_index));
    // Most kills land while writing; one in five lands during start-up and WAL recovery.
    const bool early = run_index % 5 == 4;
    const auto kill_at = std::chrono::microseconds(early ? rng() % 5000 : 1000 + rng() % 29000);
    const WriterRun run = KillWriterAt(dir.path(), static_cast<unsigned>(rng()), kill_at, early);
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
        << "the writer ended by itself with status " << run.status
        << (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 3
                ? " (it found the store damaged at open)"
                : "");

    const Model maybe = Replay(run.output, model, confirmed);
    killed_mid_write += Same(maybe, model) ? 0 : 1;

    // Reopen a copy of the files exactly as the kill left them, so the next writer still has to
    // recover the original by itself.
    testing::TempDir snapshot;
    for (const char* suffix : {"", "-wal"}) {
      const fs::path from = dir / (std::string("prefs.db") + suffix);
      if (fs::exists(from)) fs::copy_file(from, snapshot / (std::string("prefs.db") + suffix));
    }
    Log::ClearJournal();
    auto store = SqlitePrefStore::Open(snapshot.path());
    ASSERT_FALSE(JournalHasErrors()) << Log::Journal().front().text;
    const Model& found = store->Entries();
    ASSERT_TRUE(Same(found, model) || Same(found, maybe))
        << "the store lost or invented writes:" << Differences(found, model, maybe);
    model = found;
  }

  Log::ClearJournal();
  auto store = SqlitePrefStore::Open(dir.path());
  EXPECT_FALSE(JournalHasErrors());
  EXPECT_TRUE(Same(store->Entries(), model));
  store.reset();
  EXPECT_EQ(IntegrityCheck(dir / "prefs.db"), "ok");
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
  }
  // Kills that never let a write through would prove nothing.
  EXPECT_GT(confirmed, kRuns);
  RecordProperty("confirmed_writes", confirmed);
  RecordProperty("kills_with_a_write_in_flight", killed_mid_write);
  std::printf("%d confirmed writes over %d kills, %d with a write in flight\n", confirmed, kRuns,
              killed_mid_write);
  Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace md
