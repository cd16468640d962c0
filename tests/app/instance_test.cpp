// One game per data folder, played with real game processes: copies started together never lose
// each other's coins, a killed copy never locks the folder, and a player starting the game a
// second time gets the first window brought to the front.

#include "platform/instance_lock.h"
#include "platform/sqlite/sqlite_prefs.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <regex>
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

// Starts the game with `args`; its stderr goes to a file. `display` set: in a window there.
Copy Spawn(std::vector<std::string> args, const fs::path& err, const std::string& display = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  args.insert(args.begin(), {MD_GAME_BINARY, "--content", MD_CONTENT_DIR});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (!display.empty() && (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
                             v.starts_with("SDL_VIDEODRIVER=") || v.starts_with("SDL_AUDIODRIVER=")))
      continue;
    env.emplace_back(v);
  }
  if (!display.empty()) {
    env.push_back("DISPLAY=" + display);
    env.push_back("SDL_AUDIODRIVER=dummy");
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  Copy c;
  c.err = err;
  EXPECT_EQ(posix_spawn(&c.pid, MD_GAME_BINARY, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  return c;
}

// Starts the game headless on `data` with a script.
Copy Start(const fs::path& data, const fs::path& script, const fs::path& err) {
  return Spawn({"--headless", "--data-dir", data.string(), "--script", script.string(), "--scene",
                "Vehicle Selection"},
               err);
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
  // A headless game has no window to bring forward, and says so; only the holder is believed.
  EXPECT_EQ(InstanceLock::AskOwnerToShow(data, a.pid, 30.0), InstanceLock::Answer::kNoWindow);
  EXPECT_EQ(InstanceLock::AskOwnerToShow(data, a.pid + 1, 0.2), InstanceLock::Answer::kNoAnswer);
  kill(a.pid, SIGKILL);
  Wait(a);
  EXPECT_EQ(InstanceLock::Acquire(data)->status(), InstanceLock::Status::kAcquired);
}

// An X display of the test's own: Xvfb on a free display number it picks itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) {
      unavailable_ = "needs Xvfb (scripts/setup.sh installs it)";
      return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool spawned = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // The display's number comes once the server is ready (bounded).
    while (spawned && ::poll(&p, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!spawned) pid_ = -1;
    if (!number.empty()) name_ = ":" + number;
    else unavailable_ = "Xvfb did not start";
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& unavailable() const { return unavailable_; }
  const std::string& name() const { return name_; }

  // The game windows' sizes, from the top of the stacking order down (xwininfo lists the root's
  // children in that order).
  std::vector<std::string> GameWindowsTopDown() const {
    std::vector<std::string> sizes;
    FILE* pipe = popen(("xwininfo -root -children -display " + name_ + " 2>/dev/null").c_str(), "r");
    if (!pipe) return sizes;
    std::array<char, 512> line{};
    const std::regex window(R"re("Mission Drive".*\s(\d+x\d+)\+)re");
    std::cmatch m;
    while (fgets(line.data(), line.size(), pipe)) {
      if (std::regex_search(line.data(), m, window)) sizes.push_back(m[1]);
    }
    pclose(pipe);
    return sizes;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string unavailable_;
};

// Waits (bounded) until `file` holds `text`.
bool WaitFor(const fs::path& file, const std::string& text) {
  for (int i = 0; i < 3000; ++i) {
    if (Read(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Ends the windows a failed check leaves open.
struct KillAtEnd {
  std::vector<pid_t> pids;
  ~KillAtEnd() {
    for (const pid_t pid : pids) {
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
};

TEST(OneGamePerDataFolder, StartingTheGameAgainBringsTheFirstWindowForward) {
  VirtualDisplay display;
  if (!display.unavailable().empty()) GTEST_SKIP() << display.unavailable();
  if (std::system("command -v xwininfo >/dev/null") != 0) GTEST_SKIP() << "needs xwininfo (x11-utils)";
  testing::TempDir dir;
  const fs::path data = dir / "data";
  // The player's game, then another game on another folder opened over it.
  KillAtEnd windows;
  auto window = [&](const fs::path& folder, const std::string& w, const std::string& h, const std::string& err) {
    Copy c = Spawn({"--data-dir", folder.string(), "--width", w, "--height", h}, dir / err, display.name());
    windows.pids.push_back(c.pid);
    return c;
  };
  const Copy first = window(data, "320", "240", "first.err");
  ASSERT_TRUE(WaitFor(first.err, "First frame drawn")) << Read(first.err);
  const Copy other = window(dir / "other", "400", "300", "other.err");
  ASSERT_TRUE(WaitFor(other.err, "First frame drawn")) << Read(other.err);
  EXPECT_EQ(display.GameWindowsTopDown(), (std::vector<std::string>{"400x300", "320x240"}));

  // Started again on the player's folder: no second window, the first one comes to the front.
  const Copy again = window(data, "320", "240", "again.err");
  EXPECT_EQ(Wait(again), 0) << Read(again.err);
  EXPECT_NE(Read(again.err).find("its window was brought to the front"), std::string::npos) << Read(again.err);
  ASSERT_TRUE(WaitFor(first.err, "this window comes to the front")) << Read(first.err);
  // The raise is the first window's next frame; its request reaches the server soon after.
  std::vector<std::string> order;
  for (int i = 0; i < 250 && order != std::vector<std::string>{"320x240", "400x300"}; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    order = display.GameWindowsTopDown();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"320x240", "400x300"}));

  kill(first.pid, SIGTERM);
  EXPECT_EQ(Wait(first), 0) << Read(first.err);
}

}  // namespace
}  // namespace md
