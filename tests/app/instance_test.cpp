// One game per data folder, played with real game processes: copies started together never lose
// each other's coins, and a killed copy never locks the folder.

#include "platform/instance_lock.h"
#include "platform/sqlite/sqlite_prefs.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace md {
namespace {

namespace fs = std::filesystem;

struct Copy {
  pid_t pid = -1;
  fs::path err;
};

// Starts the game headless on `data` with a script; its stderr goes to a file.
Copy Start(const fs::path& data, const fs::path& script, const fs::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = {MD_GAME_BINARY, "--headless", "--data-dir", data.string(),
                                   "--script", script.string(), "--scene", "Vehicle Selection",
                                   "--content", MD_CONTENT_DIR};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Copy c;
  c.err = err;
  EXPECT_EQ(posix_spawn(&c.pid, MD_GAME_BINARY, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return c;
}

int Wait(const Copy& c) {
  int status = 0;
  waitpid(c.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr const char* kAddHundred = R"({"steps": [
  {"until": {"scene": "Vehicle Selection"}},
  {"call": "RobotSelection.FreeCash"},
  {"wait": 2}
]})";

TEST(OneGamePerDataFolder, CopiesStartedTogetherLoseNoCoins) {
  testing::TempDir dir;
  const fs::path data = dir / "data";
  std::ofstream(dir / "add.json") << kAddHundred;

  // While the folder is taken, every copy is turned away with a reason and writes nothing.
  {
    auto held = InstanceLock::Acquire(data);
    ASSERT_EQ(held->status(), InstanceLock::Status::kAcquired);
    const Copy a = Start(data, dir / "add.json", dir / "a.err");
    EXPECT_EQ(Wait(a), 2);
    EXPECT_NE(Read(a.err).find("already running on the data folder"), std::string::npos) << Read(a.err);
  }
  int ran = 0;
  for (int round = 0; round < 3; ++round) {
    std::vector<Copy> copies;
    for (int i = 0; i < 3; ++i) {
      copies.push_back(Start(data, dir / "add.json", dir / ("c" + std::to_string(i) + ".err")));
    }
    for (const Copy& c : copies) {
      const int rc = Wait(c);
      if (rc == 0) {
        ++ran;
      } else {
        EXPECT_EQ(rc, 2);
        EXPECT_NE(Read(c.err).find("already running"), std::string::npos) << Read(c.err);
      }
    }
  }
  EXPECT_GE(ran, 3);  // at least one copy of each round played
  EXPECT_EQ(SqlitePrefStore::Open(data)->GetInt("TotalEarning"), 100 * ran);
}

TEST(OneGamePerDataFolder, AKilledCopyLeavesTheFolderFree) {
  testing::TempDir dir;
  const fs::path data = dir / "data";
  std::ofstream(dir / "long.json") << R"({"steps": [{"wait": 3600}]})";
  const Copy a = Start(data, dir / "long.json", dir / "a.err");
  // Until the copy holds the folder (it writes its process id once it does; bounded).
  bool held = false;
  for (int i = 0; i < 1500 && !held; ++i) {
    held = Read(data / InstanceLock::kFileName) == std::to_string(a.pid) + "\n";
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(held);
  auto busy = InstanceLock::Acquire(data);
  EXPECT_EQ(busy->status(), InstanceLock::Status::kHeld);
  EXPECT_EQ(busy->holder(), a.pid);  // the next copy can say which process to close
  kill(a.pid, SIGKILL);
  Wait(a);
  EXPECT_EQ(InstanceLock::Acquire(data)->status(), InstanceLock::Status::kAcquired);
}

}  // namespace
}  // namespace md
