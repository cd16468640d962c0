/*
 * Tests which redirects the HTTP client follows, using loopback servers inside the test process. A
 * helper sends one request and polls until the answer arrives, while the main server answers each
 * path with its own kind of redirect. Redirects within the site are followed, those to another
 * port, host or scheme are refused, and endless ones are stopped.
 */
#include "platform/curl/curl_http.h"
#include "tests/services/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace md {
namespace {

using testing::CannedResponse;
using testing::LoopbackServer;
using testing::ServedRequest;

// The answer arrives through Poll, so this loops until the callback has run. After ten seconds it
// returns a blank response instead of hanging the test.
HttpResponse Get(const std::string& url) {
  CurlHttpClient http;
  std::optional<HttpResponse> answer;
  HttpRequest request;
  request.url = url;
  http.Send(request, [&](const HttpResponse& r) { answer = r; });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!answer && std::chrono::steady_clock::now() < until) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return answer.value_or(HttpResponse{});
}

TEST(CurlHttp, FollowsRedirectsOnlyWithinTheSameSite) {
  LoopbackServer other([](const ServedRequest&) { return CannedResponse{200, "elsewhere"}; });
  const std::string other_url = other.Url("/x");
  LoopbackServer server([&](const ServedRequest& req) {
    CannedResponse r{302, ""};
    if (req.path == "/here") r.location = "/final";
    else if (req.path == "/final") r = CannedResponse{200, "descriptor"};
    else if (req.path == "/other-port") r.location = other_url;
    else if (req.path == "/other-host") r.location = "http://localhost" + other_url.substr(16);
    else if (req.path == "/other-scheme") r.location = "file:///etc/passwd";
    else if (req.path == "/loop") r.location = "/loop";
    return r;
  });

  const HttpResponse followed = Get(server.Url("/here"));
  EXPECT_TRUE(followed.Success()) << followed.error;
  EXPECT_EQ(followed.body, "descriptor");

  for (const char* path : {"/other-port", "/other-host", "/other-scheme"}) {
    SCOPED_TRACE(path);
    const HttpResponse r = Get(server.Url(path));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("refused a redirect to another site"), std::string::npos) << r.error;
  }
  // Two of the refused redirects lead to this server, so an empty list shows the refusal came
  // before any request was sent.
  EXPECT_TRUE(other.Requests().empty());

  const HttpResponse loop = Get(server.Url("/loop"));
  EXPECT_FALSE(loop.ok);
  EXPECT_NE(loop.error.find("redirects"), std::string::npos) << loop.error;
}

}  // namespace
}  // namespace md
