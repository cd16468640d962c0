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
};

}  // namespace md
