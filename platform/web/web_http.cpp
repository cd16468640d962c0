#include "platform/web/web_http.h"

#include <emscripten/em_js.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace md {
namespace {

bool IsWebAddress(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// emscripten_fetch_close frees the fetch but leaves its XMLHttpRequest running: when that ends,
// its handlers write into the freed memory and call back with it, which corrupts the heap. So a
// fetch is closed only after its request is aborted (a no-op once it has ended); the abort
// itself reports to the fetch at once, while it is still there.
EM_JS(void, md_web_abort_fetch_request, (unsigned id), {
  var xhr = id ? Fetch.xhrs[id - 1] : null;
  if (xhr) xhr.abort();
});

void CloseFetch(emscripten_fetch_t* fetch) {
  md_web_abort_fetch_request(fetch->id);
  emscripten_fetch_close(fetch);
}

}  // namespace

struct WebHttpClient::Transfer {
  WebHttpClient* owner = nullptr;
  uint64_t id = 0;
  HttpRequest request;
  Callback done;
  std::vector<std::string> header_text;  // names and values, kept alive for the browser
  std::vector<const char*> header_ptrs;
  emscripten_fetch_t* fetch = nullptr;
  // Set before emscripten_fetch_close: closing a fetch still in flight calls its error handler
  // from inside the close, and that call must not close it again.
  bool closing = false;
};

WebHttpClient::WebHttpClient() = default;

WebHttpClient::~WebHttpClient() {
  // A fetch still running is aborted; its callbacks never run.
  for (auto& [id, t] : transfers_) {
    t->closing = true;
    if (t->fetch) CloseFetch(t->fetch);
  }
}

uint64_t WebHttpClient::Send(HttpRequest request, Callback done) {
  const uint64_t id = next_id_++;
  auto fail = [&](std::string why) {
    HttpResponse r;
    r.error = std::move(why);
    ended_.emplace_back(std::move(done), std::move(r));
    return id;
  };
  if (request.method != "GET" && request.method != "POST") return fail("unsupported method " + request.method);
  if (!IsWebAddress(request.url)) return fail("only http and https addresses are fetched");

  auto t = std::make_unique<Transfer>();
  t->owner = this;
  t->id = id;
  t->request = std::move(request);
  t->done = std::move(done);
  for (const std::string& h : t->request.headers) {
    const size_t colon = h.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    size_t value = colon + 1;
    while (value < h.size() && h[value] == ' ') ++value;
    t->header_text.push_back(h.substr(0, colon));
    t->header_text.push_back(h.substr(value));
  }
  for (const std::string& s : t->header_text) t->header_ptrs.push_back(s.c_str());
  t->header_ptrs.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, t->request.method.c_str(), sizeof(attr.requestMethod) - 1);
  // REPLACE: straight to the network. Without it emscripten first looks the address up in its
  // IndexedDB cache and starts the request only when that answers, reading the address from a
  // fetch that may have been closed meanwhile.
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0.0, t->request.timeout_seconds) * 1000.0);
  attr.onsuccess = &WebHttpClient::OnEnd;
  attr.onerror = &WebHttpClient::OnEnd;
  attr.userData = t.get();
  attr.requestHeaders = t->header_ptrs.size() > 1 ? t->header_ptrs.data() : nullptr;
  if (t->request.method == "POST") {
    attr.requestData = t->request.body.data();
    attr.requestDataSize = t->request.body.size();
  }
  Transfer* raw = t.get();
  transfers_.emplace(id, std::move(t));
  raw->fetch = emscripten_fetch(&attr, raw->request.url.c_str());
  if (!raw->fetch) {
    transfers_.erase(id);
    return fail("the browser refused the request");
  }
  return id;
}

// Runs from the browser's event loop, between frames: the answer waits for the next Poll.
void WebHttpClient::OnEnd(emscripten_fetch_t* fetch) {
  auto* t = static_cast<Transfer*>(fetch->userData);
  if (t->closing) return;  // cancelled: the close below (or Cancel's) is under way
  WebHttpClient* self = t->owner;
  HttpResponse r;
  if (fetch->status == 0) {
    r.error = "no answer (network error, time-out or refused by the browser)";
  } else if (fetch->numBytes > t->request.max_response_bytes) {
    r.error = "the answer is larger than " + std::to_string(t->request.max_response_bytes) + " bytes";
  } else {
    r.ok = true;
    r.status = fetch->status;
    if (fetch->data) r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
  }
  t->closing = true;
  CloseFetch(fetch);
  auto it = self->transfers_.find(t->id);
  if (it == self->transfers_.end()) return;
  self->ended_.emplace_back(std::move(t->done), std::move(r));
  self->transfers_.erase(it);
}

void WebHttpClient::Poll() {
  auto ended = std::move(ended_);
  ended_.clear();
  // Callbacks last: they may start new requests.
  for (auto& [done, response] : ended) {
    if (done) done(response);
  }
}

void WebHttpClient::Cancel(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  it->second->closing = true;
  if (it->second->fetch) CloseFetch(it->second->fetch);
  transfers_.erase(it);
}

}  // namespace md
