// missiondrive: the game. With --script it is the automation runner (headless with --headless,
// else in the window). Exit codes: app/exit_codes.h.

#include "app/exit_codes.h"
#include "app/fatal_error.h"
#include "app/game.h"
#include "app/install_paths.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/version.h"
#include "app/window_main.h"
#include "platform/data_dir.h"
#include "platform/device.h"
#include "platform/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int RunScript(md::Game& game, const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  md::Runner runner(game);
  const auto report = runner.Run(text.str());
  std::cout << md::Runner::Print(report) << std::endl;
  return report["passed"].get<bool>() ? md::kExitOk : md::kExitFailed;
}

int RunHeadless(md::Game& game) {
  const double dt = game.options().frame_step;
  for (int frame = 0; game.options().frames < 0 || frame < game.options().frames; ++frame) {
    game.Frame(dt);
    if (md::Device::Get().QuitRequested()) break;
  }
  return md::kExitOk;
}

// --log-file, else the data folder's logs/missiondrive.log; empty for none.
std::string LogFilePath(const md::AppOptions& o) {
  if (o.log_file) return *o.log_file;
  const std::filesystem::path data =
      o.data_dir ? std::filesystem::path(*o.data_dir) : md::DefaultDataDir(md::kDefaultAppId);
  return (data / "logs" / "missiondrive.log").string();
}

}  // namespace

int main(int argc, char** argv) {
  md::AppOptions options;
  if (auto exit_code = md::ParseOptions(argc, argv, options)) return *exit_code;
  using md::LogLevel;
  // A script's report owns stdout; its console log keeps to stderr and to what matters.
  const LogLevel console = options.quiet     ? LogLevel::kError
                           : options.verbose ? LogLevel::kDebug
                           : options.script  ? LogLevel::kWarning
                                             : LogLevel::kInfo;
  md::Log::SetConsoleLevel(console);
  const std::string log_path = LogFilePath(options);
  if (!log_path.empty()) {
    std::string why;
    if (md::Log::OpenFile(log_path, options.verbose ? LogLevel::kDebug : LogLevel::kInfo, &why)) {
      md::SetFatalErrorLogPath(log_path);
    } else {
      md::Log::Warn("Log file {}: {}; logging to the console only", log_path, why);
    }
  }
  md::Log::Info("Mission Drive {}", md::kVersion);

  // Only a window run has a player in front of it; scripts and headless runs are unattended.
  const bool player_run = !options.headless && !options.script;
  std::string why;
  auto content = md::FindContentDir(md::ExecutablePath(), options.content_dir, std::getenv(md::kContentDirEnv), &why);
  if (!content) return md::ShowFatalError(why, player_run);
  options.content_dir = content->string();

  md::Game game(options);
  // The window (or a headless picture) has a loop of its own: app/window_main.cpp.
  if (md::WantsWindowLoop(options)) return md::RunWindowLoop(game);
  if (!game.Start()) return md::ShowFatalError(game.error(), false);
  if (options.script) return RunScript(game, *options.script);
  return RunHeadless(game);
}
