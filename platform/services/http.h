#pragma once
// HTTP for the outside services (remote settings, the analytics collector, the time service):
// once and complete later; Poll, called once per frame on the main loop, finishes what is done
// and calls each request's callback there. No threads: the real client (platform/curl) drives
// its transfers inside Poll.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace md {

class Runtime;

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;             // http or https only
  std::string body;            // POST
  std::vector<std::string> headers;  // "Name: value"
  double timeout_seconds = 10.0;
  size_t max_response_bytes = 1 << 20;  // a larger answer fails the request
};

struct HttpResponse {
  bool ok = false;  // the exchange completed (any status); false: no answer (error says why)
  long status = 0;
  std::string body;
  std::string error;
  bool Success() const { return ok && status >= 200 && status < 300; }
};

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;
  // Starts a request; `done` runs inside a later Poll (never inside Send). Returns its id.
  virtual uint64_t Send(HttpRequest request, Callback done) = 0;
  virtual void Poll() = 0;
  virtual size_t InFlight() const = 0;
  // Drops a request; its callback never runs.
  virtual void Cancel(uint64_t id) = 0;
};

// The client of the running game, for components that ask a service themselves (the
// daily-reward calendar's time service, the promotion downloads). The binding belongs to the
// runtime and goes with it; nullptr while no game runs or the game has none.
class Http {
 public:
  static HttpClient* Client();
  static void Bind(Runtime& runtime, HttpClient* client);
};

}  // namespace md
