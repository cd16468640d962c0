/*
 * Starts downloads through the HTTP client bound to the current runtime and records each outcome
 * in a state block that the request shares with its callback. Get returns a request in every case:
 * one that cannot be sent comes back already done, with an error text.
 */
#include "platform/web.h"

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services/http.h"

namespace md {
namespace {

struct HttpBinding {
  HttpClient* client = nullptr;
};

}  // namespace

HttpClient* Http::Client() {
  // Null both when no binding is found and when the bound client is null, so callers need one
  // check.
  const HttpBinding* b = Runtime::CurrentModuleState<HttpBinding>();
  return b ? b->client : nullptr;
}

void Http::Bind(Runtime& runtime, HttpClient* client) { runtime.ModuleState<HttpBinding>().client = client; }

WebRequest::~WebRequest() {
  // A request that outlives its game (or its client) has nobody left to tell.
  if (!state_->done && client_ && client_ == Http::Client()) client_->Cancel(id_);
}

std::shared_ptr<WebRequest> Web::Get(std::string url, WebLimits limits) {
  auto request = std::shared_ptr<WebRequest>(new WebRequest());
  request->url_ = url;
  auto fail = [&](std::string why) {
    request->state_->error = std::move(why);
    request->state_->done = true;
    return request;
  };
  HttpClient* client = Http::Client();
  if (!client) return fail("no network");
  if (!Device::Get().InternetReachable()) return fail("Cannot resolve destination host");
  HttpRequest http;
  http.url = std::move(url);
  http.timeout_seconds = limits.timeout_seconds;
  http.max_response_bytes = limits.max_bytes;
  // The callback holds the state weakly, so it does not keep a dropped request's state alive; an
  // answer that comes after that is ignored.
  std::weak_ptr<WebRequest::State> weak = request->state_;
  request->client_ = client;
  request->id_ = client->Send(std::move(http), [weak](const HttpResponse& r) {
    auto state = weak.lock();
    if (!state) return;
    state->status = r.status;
    if (!r.ok) {
      // An empty error means success to the caller, so a failure without a reason still gets a
      // text.
      state->error = r.error.empty() ? "no answer" : r.error;
    } else if (!r.Success()) {
      // A 404 gives the error "HTTP/1.1 404" and leaves the body empty.
      state->error = "HTTP/1.1 " + std::to_string(r.status);
    } else {
      state->body = r.body;
    }
    state->done = true;
  });
  return request;
}

}  // namespace md
