#include "platform/curl/curl_http.h"

#include "platform/log.h"

#include <curl/curl.h>

#include <algorithm>

namespace md {
namespace {

struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

struct CurlHttpClient::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpRequest request;
  Callback done;
  std::string body;
  bool too_large = false;

  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->request.max_response_bytes) {
      t->too_large = true;
      return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
  }
};

CurlHttpClient::CurlHttpClient() {
  static GlobalInit init;
  multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  for (auto& [id, t] : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

uint64_t CurlHttpClient::Send(HttpRequest request, Callback done) {
  const uint64_t id = next_id_++;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->request = std::move(request);
  t->done = std::move(done);
  t->easy = curl_easy_init();
  auto fail = [&](std::string why) {
    HttpResponse r;
    r.error = std::move(why);
    failed_at_start_.emplace_back(std::move(t->done), std::move(r));
    return id;
  };
  if (!t->easy) return fail("cannot start a transfer");
  const bool is_post = t->request.method == "POST";
  if (!is_post && t->request.method != "GET") return fail("unsupported method " + t->request.method);
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->request.timeout_seconds * 1000.0));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(t->request.timeout_seconds, 5.0) * 1000.0));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->request.max_response_bytes));
  if (is_post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request.body.size()));
  }
  for (const std::string& h : t->request.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    return fail("cannot queue the transfer");
  }
  transfers_.emplace(id, std::move(t));
  return id;
}

void CurlHttpClient::Poll() {
  auto early = std::move(failed_at_start_);
  failed_at_start_.clear();
  for (auto& [done, response] : early) {
    if (done) done(response);
  }
  if (transfers_.empty()) return;
  CURLM* m = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(m, &running);
  int queued = 0;
  std::vector<std::pair<Callback, HttpResponse>> finished;
  while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = transfers_.begin();
    while (it != transfers_.end() && it->second->easy != msg->easy_handle) ++it;
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    HttpResponse r;
    if (msg->data.result == CURLE_OK) {
      r.ok = true;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
      r.body = std::move(t.body);
    } else {
      r.error = t.too_large || msg->data.result == CURLE_FILESIZE_EXCEEDED
                    ? "the answer is larger than " + std::to_string(t.request.max_response_bytes) + " bytes"
                    : curl_easy_strerror(msg->data.result);
    }
    curl_multi_remove_handle(m, t.easy);
    finished.emplace_back(std::move(t.done), std::move(r));
    transfers_.erase(it);
  }
  // Callbacks last: they may start new requests.
  for (auto& [done, response] : finished) {
    if (done) done(response);
  }
}

void CurlHttpClient::Cancel(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  transfers_.erase(it);
}

}  // namespace md
