#include "platform/data_dir.h"

#include "platform/log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace md {
namespace {

std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (a service or a stripped environment): ask the user database.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path DefaultDataDir(std::string_view app_id) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path base(xdg);
    if (base.is_absolute()) return base / app_id;
  }
  std::filesystem::path home = HomeDir();
  if (home.empty()) {
    std::filesystem::path fallback = std::filesystem::temp_directory_path() / app_id;
    Log::Warn("data dir: no home folder known; keeping data in {}", fallback.string());
    return fallback;
  }
  return home / ".local" / "share" / app_id;
}

}  // namespace md
