#pragma once
// Command-line options of the game executable.

#include <optional>
#include <string>
#include <vector>

namespace md {

struct AppOptions {
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::string> data_dir;
  std::string platform = "android";
  double frame_step = 1.0 / 60.0;
  std::optional<std::string> seed_prefs;
  std::optional<std::string> scene;
  std::string content_dir;
  std::vector<std::string> config_overrides;  // key=value
  int frames = -1;                            // headless without a script: frames to run (-1: until quit)
  bool verbose = false;
  bool quiet = false;                         // the console shows errors only
  // The log file; unset: <data dir>/logs/missiondrive.log; empty: none.
  std::optional<std::string> log_file;
  // The window build (app/window_main.h).
  bool fullscreen = false;
  int window_width = 1280;
  int window_height = 720;
  bool size_given = false;  // --width or --height was on the command line: it beats the saved size
  std::optional<std::string> screenshot;  // PNG of the frame drawn after `screenshot_after`; then the run ends
  double screenshot_after = 1.0;          // seconds of game time
};

// Parses the command line. Returns the process exit code to leave with when parsing ends the run
// (--help and --version: 0, a bad flag: kExitUsage), nullopt to go on.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out);

}  // namespace md
