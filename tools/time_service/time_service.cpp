/*
 * Runs a small HTTP server on the loopback address that tells a settable time, and can be told to
 * delay, fail or garble its answers. The constructor opens the listening socket and starts one
 * thread; that thread polls the sockets, gathers each request, has it answered and sends the
 * result until the destructor stops it. Settings may be changed from code or by a POST to
 * /control, so the settings and the moment the clock was set are guarded by one mutex. The time is
 * worked out afresh for each answer from these two, with no ticking state.
 */
#include "tools/time_service/time_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace md::tools {
namespace {

using Json = nlohmann::json;

// Steady seconds don't jump when the system clock is changed, so delays, time-outs and the running
// of a set clock are measured with them.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

DateTime SystemNow() {
  using namespace std::chrono;
  const auto ticks =
      duration_cast<duration<int64_t, std::ratio<1, TimeSpan::kTicksPerSecond>>>(system_clock::now().time_since_epoch());
  return DateTime{ticks.count(), 0};
}

// The sign is written apart from the digits, so minutes is made positive before it is split. For
// -330, m is 330 and gives "-05:30", or "-05:30:00" with seconds; +330 gives "+05:30" but
// "05:30:00", as the long form has no plus sign.
std::string Offset(int minutes, bool with_seconds) {
  const int m = std::abs(minutes);
  char buf[16];
  if (with_seconds) std::snprintf(buf, sizeof buf, "%s%02d:%02d:00", minutes < 0 ? "-" : "", m / 60, m % 60);
  else std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutes < 0 ? '-' : '+', m / 60, m % 60);
  return buf;
}

// The order must match the values of TimeAnswer: Control() casts an index here to the enum, and
// StateJson() uses the enum as an index.
constexpr const char* kAnswerNames[] = {"ok", "broken_json", "other_format", "no_time", "error"};

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    default: return "Internal Server Error";
  }
}

// Content-Length counts the bytes of the body. "Connection: close" matches Serve(), which closes
// the socket once the response has gone, so a connection carries one request.
std::string HttpMessage(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// One client's progress: while `out` is empty the request is still being read, afterwards `sent`
// marks how much of `out` has gone. A negative `opened` marks a client that closed its side.
struct TimeService::Connection {
  int fd = -1;
  std::string in;
  std::string out;     // the whole response, once decided
  size_t sent = 0;
  double due = 0.0;    // steady seconds when `out` may go
  double opened = 0.0;
};

TimeService::TimeService(int port, TimeServiceSettings settings) : settings_(std::move(settings)) {
  set_at_ = SteadySeconds();
  // Non-blocking, so that the accept loop in Serve() ends when no client is waiting.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return;
  }
  int one = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) {
    // The message is built before the socket is closed, since close() may overwrite errno.
    error_ = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd_);
    // Keeps the destructor from closing the same descriptor again.
    fd_ = -1;
    return;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  // With port 0 the system picks a free port at bind, so the real number is read back from the
  // socket.
  port_ = ntohs(addr.sin_port);
  // Started last, because Serve() uses the listening socket from its first pass. After a failure
  // above there is no thread, which the destructor allows for.
  thread_ = std::thread([this] { Serve(); });
}

TimeService::~TimeService() {
  // Serve() looks at the flag once a pass and its poll waits at most 10 ms, so the join is short.
  // The listening socket is closed only after the thread has finished with it.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

std::string TimeService::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/time/now.json";
}

void TimeService::Set(const TimeServiceSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = settings;
  // A fixed time counts on from this moment, so it must be renewed together with the settings.
  set_at_ = SteadySeconds();
}

TimeServiceSettings TimeService::settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

// The caller must hold mutex_. A fixed time runs on by the steady seconds since set_at_: set to
// 10:00:00, it reads 10:01:30 after 90 seconds. The shift is added to a fixed time and to the
// system time alike.
DateTime TimeService::NowLocked() const {
  const DateTime base = settings_.time ? *settings_.time + TimeSpan::FromSeconds(SteadySeconds() - set_at_)
                                       : SystemNow();
  return (base + settings_.shift).At(settings_.offset_minutes);
}

DateTime TimeService::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return NowLocked();
}

bool TimeService::Control(const std::string& json_text, std::string* error) {
  const Json j = Json::parse(json_text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "the control body must be a JSON object";
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Changes go into copies that are stored only after every member has been accepted, so a request
  // with one bad member changes nothing.
  TimeServiceSettings next = settings_;
  double next_set_at = set_at_;
  for (const auto& [key, v] : j.items()) {
    if (key == "time") {
      if (v.is_null()) {
        // null returns to the system clock; a shift made earlier stays in force.
        next.time.reset();
        continue;
      }
      const auto t = v.is_string() ? ParseRoundTrip(v.get<std::string>()) : std::nullopt;
      if (!t) {
        *error = "\"time\" must be an ISO 8601 date-time, e.g. 2026-12-25T10:00:00Z";
        return false;
      }
      next.time = *t;
      // A new time starts clean, without the hours advanced before it.
      next.shift = {};
      next_set_at = SteadySeconds();
    } else if (key == "advance_hours" && v.is_number()) {
      // Advances add up: two requests of 24 hours move the clock by 48.
      next.shift = next.shift + TimeSpan::FromSeconds(v.get<double>() * 3600.0);
    } else if (key == "offset_minutes" && v.is_number_integer() && std::abs(v.get<int>()) <= 14 * 60) {
      next.offset_minutes = v.get<int>();
    } else if (key == "fail" && v.is_number_integer() && v.get<int>() >= 0) {
      next.fail = v.get<int>();
    } else if (key == "delay" && v.is_number() && v.get<double>() >= 0) {
      next.delay_seconds = v.get<double>();
    } else if (key == "answer" && v.is_string()) {
      bool found = false;
      for (size_t i = 0; i < std::size(kAnswerNames); ++i) {
        if (v.get<std::string>() == kAnswerNames[i]) {
          next.answer = static_cast<TimeAnswer>(i);
          found = true;
        }
      }
      if (!found) {
        *error = "\"answer\" is one of ok, broken_json, other_format, no_time, error";
        return false;
      }
    } else {
      *error = "unknown or malformed control member \"" + key + "\": " + v.dump();
      return false;
    }
  }
  settings_ = next;
  set_at_ = next_set_at;
  return true;
}

std::string TimeService::StateJson() const {
  std::lock_guard<std::mutex> lock(mutex_);
  nlohmann::ordered_json j;
  j["requests"] = requests_.load();
  j["time"] = FormatRoundTrip(NowLocked());
  j["fixed"] = settings_.time.has_value();
  j["offset_minutes"] = settings_.offset_minutes;
  j["failures_left"] = settings_.fail;
  j["delay"] = settings_.delay_seconds;
  j["answer"] = kAnswerNames[static_cast<size_t>(settings_.answer)];
  return j.dump();
}

// Builds the answer from `t` alone, without touching the settings, so it needs no lock.
std::string TimeService::AnswerBody(const DateTime& t, TimeAnswer answer) {
  const DateTime::Civil c = t.ToCivil();
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d%s", c.year, c.month, c.day, c.hour, c.minute,
                Offset(t.offset_minutes, false).c_str());
  // Day of the week and of the year from the local date.
  const DateTime local_midnight = DateTime::FromCivil({c.year, c.month, c.day, 0, 0, 0, 0}, 0);
  const int64_t days = local_midnight.UnixSeconds() / 86400;
  static constexpr const char* kWeekdays[] = {"Thursday", "Friday", "Saturday", "Sunday",
                                              "Monday",   "Tuesday", "Wednesday"};
  // Day 0, 1970-01-01, was a Thursday, hence the table's first entry. 2026-12-25 is day 20812,
  // which leaves 1 and gives Friday. Adding 7 keeps the index in range for dates before 1970,
  // where % gives a negative remainder.
  const char* weekday = kWeekdays[((days % 7) + 7) % 7];
  const int64_t jan1 = DateTime::FromCivil({c.year, 1, 1, 0, 0, 0, 0}, 0).UnixSeconds() / 86400;
  char ordinal[16];
  // Day numbers start at 1, so 1 January is 001 and 2026-12-25 is 359.
  std::snprintf(ordinal, sizeof ordinal, "%04d-%03d", c.year, static_cast<int>(days - jan1 + 1));
  // Windows file time: 100 ns ticks since 1601-01-01 UTC.
  constexpr int64_t kFileTimeEpoch = 116444736000000000;

  nlohmann::ordered_json j;
  if (answer == TimeAnswer::kOtherFormat) {
    char other[32];
    std::snprintf(other, sizeof other, "%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour,
                  c.minute, c.second);
    j["currentDateTime"] = other;
  } else if (answer != TimeAnswer::kNoTime) {
    j["currentDateTime"] = when;
  }
  j["utcOffset"] = Offset(t.offset_minutes, true);
  j["isDayLightSavingsTime"] = false;
  j["dayOfTheWeek"] = weekday;
  j["timeZoneName"] = t.offset_minutes == 0 ? "UTC" : "UTC" + Offset(t.offset_minutes, false);
  j["currentFileTime"] = t.ticks + kFileTimeEpoch;
  j["ordinalDate"] = ordinal;
  j["serviceResponse"] = nullptr;
  std::string body = j.dump();
  if (answer == TimeAnswer::kBrokenJson) body.resize(body.size() / 2);  // cut off mid-object
  return body;
}

// Needs the complete header in `c.in`, with the blank line that ends it. For "POST /control
// HTTP/1.1" the spaces are at 4 and 13, which gives the path "/control".
void TimeService::Respond(Connection& c) {
  const size_t line_end = c.in.find("\r\n");
  const std::string line = c.in.substr(0, line_end);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = line.find(' ', sp1 + 1);
  const std::string method = line.substr(0, sp1);
  const std::string path = sp1 == std::string::npos ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
  const size_t header_end = c.in.find("\r\n\r\n");
  const std::string body = c.in.substr(header_end + 4);

  if (path == "/control") {
    if (method == "POST") {
      std::string why;
      if (!Control(body, &why)) {
        c.out = HttpMessage(400, Json{{"error", why}}.dump());
        return;
      }
    }
    // Any method but POST just reads the state. Control() and StateJson() each take mutex_, which
    // can't be locked twice by one thread, so this branch comes before the lock below.
    c.out = HttpMessage(200, StateJson());
    return;
  }
  if (method != "GET") {
    c.out = HttpMessage(400, R"({"error": "GET the time, or POST /control"})");
    return;
  }
  // Any path other than /control gets the time. One lock covers the count, the failures left and
  // the clock, so an answer comes from a single set of settings.
  std::lock_guard<std::mutex> lock(mutex_);
  ++requests_;
  c.due = SteadySeconds() + settings_.delay_seconds;
  if (settings_.fail > 0 || settings_.answer == TimeAnswer::kError) {
    // A refused request uses up one failure; with the kError answer, requests go on failing after
    // the count reaches 0.
    if (settings_.fail > 0) --settings_.fail;
    c.out = HttpMessage(500, R"({"error": "the time service failed, as it was told to"})");
    return;
  }
  c.out = HttpMessage(200, AnswerBody(NowLocked(), settings_.answer));
}

void TimeService::Serve() {
  std::vector<std::unique_ptr<Connection>> connections;
  while (!stop_) {
    std::vector<pollfd> fds;
    fds.push_back({fd_, POLLIN, 0});
    const double before = SteadySeconds();
    for (const auto& c : connections) {
      // A late answer waits without waking the loop; the poll's time-out brings it round.
      const short events = c->out.empty() ? POLLIN : (before >= c->due ? POLLOUT : 0);
      fds.push_back({c->fd, events, 0});
    }
    ::poll(fds.data(), fds.size(), 10);
    const double now = SteadySeconds();
    if (fds[0].revents & POLLIN) {
      for (;;) {
        // Takes all waiting clients; the loop ends when accept4 has no more to give.
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) break;
        auto conn = std::make_unique<Connection>();
        conn->fd = c;
        conn->opened = now;
        connections.push_back(std::move(conn));
      }
    }
    // Each connection is tried whatever poll reported, which works because the sockets don't
    // block. One accepted in this pass may already have its request waiting.
    for (auto& c : connections) {
      if (c->out.empty()) {
        char buf[4096];
        for (;;) {
          const ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
          if (n > 0) {
            c->in.append(buf, static_cast<size_t>(n));
            if (c->in.size() > 64 * 1024) break;
            continue;
          }
          if (n == 0) c->opened = -1;  // the client went away
          break;
        }
        const size_t header_end = c->in.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          size_t length = 0;
          std::string lower = c->in.substr(0, header_end);
          for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          if (const size_t at = lower.find("content-length:"); at != std::string::npos) {
            // 15 is the length of "content-length:"; strtoul skips the blanks after it. Without
            // the header the length stays 0 and the request is complete at the blank line.
            length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
          }
          if (c->in.size() >= header_end + 4 + length) {
            // Set before Respond(), which moves it later only for time requests, so control
            // requests are answered at once even when a delay is set.
            c->due = now;
            Respond(*c);
          }
        } else if (c->in.size() > 64 * 1024) {
          c->out = HttpMessage(400, R"({"error": "request too large"})");
        }
      }
      if (!c->out.empty() && now >= c->due) {
        while (c->sent < c->out.size()) {
          const ssize_t n = ::send(c->fd, c->out.data() + c->sent, c->out.size() - c->sent, MSG_NOSIGNAL);
          // When the socket's buffer is full, the rest waits for a later pass and goes on from
          // `sent`.
          if (n <= 0) break;
          c->sent += static_cast<size_t>(n);
        }
      }
    }
    // Done, gone, or stuck for half a minute: close.
    std::erase_if(connections, [now](const std::unique_ptr<Connection>& c) {
      // The 30 seconds count only while there is no response yet, so a long delay doesn't get an
      // answer dropped.
      const bool done = (!c->out.empty() && c->sent >= c->out.size()) || c->opened < 0 ||
                        (c->out.empty() && now - c->opened > 30.0);
      if (done) ::close(c->fd);
      return done;
    });
  }
  for (auto& c : connections) ::close(c->fd);
}

}  // namespace md::tools
