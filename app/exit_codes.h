#pragma once
// The game's exit codes (the README's table lists them for players and packagers).

namespace md {

inline constexpr int kExitOk = 0;          // played to the end, or --help / --version
inline constexpr int kExitFailed = 1;      // a scenario step failed, or a --screenshot was not written
inline constexpr int kExitCannotStart = 2; // no display, no OpenGL 3.3, no content, unusable data folder
inline constexpr int kExitUsage = 64;      // a bad command line (unknown flag, bad value)

}  // namespace md
