#pragma once
// Shared bits of the fuzz harnesses: a scratch folder of this process for parsers that read
// files, and a quiet log (a harness runs millions of inputs; the log would be the bottleneck).

#include "platform/log.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace md::fuzz {

inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    Log::SetConsoleEnabled(false);
    auto d = std::filesystem::temp_directory_path() / ("md-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    // libFuzzer ends a timed run through exit(): the folder goes with the process.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("md-fuzz-" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  return dir;
}

inline std::filesystem::path WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  const auto path = Scratch() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  return path;
}

inline void Quiet() {
  Scratch();
  Log::ClearJournal();
}

}  // namespace md::fuzz
