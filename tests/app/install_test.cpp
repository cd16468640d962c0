// What an installed game relies on: finding its content beside itself, the exit codes and the
// messages of a game that cannot start, the rotating log file, screenshot names, frame pacing.
// tests/install_check.cmake installs a build into a folder and plays it from there.

#include "app/exit_codes.h"
#include "app/frame_pacing.h"
#include "app/install_paths.h"
#include "app/screenshot_file.h"
#include "app/version.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace md {
namespace {

namespace fs = std::filesystem;

fs::path TempDir(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("md-install-" + name + "-" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void MakeContent(const fs::path& dir) {
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "build.json") << "{}";
}

TEST(ContentDir, BesideTheExecutableUnlessOverridden) {
  const fs::path prefix = TempDir("prefix");
  MakeContent(prefix / "share" / "missiondrive" / "content");
  const fs::path exe = prefix / "bin" / "missiondrive";
  const fs::path other = prefix / "elsewhere";
  MakeContent(other);
  std::string why;

  EXPECT_EQ(FindContentDir(exe, "", nullptr, &why), prefix / "share" / "missiondrive" / "content");
  EXPECT_EQ(FindContentDir(exe, "", "", &why), prefix / "share" / "missiondrive" / "content");
  // The environment, then the flag, win; an override that is wrong is an error, not a fallback.
  EXPECT_EQ(FindContentDir(exe, "", other.c_str(), &why), other);
  EXPECT_EQ(FindContentDir(exe, other.string(), "/nowhere", &why), other);
  EXPECT_FALSE(FindContentDir(exe, "/nowhere", nullptr, &why));
  EXPECT_NE(why.find("/nowhere"), std::string::npos) << why;
  EXPECT_NE(why.find("--content"), std::string::npos) << why;

  fs::remove_all(prefix / "share");
  EXPECT_FALSE(FindContentDir(exe, "", nullptr, &why));
  EXPECT_NE(why.find((prefix / "share" / "missiondrive" / "content").string()), std::string::npos) << why;
  EXPECT_FALSE(FindContentDir({}, "", nullptr, &why));
  fs::remove_all(prefix);
}

struct Ran {
  int rc;
  std::string output;
};

Ran RunCommand(const std::string& line) {
  const std::string command = line + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer{};
  while (pipe && fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  const int status = pipe ? pclose(pipe) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

Ran RunGame(const std::string& args) { return RunCommand(std::string(MD_GAME_BINARY) + " " + args); }

TEST(GameExecutable, VersionUsageAndStartupFailures) {
  const fs::path dir = TempDir("exe");
  const std::string data = " --data-dir " + (dir / "data").string();

  Ran r = RunGame("--version");
  EXPECT_EQ(r.rc, kExitOk);
  EXPECT_EQ(r.output, std::string("missiondrive ") + kVersion + "\n");

  r = RunGame("--no-such-flag" + data);
  EXPECT_EQ(r.rc, kExitUsage) << r.output;

  // The build tree finds its content like an installed game; a wrong override says where it looked.
  r = RunGame("--headless --frames 2" + data);
  EXPECT_EQ(r.rc, kExitOk) << r.output;
  r = RunGame("--headless --frames 2 --content " + (dir / "none").string() + data);
  EXPECT_EQ(r.rc, kExitCannotStart);
  EXPECT_NE(r.output.find("no game content in " + (dir / "none").string()), std::string::npos) << r.output;

  // No display for a window run: a clear line, never an invisible game.
  r = RunCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + MD_GAME_BINARY + data +
                 " --log-file " + (dir / "game.log").string());
  EXPECT_EQ(r.rc, kExitCannotStart) << r.output;
  EXPECT_NE(r.output.find("missiondrive: no display"), std::string::npos) << r.output;
  std::ifstream log(dir / "game.log");
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("Cannot start: no display"), std::string::npos) << logged;
  fs::remove_all(dir);
}

TEST(LogFile, EachRunStartsAFileAndKeepsThePrevious) {
  const fs::path dir = TempDir("log");
  const fs::path file = dir / "logs" / "game.log";
  std::string why;
  for (const char* run : {"first run", "second run", "third run"}) {
    ASSERT_TRUE(Log::OpenFile(file.string(), LogLevel::kInfo, &why, 1 << 20, 2)) << why;
    Log::Debug("not kept at info");
    Log::Info("{}", run);
    Log::CloseFile();
  }
  const auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_NE(read(file).find("third run"), std::string::npos);
  EXPECT_EQ(read(file).find("second run"), std::string::npos);
  EXPECT_EQ(read(file).find("not kept"), std::string::npos);
  EXPECT_NE(read(dir / "logs" / "game.1.log").find("second run"), std::string::npos);
  EXPECT_NE(read(dir / "logs" / "game.2.log").find("first run"), std::string::npos);

  // A folder that cannot be made is an error with the reason, and logging goes on without it.
  std::ofstream(dir / "plain") << "x";
  EXPECT_FALSE(Log::OpenFile((dir / "plain" / "game.log").string(), LogLevel::kInfo, &why));
  EXPECT_FALSE(why.empty());
  Log::Info("still logging");
  fs::remove_all(dir);
}

TEST(ScreenshotNames, ByTimeAndNeverOverwritten) {
  const fs::path dir = TempDir("shots");
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 25, t.tm_hour = 23, t.tm_min = 5, t.tm_sec = 9;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const fs::path first = NewScreenshotPath(dir, when);
  EXPECT_EQ(first.filename(), "missiondrive-20261225-230509.png");
  std::ofstream(first) << "png";
  const fs::path second = NewScreenshotPath(dir, when);
  EXPECT_EQ(second.filename(), "missiondrive-20261225-230509-2.png");
  std::ofstream(second) << "png";
  EXPECT_EQ(NewScreenshotPath(dir, when).filename(), "missiondrive-20261225-230509-3.png");
  fs::remove_all(dir);
}

TEST(FramePacing, VsyncPacesTheLoopAndACapSleeps) {
  struct Case {
    int cap;
    bool vsync;
    int hz;
    double spent, wait;
  };
  const Case cases[] = {
      {0, true, 144, 1.0 / 144, 0.0},     // the swap waited: no sleep of our own, 144 frames a second
      {0, true, 60, 0.016, 0.0},
      {0, true, 60, 0.002, 0.9 / 60 - 0.002},  // a swap that did not wait: keep near the refresh rate
      {0, false, 60, 0.002, 0.0},         // unlimited without vsync: as fast as it draws
      {30, true, 60, 1.0 / 60, 1.0 / 30 - 1.0 / 60},
      {60, false, 144, 0.004, 1.0 / 60 - 0.004},
      {30, false, 60, 0.05, 0.0},         // a slow frame never waits
  };
  for (const Case& c : cases) {
    const FramePacing pacing{c.cap, c.vsync, c.hz};
    EXPECT_NEAR(pacing.WaitAfter(c.spent), c.wait, 1e-9) << "cap " << c.cap << " vsync " << c.vsync << " hz " << c.hz;
  }
}

}  // namespace
}  // namespace md
