#pragma once
// Downloads for game code: a request for the whole content of an address, awaited by a routine
// (`co_await request;`), whose result offers the body as text and as bytes, or an error text.
//
//   auto www = Web::Get(url, {.max_bytes = 256 * 1024, .timeout_seconds = 15});
//   co_await www;
//   if (!www->error().empty()) Log::Error("WWW error: {}", www->error());
//
// The requests go through the running game's HTTP client (`Http::Client()` in
// platform/services/http.h), which advances them once per frame on the main loop. With no client, or while the device reports no
// internet, a request fails at once with an error text. An answer outside 200..299, a body larger
// than `max_bytes` or a request slower than `timeout_seconds` is an error too. Dropping the last
// reference to an unfinished request cancels it.

#include "platform/routine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace md {

class HttpClient;

struct WebLimits {
  size_t max_bytes = 1 << 20;
  double timeout_seconds = 15.0;
};

class WebRequest final : public AsyncOperation {
 public:
  ~WebRequest() override;
  bool IsDone() const override { return state_->done; }
  const std::string& url() const { return url_; }
  // Empty when the request succeeded.
  const std::string& error() const { return state_->error; }
  // The body as received (text and bytes are the same buffer).
  const std::string& text() const { return state_->body; }
  long status() const { return state_->status; }

 private:
  friend class Web;
  struct State {
    bool done = false;
    long status = 0;
    std::string body;
    std::string error;
  };
  std::string url_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  HttpClient* client_ = nullptr;
  uint64_t id_ = 0;
};

class Web {
 public:
  // Through the running game's client (none: the request fails with "no network").
  static std::shared_ptr<WebRequest> Get(std::string url, WebLimits limits = {});
};

}  // namespace md
