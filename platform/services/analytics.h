#pragma once
// The analytics service: custom events named by one text each. Game code sends through the
// Analytics facade; while no service is bound (not initialised) an event is dropped without
// notice.
//
// FileAnalytics appends every event as one JSON line to a file in the data folder:
//   {"seq":1,"time":"2025-01-31T12:00:00Z","session":"...","event":"GarageOpened_GamePlayTime:0:1:5"}
// and, when a collector address is configured, also posts them in batches
//   {"events":[<the same objects>]}
// retrying a failed batch later with a growing pause. The file is the record; what the
// collector has not taken when the game ends is only in the file.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace md {

class Runtime;

class HttpClient;

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void LogEvent(std::string_view name) = 0;
};

class Analytics {
 public:
  // The service of the game `runtime` runs (the current runtime's is the one used).
  static void Bind(Runtime& runtime, AnalyticsService* service);
  static bool Initialized();
  static void LogEvent(std::string_view name);
};

struct CollectorOptions {
  std::string url;                  // empty: no collector
  size_t batch_size = 20;           // a full batch goes at once
  double flush_seconds = 10.0;      // a partial batch goes after this long
  double first_retry_seconds = 2.0; // doubles after each failure, up to max_retry_seconds
  double max_retry_seconds = 120.0;
  size_t max_pending = 5000;        // beyond this the oldest unsent events are dropped
};

class FileAnalytics final : public AnalyticsService {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";
  // The file is kept below this size: when it reaches it, it becomes analytics.1.jsonl (replacing
  // the one before) and a new file starts, so a long-played game holds at most twice this.
  static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
  static constexpr std::string_view kOldFileName = "analytics.1.jsonl";

  FileAnalytics(std::filesystem::path file, HttpClient* http = nullptr, CollectorOptions collector = {});
  ~FileAnalytics() override;

  void LogEvent(std::string_view name) override;
  // Sends what is due to the collector; `now` is any steady clock in seconds.
  void Poll(double now);

  const std::filesystem::path& file() const { return file_; }
  void SetMaxFileBytes(std::uintmax_t bytes) { max_file_bytes_ = bytes; }  // tests
  size_t pending() const { return pending_.size(); }
  uint64_t sent() const { return sent_; }
  bool in_flight() const { return in_flight_; }

 private:
  void Send(double now);

  std::filesystem::path file_;
  void Rotate();

  std::ofstream out_;
  std::uintmax_t file_bytes_ = 0;
  std::uintmax_t max_file_bytes_ = kMaxFileBytes;
  bool write_failed_ = false;
  HttpClient* http_;
  CollectorOptions collector_;
  std::string session_;
  uint64_t seq_ = 0;
  std::deque<std::string> pending_;  // JSON objects not yet taken by the collector
  size_t batch_count_ = 0;           // events in the batch in flight
  bool in_flight_ = false;
  uint64_t request_ = 0;
  double first_pending_at_ = -1.0;
  double next_try_at_ = 0.0;
  double retry_delay_ = 0.0;
  double now_ = 0.0;
  uint64_t sent_ = 0;
};

}  // namespace md
