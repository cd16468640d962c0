#pragma once
// HttpClient over the browser's own HTTP (emscripten's fetch API): the browser runs the
// transfers; their ends are queued when the page hears of them and handed to the callbacks in
// Poll, once per frame on the main loop, like the native client. Only http and https addresses
// are sent (the browser follows redirects itself and keeps them to http and https).

#include "platform/services/http.h"

#include <map>
#include <memory>
#include <vector>

struct emscripten_fetch_t;

namespace md {

class WebHttpClient final : public HttpClient {
 public:
  WebHttpClient();
  ~WebHttpClient() override;
  WebHttpClient(const WebHttpClient&) = delete;
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  uint64_t Send(HttpRequest request, Callback done) override;
  void Poll() override;
  size_t InFlight() const override { return transfers_.size(); }
  void Cancel(uint64_t id) override;

 private:
  struct Transfer;
  static void OnEnd(emscripten_fetch_t* fetch);

  uint64_t next_id_ = 1;
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::pair<Callback, HttpResponse>> ended_;  // handed out in the next Poll
};

}  // namespace md
