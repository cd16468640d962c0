// missiondrive: the game. With --script it is the automation runner (headless with --headless,
// else in the window).

#include "app/game.h"
#include "app/options.h"
#include "app/runner.h"
#include "app/window_main.h"
#include "platform/device.h"
#include "platform/log.h"

#include <chrono>
#include <cstdio>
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
  return report["passed"].get<bool>() ? 0 : 1;
}

int RunHeadless(md::Game& game) {
  const double dt = game.options().frame_step;
  for (int frame = 0; game.options().frames < 0 || frame < game.options().frames; ++frame) {
    game.Frame(dt);
    if (md::Device::Get().QuitRequested()) break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  md::AppOptions options;
  if (auto exit_code = md::ParseOptions(argc, argv, options)) return *exit_code;
  if (options.content_dir.empty()) options.content_dir = MD_CONTENT_DIR;
  md::Log::SetConsoleLevel(options.verbose ? md::LogLevel::kDebug : md::LogLevel::kInfo);
  if (options.script) {
    // The report owns stdout; the console log keeps to stderr and to what matters.
    md::Log::SetConsoleLevel(options.verbose ? md::LogLevel::kDebug : md::LogLevel::kWarning);
  }

  md::Game game(options);
  // The window (or a headless picture) has a loop of its own: app/window_main.cpp.
  if (md::WantsWindowLoop(options)) return md::RunWindowLoop(game);
  if (!game.Start()) {
    std::fprintf(stderr, "missiondrive: %s\n", game.error().c_str());
    return 2;
  }
  if (options.script) return RunScript(game, *options.script);
  return RunHeadless(game);
}
