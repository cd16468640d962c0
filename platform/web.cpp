#include "platform/web.h"

#include "platform/device.h"
#include "platform/services/http.h"

namespace md {
namespace {
HttpClient* g_client = nullptr;
}  // namespace

WebRequest::~WebRequest() {
  // The client may be gone already when the game shuts down; Bind(nullptr) comes first then.
  if (!state_->done && client_ && client_ == g_client) client_->Cancel(id_);
}

void Web::Bind(HttpClient* client) { g_client = client; }
HttpClient* Web::Client() { return g_client; }

std::shared_ptr<WebRequest> Web::Get(std::string url, WebLimits limits) {
  auto request = std::shared_ptr<WebRequest>(new WebRequest());
  request->url_ = url;
  auto fail = [&](std::string why) {
    request->state_->error = std::move(why);
    request->state_->done = true;
    return request;
  };
  if (!g_client) return fail("no network");
  if (!Device::Get().InternetReachable()) return fail("Cannot resolve destination host");
  HttpRequest http;
  http.url = std::move(url);
  http.timeout_seconds = limits.timeout_seconds;
  http.max_response_bytes = limits.max_bytes;
  std::weak_ptr<WebRequest::State> weak = request->state_;
  request->client_ = g_client;
  request->id_ = g_client->Send(std::move(http), [weak](const HttpResponse& r) {
    auto state = weak.lock();
    if (!state) return;
    state->status = r.status;
    if (!r.ok) {
      state->error = r.error.empty() ? "no answer" : r.error;
    } else if (!r.Success()) {
      state->error = "HTTP/1.1 " + std::to_string(r.status);
    } else {
      state->body = r.body;
    }
    state->done = true;
  });
  return request;
}

}  // namespace md
