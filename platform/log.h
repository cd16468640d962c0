#pragma once
// Logging. Every line also lands in an in-memory journal so the automation runner can put the
// warnings and errors of a run into its report. Each running game (its runtime) keeps its own
// journal; lines logged while none runs (tools, a game starting before its runtime exists) go to
// the process's own, which the next runtime takes over. Console and file output are the process's.

#include <spdlog/fmt/fmt.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace md {

enum class LogLevel { kDebug, kInfo, kWarning, kError };

struct LogRecord {
  LogLevel level;
  std::string text;
};

std::string_view LogLevelName(LogLevel level);

// The most recent records (bounded, so a chatty run cannot grow without end).
class LogJournal {
 public:
  static constexpr std::size_t kLimit = 20000;
  void Add(LogLevel level, std::string_view text);
  std::vector<LogRecord> Records() const { return {records_.begin(), records_.end()}; }
  void Clear() { records_.clear(); }
  // Moves `other`'s records after this one's, leaving `other` empty.
  void TakeOver(LogJournal& other);

 private:
  std::deque<LogRecord> records_;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);

  template <typename... Args>
  static void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::kDebug, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::kInfo, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warn(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::kWarning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::kError, fmt::format(f, std::forward<Args>(args)...));
  }

  // The journal of the running game (with none running, the process's).
  static std::vector<LogRecord> Journal();
  static void ClearJournal();
  // The process's journal: what was logged while no game ran.
  static LogJournal& UnownedJournal();
  // Console output below this level is dropped (the journal still keeps everything).
  static void SetConsoleLevel(LogLevel level);
  static void SetConsoleEnabled(bool enabled);
  // Also writes every line at or above `level` to `path` (folders made as needed). The file
  // rotates: each run starts a fresh one, the previous runs' stay as path.1 .. path.N, and a file
  // that grows past `max_bytes` moves on as well. False with the reason when it cannot be opened.
  static bool OpenFile(const std::string& path, LogLevel level, std::string* error,
                       std::size_t max_bytes = 2u << 20, std::size_t kept_files = 3);
  static void CloseFile();
};

}  // namespace md
