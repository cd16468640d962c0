/*
 * Runs HTTP requests without blocking, on one libcurl multi handle driven by Poll. Send configures
 * an easy handle and queues it; each Poll lets libcurl make progress, collects finished transfers,
 * follows permitted redirects and then runs the callbacks. A request that cannot start is parked
 * in failed_at_start_ and reported by the next Poll, so a callback never runs inside Send.
 * Progress and results depend on Poll being called regularly.
 */
#include "platform/curl/curl_http.h"

#include "platform/log.h"

#include <curl/curl.h>

#include <algorithm>

namespace md {
namespace {

struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

constexpr int kMaxRedirects = 5;

// "scheme://host:port" of an absolute address (default port filled in), or empty.
std::string Origin(const char* url) {
  CURLU* u = curl_url();
  std::string origin;
  if (curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      origin = std::string(scheme) + "://" + host + ":" + port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return origin;
}

}  // namespace

// Owns everything libcurl points at during a transfer. It lives on the heap and must keep its
// address, because the easy handle stores a pointer to it for Write and another into request.body.
struct CurlHttpClient::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpRequest request;
  Callback done;
  std::string body;
  bool too_large = false;
  int redirects = 0;

  // The easy handle must already be out of the multi handle when this runs.
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Catches bodies whose size was not announced beforehand. With a limit of 10 and 8 bytes held,
    // 2 more are accepted and 3 are refused. The flag lets Poll tell this from other write errors.
    if (t->body.size() + n > t->request.max_response_bytes) {
      t->too_large = true;
      return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
  }
};

CurlHttpClient::CurlHttpClient() {
  // A function-local static, so libcurl's global setup runs once, before the first multi handle is
  // created.
  static GlobalInit init;
  multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  // Easy handles leave the multi handle first, are then freed with their transfers, and the multi
  // handle goes last. Callbacks of pending requests are not called.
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
  // Moves the callback out and leaves t to be destroyed on return, which frees whatever had been
  // set up so far. The caller still gets an id.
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
  // Redirects are followed by Poll, and only within the address's own scheme, host and port.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->request.timeout_seconds * 1000.0));
  // Connecting may take at most 5 seconds of the total: a 30-second timeout allows 5000 ms, a
  // 2-second one 2000 ms.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(t->request.timeout_seconds, 5.0) * 1000.0));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // Lets libcurl stop early when the server announces too large a length; Write covers the other
  // cases.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->request.max_response_bytes));
  if (is_post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl does not copy this data, so request.body must stay unchanged until the transfer
    // ends.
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
  // Taken into a local list because a callback may call Send, which can append to
  // failed_at_start_; such an entry waits for the next Poll.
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
  // The message becomes invalid once its handle is removed from the multi handle, so its result is
  // read before each removal.
  while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = transfers_.begin();
    while (it != transfers_.end() && it->second->easy != msg->easy_handle) ++it;
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    HttpResponse r;
    if (msg->data.result == CURLE_OK) {
      long status = 0;
      char* location = nullptr;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      // With following turned off, libcurl reports here the absolute address it would have gone
      // to, with a relative Location already resolved.
      curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
      if (status >= 300 && status < 400 && location) {
        char* current = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
        const std::string to = Origin(location);
        if (to.empty() || to != Origin(current ? current : t.request.url.c_str())) {
          r.error = "refused a redirect to another site" + (to.empty() ? std::string() : " (" + to + ")");
        } else if (t.redirects >= kMaxRedirects) {
          r.error = "more than " + std::to_string(kMaxRedirects) + " redirects";
        } else {
          // Same site: ask again there with the same handle (a 303 asks with GET).
          const std::string next = location;
          ++t.redirects;
          // Otherwise the redirect page's text would precede the real answer and count towards the
          // size limit.
          t.body.clear();
          // Removing and adding the handle again restarts it with its options kept, so a POST
          // stays a POST except after a 303. The transfer remains in transfers_ under the same id,
          // so Cancel still finds it.
          curl_multi_remove_handle(m, t.easy);
          curl_easy_setopt(t.easy, CURLOPT_URL, next.c_str());
          if (status == 303) curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
          if (curl_multi_add_handle(m, t.easy) == CURLM_OK) continue;
          r.error = "cannot follow the redirect";
        }
        curl_multi_remove_handle(m, t.easy);
        finished.emplace_back(std::move(t.done), std::move(r));
        transfers_.erase(it);
        continue;
      }
      // ok means that an answer arrived, not that it was a success: a 404 also gets here, and the
      // caller must look at status.
      r.ok = true;
      r.status = status;
      r.body = std::move(t.body);
    } else {
      r.error = t.too_large || msg->data.result == CURLE_FILESIZE_EXCEEDED
                    ? "the answer is larger than " + std::to_string(t.request.max_response_bytes) + " bytes"
                    : curl_easy_strerror(msg->data.result);
    }
    curl_multi_remove_handle(m, t.easy);
    // The callback is moved out before erase destroys the transfer.
    finished.emplace_back(std::move(t.done), std::move(r));
    transfers_.erase(it);
  }
  // Callbacks last: they may start new requests.
  for (auto& [done, response] : finished) {
    if (done) done(response);
  }
}

// Drops the transfer without calling its callback. An id that has already finished is ignored.
void CurlHttpClient::Cancel(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  transfers_.erase(it);
}

}  // namespace md
