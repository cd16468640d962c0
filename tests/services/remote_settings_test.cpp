// Remote settings: the data-folder file, the fetch over real HTTP on loopback with the last good
// copy cached, bad answers that keep the old values, and the scheduler reading them at its start.

#include "platform/services/remote_settings_service.h"

#include "platform/curl/curl_http.h"
#include "platform/services/atomic_file.h"
#include "platform/services/player_services.h"
#include "tests/platform/temp_dir.h"
#include "tests/services/ads_fixture.h"
#include "tests/services/loopback_server.h"

#include <chrono>
#include <thread>

namespace md::testing {
namespace {

// Drives the remote settings service through its sources: the cached copy, the data-folder file,
// inline text and a live fetch. A typical test builds a store, a client and a service over a
// temporary folder, calls Start, polls until the fetch ends, then reads the store back. The folder
// is the only state shared between two services in one test, so it stands for what survives
// between launches. The last test swaps this hand-polling for the full service start and looks at
// the scheduler instead of the store.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
  // A fatal assertion returns from this helper only, so the calling test still runs on after a
  // failed write.
  ASSERT_TRUE(WriteFileAtomically(p, text));
}

// The read's result is not checked here; a failed read can show only through the text the caller
// compares.
std::string ReadFile(const std::filesystem::path& p) {
  std::string s;
  ReadWholeFile(p, s);
  return s;
}

// Polls the client until the service's fetch has ended (bounded).
void AwaitFetch(CurlHttpClient& http, const RemoteSettingsService& svc) {
  // The steady clock keeps the ten-second limit unaffected by changes to the system time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (svc.fetching() && std::chrono::steady_clock::now() < until) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(svc.fetching());
}

// Both values differ from what the tests see without it: AdsAmount falls back to 0, and the cached
// sequence in the bad-answer tests is 1,1,1,1.
const char* kDoc = R"({"AdsSequence": "3,3,3,3", "AdsAmount": 1})";

TEST(RemoteSettings, FetchAppliesAndCachesThenTheCacheServesWhenOffline) {
  TempDir dir;
  LoopbackServer server([](const ServedRequest&) { return CannedResponse{200, kDoc}; });
  {
    // This scope destroys the first store, client and service before the second set is built, so
    // only the cache file can carry the values over.
    RemoteSettingsStore store;
    CurlHttpClient http;
    RemoteSettingsService svc(store, dir.path(), &http);
    svc.Start({server.Url("/settings.json"), ""});
    EXPECT_TRUE(svc.fetching());
    EXPECT_EQ(store.GetInt("AdsAmount", 0), 0);  // nothing until the answer comes
    AwaitFetch(http, svc);
    EXPECT_TRUE(svc.last_fetch_ok());
    EXPECT_EQ(store.GetString("AdsSequence"), "3,3,3,3");
    EXPECT_EQ(store.GetInt("AdsAmount", 0), 1);
    // The cache holds the answer's text byte for byte, not a rewritten form of the parsed values.
    EXPECT_EQ(ReadFile(dir / RemoteSettingsService::kCacheName), kDoc);
  }
  // Fatal, because the next line indexes the first request; the exact count also shows that one
  // start fetches once.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/settings.json");

  // Next launch, the address answers nothing: the cached copy is there at once and stays.
  RemoteSettingsStore store;
  CurlHttpClient http;
  RemoteSettingsService svc(store, dir.path(), &http);
  svc.Start({"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/settings.json", ""});
  // Checked before any polling, so the cached values must have been applied inside Start itself.
  EXPECT_EQ(svc.source(), RemoteSettingsService::Source::kCache);
  EXPECT_EQ(store.GetString("AdsSequence"), "3,3,3,3");
  AwaitFetch(http, svc);
  EXPECT_FALSE(svc.last_fetch_ok());
  EXPECT_EQ(store.GetString("AdsSequence"), "3,3,3,3");
}

// One refused answer; the name becomes the test's suffix, so it must be unique and use only
// letters, digits and underscores.
struct BadAnswer {
  const char* name;
  int status;
  std::string body;
};

class BadAnswers : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(BadAnswers, KeepTheCachedValuesAndTheCacheFile) {
  TempDir dir;
  const std::string cached = R"({"AdsSequence": "1,1,1,1"})";
  WriteFile(dir / RemoteSettingsService::kCacheName, cached);
  // GetParam is static, so the handler reaches the current case without capturing the test.
  LoopbackServer server([](const ServedRequest&) {
    return CannedResponse{GetParam().status, GetParam().body};
  });
  RemoteSettingsStore store;
  CurlHttpClient http;
  RemoteSettingsService svc(store, dir.path(), &http);
  svc.Start({server.Url("/s"), ""});
  AwaitFetch(http, svc);
  EXPECT_FALSE(svc.last_fetch_ok());
  EXPECT_FALSE(svc.last_fetch_error().empty());
  EXPECT_EQ(store.GetString("AdsSequence"), "1,1,1,1");
  EXPECT_EQ(ReadFile(dir / RemoteSettingsService::kCacheName), cached);
}

// The 500 case carries a valid document, so only its status can refuse it. The oversized one is
// well-formed JSON of 71,689 bytes (70 * 1024 letters plus 9 around them), so only its length can.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswers,
    ::testing::Values(BadAnswer{"server_error", 500, kDoc}, BadAnswer{"not_found", 404, ""},
                      BadAnswer{"not_json", 200, "AdsSequence=3"},
                      BadAnswer{"array", 200, "[1,2,3]"},
                      BadAnswer{"nested", 200, R"({"AdsSequence": {"a": 1}})"},
                      BadAnswer{"too_large", 200, "{\"x\": \"" + std::string(70 * 1024, 'a') + "\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteSettings, DataFolderFileWithoutAnAddressAndInlineOnTop) {
  TempDir dir;
  WriteFile(dir / RemoteSettingsService::kFileName, R"({"AdsSequence": "2,2,2,2", "AdsAmount": 0})");
  RemoteSettingsStore store;
  RemoteSettingsService svc(store, dir.path(), nullptr);
  // Inline settings merge key by key: true replaces the file's AdsAmount of 0 and reads as 1,
  // while AdsSequence stays.
  svc.Start({"", R"({"AdsAmount": true})"});
  EXPECT_EQ(svc.source(), RemoteSettingsService::Source::kFile);
  EXPECT_EQ(store.GetString("AdsSequence"), "2,2,2,2");
  EXPECT_EQ(store.GetInt("AdsAmount", 0), 1);

  WriteFile(dir / RemoteSettingsService::kFileName, "{broken");
  RemoteSettingsStore fresh;
  RemoteSettingsService again(fresh, dir.path(), nullptr);
  again.Start({"", ""});
  EXPECT_EQ(again.source(), RemoteSettingsService::Source::kNone);
  EXPECT_FALSE(fresh.Has("AdsSequence"));
}

TEST(RemoteSettings, IntegersReadFromNumbersBooleansAndDigitStrings) {
  RemoteSettingsStore store;
  // The fallback of -1 matches no stored value, so a refused conversion ("7x", 1.5) can be told
  // from false, which reads as 0.
  ASSERT_TRUE(store.Apply(R"({"a": 2, "b": false, "c": "7", "d": "7x", "e": 1.5})"));
  EXPECT_EQ(store.GetInt("a", -1), 2);
  EXPECT_EQ(store.GetInt("b", -1), 0);
  EXPECT_EQ(store.GetInt("c", -1), 7);
  EXPECT_EQ(store.GetInt("d", -1), -1);
  EXPECT_EQ(store.GetInt("e", -1), -1);
  EXPECT_EQ(store.GetString("a"), "2");
  EXPECT_FALSE(store.Apply("[]"));
  EXPECT_EQ(store.GetInt("a", -1), 2);  // a refused document changes nothing
}

// The whole start: configuration names the address, the services wait for the answer, and the
// scheduler's start reads the fetched sequence.
class FetchedAtStart : public AdsFixture {};

TEST_F(FetchedAtStart, SchedulerReadsTheFetchedSequence) {
  TempDir dir;
  LoopbackServer server([](const ServedRequest&) { return CannedResponse{200, kDoc}; });
  // Both overrides must be in place before the services start, as that start makes the fetch and
  // waits for its answer.
  config.Override("remote_settings.url", server.Url("/remote"));
  config.Override("remote_settings.wait_seconds", "5");
  PlayerServices services(dir.path(), dir.path(), std::make_unique<CurlHttpClient>());
  services.Start(rt);  // binds RemoteSettings to its own store
  StartHub(0.0);
  EXPECT_EQ(ads->MainMenuSequence, (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(ads->PauseMenuSequence, (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace md::testing
