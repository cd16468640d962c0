/*
 * Formats a moment as local time into a file name, then probes numbered variants until one is not
 * in use.
 */
#include "app/screenshot_file.h"

#include <string>
#include <system_error>

namespace md {

std::filesystem::path NewScreenshotPath(const std::filesystem::path& dir, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("missiondrive-") + stamp;
  std::error_code ec;
  auto path = dir / (base + ".png");
  // With ec, a failed check returns false, so it ends the loop without throwing.
  for (int n = 2; std::filesystem::exists(path, ec); ++n) path = dir / (base + "-" + std::to_string(n) + ".png");
  return path;
}

}  // namespace md
