#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <memory>

namespace md {
namespace {

constexpr std::size_t kJournalLimit = 20000;

struct LogState {
  std::deque<LogRecord> journal;
  std::shared_ptr<spdlog::logger> console;
  LogLevel console_level = LogLevel::kInfo;
  bool console_enabled = true;

  LogState() {
    console = spdlog::stderr_color_mt("md");
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    console->set_level(spdlog::level::trace);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::kDebug: return spdlog::level::debug;
    case LogLevel::kInfo: return spdlog::level::info;
    case LogLevel::kWarning: return spdlog::level::warn;
    case LogLevel::kError: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kDebug: return "debug";
    case LogLevel::kInfo: return "info";
    case LogLevel::kWarning: return "warning";
    case LogLevel::kError: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  s.journal.push_back({level, std::string(text)});
  if (s.journal.size() > kJournalLimit) s.journal.pop_front();
  if (s.console_enabled && level >= s.console_level) s.console->log(ToSpd(level), "{}", text);
}

std::vector<LogRecord> Log::Journal() {
  const LogState& s = State();
  return {s.journal.begin(), s.journal.end()};
}

void Log::ClearJournal() { State().journal.clear(); }
void Log::SetConsoleLevel(LogLevel level) { State().console_level = level; }
void Log::SetConsoleEnabled(bool enabled) { State().console_enabled = enabled; }

}  // namespace md
