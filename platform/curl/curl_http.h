#pragma once
// HttpClient over libcurl's multi interface: every transfer advances inside Poll, on the main
// loop, without threads. Only http and https are allowed. A redirect is followed (up to five)
// only to the same scheme, host and port; one to another site ends the request with an error.

#include "platform/services/http.h"

#include <map>
#include <memory>

namespace md {

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  uint64_t Send(HttpRequest request, Callback done) override;
  void Poll() override;
  size_t InFlight() const override { return transfers_.size(); }
  void Cancel(uint64_t id) override;

 private:
  struct Transfer;
  void* multi_ = nullptr;  // CURLM*
  uint64_t next_id_ = 1;
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::pair<Callback, HttpResponse>> failed_at_start_;  // reported in the next Poll
};

}  // namespace md
