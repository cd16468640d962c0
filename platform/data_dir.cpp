#include "platform/data_dir.h"

#include "platform/log.h"
#include "platform/device.h"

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

// A package identifier names one folder inside the data home: letters, digits, '.', '_' and
// '-', not "." or "..". Anything else ("../x", "/etc", "a/b") would move the data elsewhere.
bool IsFolderName(std::string_view id) {
  if (id.empty() || id == "." || id == ".." || id.size() > 255) return false;
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path DefaultDataDir(std::string_view requested_id) {
  std::string_view app_id = requested_id;
  if (!IsFolderName(app_id)) {
    Log::Error("data dir: the app id \"{}\" is not a plain folder name; using \"{}\" instead",
               requested_id, kDefaultAppId);
    app_id = kDefaultAppId;
  }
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
