/*
 * Records game events as JSON lines in a file and, if a collector is configured, posts them there
 * in batches. LogEvent builds the text once, then writes it to the file and appends it to the
 * pending queue. Poll supplies the clock and decides when a batch is due, and Send posts it with a
 * callback that either removes the accepted events or schedules a retry. One request is in flight
 * at a time, and its events stay at the front of the queue until the collector accepts them.
 */
#include "platform/services/analytics.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/http.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <random>
#include <system_error>

namespace md {
namespace {

std::string UtcNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Two random values of eight hex digits each make a 16-digit id, drawn once per FileAnalytics
// object.
std::string NewSession() {
  std::random_device rd;
  return fmt::format("{:08x}{:08x}", rd(), rd());
}

}  // namespace

FileAnalytics::FileAnalytics(std::filesystem::path file, HttpClient* http, CollectorOptions collector)
    : file_(std::move(file)), http_(http), collector_(std::move(collector)), session_(NewSession()) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  out_.open(file_, std::ios::app | std::ios::binary);
  // The file is opened for appending, so what earlier runs left in it counts towards the size
  // limit. On failure file_size returns the largest possible value, hence the reset to 0.
  file_bytes_ = std::filesystem::file_size(file_, ec);
  if (ec) file_bytes_ = 0;
  if (!out_) {
    Log::Error("analytics: cannot open \"{}\"; events are not recorded there", file_.string());
    write_failed_ = true;
  }
  // A batch size of 0 would make Send post empty batches and leave the queue as it was.
  if (collector_.batch_size == 0) collector_.batch_size = 1;
  retry_delay_ = collector_.first_retry_seconds;
}

FileAnalytics::~FileAnalytics() {
  // The client may outlive this service: its answer must not reach a dead object.
  if (in_flight_ && http_) http_->Cancel(request_);
}

void FileAnalytics::LogEvent(std::string_view name) {
  nlohmann::ordered_json line{{"seq", ++seq_}, {"time", UtcNow()}, {"session", session_},
                              {"event", std::string(name)}};
  // Event texts come from the game; invalid UTF-8 is replaced rather than failing the line.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!write_failed_) {
    // The extra 1 is the newline. With a limit of 1048576, a file of 1048500 bytes and a text of
    // 80, the sum is 1048581 and the file rotates first. An empty file is not rotated, so a single
    // line above the limit is still written.
    if (file_bytes_ + text.size() + 1 > max_file_bytes_ && file_bytes_ > 0) Rotate();
    out_ << text << '\n';
    out_.flush();
    file_bytes_ += text.size() + 1;
    // This also catches a file that Rotate could not reopen. Queueing for the collector below goes
    // on regardless.
    if (!out_) {
      write_failed_ = true;
      Log::Error("analytics: writing \"{}\" failed; later events are not recorded there", file_.string());
    }
  }
  if (collector_.url.empty() || !http_) return;
  if (pending_.empty()) first_pending_at_ = now_;
  pending_.push_back(text);
  // Dropping from the front can hit events already being sent. If 5 of 20 in flight are dropped,
  // batch_count_ falls to 15, and success then erases those 15 and not newer events that were not
  // in the request.
  while (pending_.size() > collector_.max_pending) {
    pending_.pop_front();
    if (batch_count_ > 0) --batch_count_;  // the batch in flight shrinks from the front too
  }
}

void FileAnalytics::Rotate() {
  out_.close();
  std::error_code ec;
  const std::filesystem::path old = file_.parent_path() / kOldFileName;
  std::filesystem::rename(file_, old, ec);
  if (ec) {
    // Cannot keep the old one aside: start over rather than grow without end.
    Log::Warn("analytics: cannot move \"{}\" aside ({}); starting it anew", file_.string(), ec.message());
  }
  // Truncation matters when the rename failed and the full file is still in place; after a
  // successful rename this creates a new one.
  out_.open(file_, std::ios::trunc | std::ios::binary);
  file_bytes_ = 0;
}

void FileAnalytics::Poll(double now) {
  now_ = now;
  if (collector_.url.empty() || !http_ || in_flight_ || pending_.empty()) return;
  // The tiny tolerance keeps floating-point rounding from putting a due send off to the next Poll.
  if (now + 1e-9 < next_try_at_) return;
  const bool full = pending_.size() >= collector_.batch_size;
  const bool old = first_pending_at_ >= 0 && now - first_pending_at_ + 1e-9 >= collector_.flush_seconds;
  // A retry delay above its first value means the last attempt failed, so the retry goes out even
  // if the batch is neither full nor old.
  if (full || old || retry_delay_ > collector_.first_retry_seconds) Send(now);
}

void FileAnalytics::Send(double now) {
  batch_count_ = std::min(pending_.size(), collector_.batch_size);
  std::string body = "{\"events\":[";
  for (size_t i = 0; i < batch_count_; ++i) {
    if (i) body += ',';
    body += pending_[i];
  }
  body += "]}";
  HttpRequest req;
  req.method = "POST";
  req.url = collector_.url;
  req.body = std::move(body);
  req.headers = {"Content-Type: application/json"};
  req.timeout_seconds = 10.0;
  req.max_response_bytes = 64 * 1024;
  // Set before the call, so that an answer arriving during it would still leave the flag cleared.
  in_flight_ = true;
  (void)now;
  request_ = http_->Send(std::move(req), [this](const HttpResponse& r) {
    in_flight_ = false;
    if (r.Success()) {
      const size_t n = std::min(batch_count_, pending_.size());
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
      sent_ += n;
      batch_count_ = 0;
      retry_delay_ = collector_.first_retry_seconds;
      next_try_at_ = 0.0;
      // Events left over start a new flush wait from the latest Poll time; -1 marks an empty
      // queue.
      first_pending_at_ = pending_.empty() ? -1.0 : now_;
      return;
    }
    batch_count_ = 0;
    // The delay is used first and doubled afterwards: with the defaults the pauses are 2, 4, 8,
    // 16, 32, 64 and then 120 seconds. Success sets it back to 2.
    next_try_at_ = now_ + retry_delay_;
    Log::Warn("analytics: the collector did not take {} events ({}); trying again in {:.0f} s",
              std::min(collector_.batch_size, pending_.size()),
              r.ok ? "status " + std::to_string(r.status) : r.error, retry_delay_);
    retry_delay_ = std::min(retry_delay_ * 2.0, collector_.max_retry_seconds);
  });
}

void Analytics::Bind(Runtime& runtime, AnalyticsService* service) { runtime.BindService(service); }

bool Analytics::Initialized() { return Runtime::CurrentService<AnalyticsService>() != nullptr; }

// The service is looked up on each call and not cached, so a change of binding applies from the
// next event.
void Analytics::LogEvent(std::string_view name) {
  if (AnalyticsService* service = Runtime::CurrentService<AnalyticsService>()) service->LogEvent(name);
}

}  // namespace md
