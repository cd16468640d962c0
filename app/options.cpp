/*
 * Declares the command line with CLI11 and parses it straight into the caller's AppOptions.
 * Options are bound to the fields by reference, so an option that is not given leaves its field as
 * it came in. An empty result means go on; a number is the exit code main returns at once.
 */
#include "app/options.h"

#include "app/exit_codes.h"
#include "app/version.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <string>

namespace md {

namespace {

// CLI11's range check lets NaN through (it compares false both ways): refuse it, and infinities.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
      double v = 0;
      if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v)) {
        return "must be a finite number, not " + text;
      }
      // An empty string accepts the value; other text rejects it and becomes the error message.
      return {};
    },
    "FINITE");

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out) {
  CLI::App app{"Mission Drive"};
  app.add_flag("--headless", out.headless, "Run without a window or audio device");
  app.add_option("--script", out.script,
                 "Automation scenario (JSON); prints a JSON report. In the window unless --headless")
      ->check(CLI::ExistingFile);
  app.add_option("--data-dir", out.data_dir,
                 "Folder for saved state (default: $XDG_DATA_HOME/<app id>)");
  app.add_option("--platform", out.platform, "Platform the game behaves as: android, ios, desktop")
      ->check(CLI::IsMember({"android", "ios", "desktop"}));
  // Both checks must pass: "nan" gets through the range but not kFinite, while 2 is finite but
  // above 1.0.
  app.add_option("--frame-step", out.frame_step, "Seconds per frame in headless and scripted runs")
      ->check(kFinite & CLI::Range(0.0005, 1.0));
  app.add_option("--seed-prefs", out.seed_prefs,
                 "JSON file of preferences to store before start: {\"int\":{..},\"float\":{..},\"string\":{..}}")
      ->check(CLI::ExistingFile);
  app.add_option("--scene", out.scene,
                 "Run the start-up scene for one frame, then load this scene directly");
  app.add_option("--content", out.content_dir, "Content folder (scenes, config, assets)");
  app.add_option("--config", out.config_overrides, "Override a configuration value: key=value");
  // Has no range check because a negative count has a meaning: RunHeadless then loops until the
  // device asks to quit. 0 runs no frame.
  app.add_option("--frames", out.frames, "Headless without a script: number of frames to run");
  app.set_version_flag("--version", std::string("missiondrive ") + kVersion);
  app.add_flag("-v,--verbose", out.verbose, "Log debug lines to the console and the log file");
  app.add_flag("-q,--quiet", out.quiet, "Show only errors on the console (the log file keeps everything)");
  app.add_option("--log-file", out.log_file,
                 "Log file (default: <data dir>/logs/missiondrive.log, rotated each run; \"\" for none)");
  app.add_flag("--fullscreen", out.fullscreen, "Start in fullscreen (F11 switches)");
  app.add_option("--width", out.window_width, "Window width in pixels")->check(CLI::Range(320, 7680));
  app.add_option("--height", out.window_height, "Window height in pixels")->check(CLI::Range(180, 4320));
  app.add_option("--screenshot", out.screenshot,
                 "Write a PNG of the frame drawn after --after seconds, then end (headless too)");
  app.add_option("--after", out.screenshot_after, "Seconds before --screenshot is taken")
      ->check(kFinite & CLI::Range(0.0, 3600.0));
  try {
    app.parse(argc, argv);
    // The counts are known only after parsing. They tell a typed size from a default of the same
    // value; one of the two options is enough.
    out.size_given = app.count("--width") + app.count("--height") > 0;
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help and --version too; exit prints their text and returns 0, so they end
    // as kExitOk, and real parse errors become kExitUsage.
    const int rc = app.exit(e);
    return rc == 0 ? kExitOk : kExitUsage;
  }
  return std::nullopt;
}

}  // namespace md
