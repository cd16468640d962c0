#pragma once
// Where an installed or a built game finds what it ships. The executable looks beside itself:
// installed as <prefix>/bin/missiondrive its content is <prefix>/share/missiondrive/content, and
// a build tree lays out the same shape (build/<preset>/share/missiondrive/content links to the
// sources' content/). --content or MISSIONDRIVE_CONTENT_DIR point elsewhere.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace md {

inline constexpr const char* kContentDirEnv = "MISSIONDRIVE_CONTENT_DIR";

// The running executable's own path (from /proc/self/exe), empty when it cannot be read.
std::filesystem::path ExecutablePath();

// The content folders looked at, in order, for an executable at `exe`: the override (flag, else
// the environment variable) alone when one is given, else the folder beside the executable.
std::vector<std::filesystem::path> ContentCandidates(const std::filesystem::path& exe,
                                                     const std::string& flag, const char* env_value);

// True when `dir` holds a game's content (its scene list).
bool LooksLikeContent(const std::filesystem::path& dir);

// The first candidate that holds content; nullopt with `error` saying where it looked.
std::optional<std::filesystem::path> FindContentDir(const std::filesystem::path& exe,
                                                    const std::string& flag, const char* env_value,
                                                    std::string* error);

}  // namespace md
