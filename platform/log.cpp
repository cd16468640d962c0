/*
 * Sends each log line to the current journal and, when its level passes, to the console and a
 * file. The journal is picked per call, from the running runtime or else the process's own state.
 * Console and file sit in one shared state with a threshold each, and OpenFile and CloseFile swap
 * the file logger in and out.
 */
#include "platform/log.h"

#include "platform/runtime.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>

namespace md {
namespace {

// Filtering is done by the two level fields, which Write compares before it calls a logger.
struct LogState {
  LogJournal unowned;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  LogLevel file_level = LogLevel::kInfo;
  LogLevel console_level = LogLevel::kInfo;
  bool console_enabled = true;

  LogState() {
    console = spdlog::stderr_color_mt("md");
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    // An spdlog logger starts at info, which would drop debug lines even with console_level at
    // kDebug.
    console->set_level(spdlog::level::trace);
  }
};

LogState& State() {
  // Built on first use, so logging works at any point of start-up, and stderr_color_mt registers
  // the name "md" just once.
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

LogJournal& CurrentJournal() {
  Runtime* rt = Runtime::CurrentOrNull();
  return rt ? rt->journal() : State().unowned;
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

void LogJournal::Add(LogLevel level, std::string_view text) {
  records_.push_back({level, std::string(text)});
  if (records_.size() > kLimit) records_.pop_front();
}

void LogJournal::TakeOver(LogJournal& other) {
  // Without this the loop would append to the deque it is walking. Below, the trim takes from the
  // front: 15000 records here plus 8000 from `other` lose the oldest 3000.
  if (&other == this) return;
  for (LogRecord& r : other.records_) records_.push_back(std::move(r));
  other.records_.clear();
  while (records_.size() > kLimit) records_.pop_front();
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  CurrentJournal().Add(level, text);
  // The text goes in as an argument, so braces in it are not read as placeholders.
  if (s.console_enabled && level >= s.console_level) s.console->log(ToSpd(level), "{}", text);
  if (s.file && level >= s.file_level) {
    s.file->log(ToSpd(level), "{}", text);
    // Warnings and errors reach the disk at once: they are what a report of a crash needs.
    if (level >= LogLevel::kWarning) s.file->flush();
  }
}

std::vector<LogRecord> Log::Journal() { return CurrentJournal().Records(); }
void Log::ClearJournal() { CurrentJournal().Clear(); }
LogJournal& Log::UnownedJournal() { return State().unowned; }
void Log::SetConsoleLevel(LogLevel level) { State().console_level = level; }
void Log::SetConsoleEnabled(bool enabled) { State().console_enabled = enabled; }

bool Log::OpenFile(const std::string& path, LogLevel level, std::string* error, std::size_t max_bytes,
                   std::size_t kept_files) {
  LogState& s = State();
  // The earlier file is closed first, so a failed open leaves no file logging at all.
  CloseFile();
  try {
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, max_bytes, kept_files, true);
    // Made directly rather than through spdlog's registry, so the same name can be used at every
    // reopening.
    s.file = std::make_shared<spdlog::logger>("md-file", std::move(sink));
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.file->set_level(spdlog::level::trace);
    s.file_level = level;
    return true;
  } catch (const std::exception& e) {
    s.file.reset();
    if (error) *error = e.what();
    return false;
  }
}

void Log::CloseFile() {
  LogState& s = State();
  if (s.file) s.file->flush();
  s.file.reset();
}

}  // namespace md
