#pragma once
// Names of the pictures F12 saves: by the local time they were taken, never one over another.

#include <ctime>
#include <filesystem>

namespace md {

// `dir`/missiondrive-YYYYMMDD-HHMMSS.png for the local time `when`; with -2, -3, ... before the
// extension when that name is taken already (two in one second, or a clock set back).
std::filesystem::path NewScreenshotPath(const std::filesystem::path& dir, std::time_t when);

}  // namespace md
