// The web time service tool on loopback: what it answers is what the calendar reads, and the
// control requests that make it misbehave.

#include "results/WorldClock.h"
#include "tools/time_service/time_service.h"

#include "platform/curl/curl_http.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

// Handed to posix_spawn further down, so the tool runs with the test's own environment.
extern char** environ;

namespace md {
namespace {

// Sends one request and blocks until its answer is in, calling Poll over and over so that the
// transfer moves on and the callback can fill `out`. A body that is not empty turns the request
// into a POST. If no answer comes within five seconds, the response goes back as it was
// default-constructed, so callers have to check its status or body.
HttpResponse Fetch(const std::string& url, const std::string& body = {}) {
  CurlHttpClient http;
  HttpRequest request;
  request.url = url;
  if (!body.empty()) {
    request.method = "POST";
    request.body = body;
  }
  HttpResponse out;
  bool done = false;
  http.Send(request, [&](const HttpResponse& r) {
    out = r;
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return out;
}

TEST(TimeService, AnswersTheTimeInTheFormTheCalendarReads) {
  // The offset changes only how the instant is written: 09:00Z reads 10:00+01:00 with 60 and
  // 03:30-05:30 with -330. All three fall on 25 December, day 359, so the same day checks hold in
  // each round.
  for (int offset : {0, 60, -330}) {
    SCOPED_TRACE(offset);
    tools::TimeService service;
    ASSERT_TRUE(service.ok()) << service.error();
    std::string why;
    ASSERT_TRUE(service.Control(R"({"time": "2026-12-25T09:00:40Z", "offset_minutes": )" +
                                    std::to_string(offset) + "}",
                                &why))
        << why;
    const HttpResponse r = Fetch(service.Url());
    ASSERT_TRUE(r.Success()) << r.error << r.status;
    const auto clock = WorldClock::FromJson(r.body, &why);
    ASSERT_TRUE(clock) << why;
    EXPECT_EQ(clock->dayOfTheWeek, "Friday");
    EXPECT_EQ(clock->ordinalDate, "2026-359");
    const auto t = ParseExact(clock->currentDateTime, "yyyy-MM-dd'T'HH:mmzzz", &why);
    ASSERT_TRUE(t) << why;
    EXPECT_EQ(*t, *ParseRoundTrip("2026-12-25T09:00:00Z"));  // minutes only
    EXPECT_EQ(t->offset_minutes, offset);
    // Only the fetch counts as a request, not the direct Control call. The service is new in each
    // round, so the count starts again.
    EXPECT_EQ(service.requests(), 1);
  }
}

TEST(TimeService, FailsLateOrBrokenAsItIsTold) {
  tools::TimeService service;
  ASSERT_TRUE(service.ok());
  const std::string control = "http://127.0.0.1:" + std::to_string(service.port()) + "/control";
  HttpResponse set = Fetch(control, R"({"fail": 2, "delay": 0.2})");
  ASSERT_TRUE(set.Success()) << set.body;
  EXPECT_EQ(Fetch(service.Url()).status, 500);
  EXPECT_EQ(Fetch(service.Url()).status, 500);
  // Taken after the two failures, so the 200 ms measured belong to the third fetch alone.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(service.Url()).status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(service.requests(), 3);

  std::string why;
  ASSERT_TRUE(service.Control(R"({"answer": "broken_json", "delay": 0})", &why));
  EXPECT_FALSE(WorldClock::FromJson(Fetch(service.Url()).body, &why));

  // A control request that does not make sense changes nothing.
  const HttpResponse refused = Fetch(control, R"({"answer": "ok", "fial": 1})");
  // One unknown key refuses the whole request: the valid "answer" beside it is not applied either,
  // and broken_json stays set. The 4 counted below are the fetches of the service's URL; control
  // requests are left out.
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("fial"), std::string::npos);
  EXPECT_EQ(service.settings().answer, tools::TimeAnswer::kBrokenJson);
  EXPECT_EQ(service.requests(), 4);
}

TEST(TimeService, ToolServesOnAFreePortUntilStopped) {
  const std::filesystem::path url_file =
      std::filesystem::temp_directory_path() / ("md-time-url-" + std::to_string(::getpid()));
  // A file left by an earlier process with the same id would end the wait below with an old
  // address.
  std::filesystem::remove(url_file);
  const std::string url_arg = url_file.string();
  const char* argv[] = {MD_TIME_SERVICE_BINARY, "--time", "2026-12-25T09:00:00Z", "--fail", "1",
                        "--url-file", url_arg.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  std::string url;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (url.empty() && std::chrono::steady_clock::now() < deadline) {
    // Until the tool has written its address the read leaves `url` empty, and the loop tries
    // again.
    std::ifstream(url_file) >> url;
    if (url.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  EXPECT_EQ(Fetch(url).status, 500);
  const HttpResponse r = Fetch(url);
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("\"currentDateTime\":\"2026-12-25T09:00+00:00\""), std::string::npos) << r.body;
  ::kill(pid, SIGTERM);
  // WIFEXITED holds only if the tool caught the signal and ended by itself; death by the signal's
  // default action would fail here. The wait also reaps the child.
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::filesystem::remove(url_file);
}

}  // namespace
}  // namespace md
