/*
 * Picks one content folder from the flag, the environment value and the executable's path.
 * FindContentDir takes its list from ContentCandidates and returns the first entry that
 * LooksLikeContent accepts. Nothing is cached, so each call looks at the disk again.
 */
#include "app/install_paths.h"

#include <system_error>

namespace md {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::vector<std::filesystem::path> ContentCandidates(const std::filesystem::path& exe,
                                                     const std::string& flag, const char* env_value) {
  // An override stands alone: a mistyped --content ends in an error, not in the installed content
  // being used silently.
  if (!flag.empty()) return {flag};
  if (env_value && *env_value) return {env_value};
  // Going on with an empty path would give the relative share/missiondrive/content, which depends
  // on the working directory.
  if (exe.empty()) return {};
  // <prefix>/bin/missiondrive (or build/<preset>/app/missiondrive) -> <prefix>/share/...
  return {(exe.parent_path().parent_path() / "share" / "missiondrive" / "content").lexically_normal()};
}

bool LooksLikeContent(const std::filesystem::path& dir) {
  std::error_code ec;
  // With the error code, a missing or unreadable folder gives false instead of throwing.
  return std::filesystem::is_regular_file(dir / "scenes" / "build.json", ec);
}

std::optional<std::filesystem::path> FindContentDir(const std::filesystem::path& exe,
                                                    const std::string& flag, const char* env_value,
                                                    std::string* error) {
  const auto candidates = ContentCandidates(exe, flag, env_value);
  std::string looked;
  for (const auto& dir : candidates) {
    if (LooksLikeContent(dir)) return dir;
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
  if (error) {
    *error = candidates.empty()
                 ? std::string("cannot tell where the game is installed; give --content DIR or set ") +
                       kContentDirEnv
                 : "no game content in " + looked + " (scenes/build.json is missing); give --content DIR or set " +
                       kContentDirEnv;
  }
  return std::nullopt;
}

}  // namespace md
