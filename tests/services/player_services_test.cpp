// Analytics texts and clocks, the JSON-lines file and the collector, leaderboards and
// achievements through the local game-services client, and the notification schedule.

#include "platform/curl/curl_http.h"
#include "platform/services/atomic_file.h"
#include "platform/services/player_services.h"
#include "platform/ui/ui.h"
#include "services/LeaderBoard.h"
#include "services/ProgressReporter.h"
#include "services/PushNotifications.h"
#include "services/UAnalytical.h"
#include "tests/platform/temp_dir.h"
#include "tests/services/ads_fixture.h"
#include "tests/services/loopback_server.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <thread>

namespace md::testing {
namespace {

// A file that cannot be opened gives an empty list; a line that is not valid JSON makes parse
// throw, which fails the test.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

std::vector<std::string> Events(const std::filesystem::path& file) {
  std::vector<std::string> out;
  for (const auto& j : Lines(file)) out.push_back(j["event"].get<std::string>());
  return out;
}

// --- analytics ------------------------------------------------------------------------------------

TEST(PlayTime, TextTruncatesEachPart) {
  // The parts are not padded with zeros: 3725.7 s is 1 h, 2 min and 5.7 s, which reads 1:2:5. 59.9
  // s must stay 59 and not round up to a minute.
  for (const auto& [seconds, text] : std::vector<std::pair<float, std::string>>{
           {3725.7f, "1:2:5"}, {59.9f, "0:0:59"}, {7507.9f, "2:5:7"}, {0.0f, "0:0:0"}, {3600.0f, "1:0:0"}}) {
    EXPECT_EQ(UAnalytical::FormatTime(seconds), text) << seconds;
  }
}

// Adds a file-backed analytics sink in a temporary folder to the ads run. The folder is declared
// before the sink, so the sink is destroyed first.
class AnalyticsEvents : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    file = std::make_unique<FileAnalytics>(dir / "analytics.jsonl");
    Analytics::Bind(rt, file.get());
  }
  void TearDown() override {
    Analytics::Bind(rt, nullptr);
    AdsFixture::TearDown();
  }
  TempDir dir;
  std::unique_ptr<FileAnalytics> file;
};

TEST_F(AnalyticsEvents, ExactTextsFromBothClocks) {
  StartHub(0.0);
  auto* ua = hub->AddComponent<UAnalytical>();
  ads->Analyticals = ua;
  // The two clocks get different values so the texts show which one was read: 724.2 s gives 0:12:4
  // for the events sent through ads, 59.9 s gives 0:0:59 for those sent through ua. No frame runs
  // before the checks, so neither clock moves.
  ads->TotalGamePlayTime = 12 * 60 + 4.2f;
  ua->TotalGamePlayTime = 59.9f;
  ads->NextFromMissionResultEventLog();
  ads->MissionResultEventLog(3, true);
  ads->MissionResultEventLog(0, false);
  ads->ItemPurchaseEventLog("", 500);
  ads->MissionOrLevelStartedEventLog(7);
  ua->OpenGarageEventLog();
  ua->OpenShopEventLog();
  ua->PauseEventLog();
  ua->BackToMenuFromPauseEventLog();
  ua->BackToMenuFromMissionResultEventLog();
  EXPECT_EQ(Events(dir / "analytics.jsonl"),
            (std::vector<std::string>{"NextMissionFromGameOver_GameTime0:12:4",
                                      "MissionComplete_Score:3Mission Status: Successfull",
                                      "MissionComplete_Score:0Mission Status: Failed",
                                      "ItemPurchased_Name:_ItemPrice:500",
                                      "MissionStarted_MissionNumber:7_GameTime0:12:4",
                                      "GarageOpened_GamePlayTime:0:0:59", "ShopOpened_GameTime:0:0:59",
                                      "GamePaused_AtGameTime:0:0:59", "BackToMenuFromPause_GameTime:0:0:59",
                                      "BackToMenuFromMission_GameTime:0:0:59"}));
  const auto first = Lines(dir / "analytics.jsonl").front();
  // Numbering starts at 1 in a fresh file.
  EXPECT_EQ(first["seq"], 1);
  EXPECT_TRUE(first["time"].is_string());
}

TEST_F(AnalyticsEvents, PausedTimeIsNotPlayTime) {
  StartHub(0.0);
  auto* ua = hub->AddComponent<UAnalytical>();
  // StartHub has already run three frames, so this clock is set back to zero; the other component
  // was added just now.
  ads->TotalGamePlayTime = 0;
  Seconds(10.0);
  // Frames go on at scale 0, but the play clocks must stand: 10 s and 5 s count, the 30 s between
  // do not. The tolerance of 0.05 s is three frames.
  Time::SetScale(0.0);
  Seconds(30.0);
  Time::SetScale(1.0);
  Seconds(5.0);
  EXPECT_NEAR(ads->TotalGamePlayTime, 15.0, 0.05);
  EXPECT_NEAR(ua->TotalGamePlayTime, 15.0, 0.05);
}

TEST_F(AnalyticsEvents, QuitSendsTheQuitEventOnceFromTheLongLivedObject) {
  {
    // A runtime of its own, because its destruction at the closing brace is the quit under test.
    // The analytics sink belongs to the fixture and outlives it, so the file can be read
    // afterwards.
    Runtime local;
    Analytics::Bind(local, file.get());
    GameObject* o = local.CreateObject("Services");
    auto* ua = o->AddComponent<UAnalytical>();
    local.DontDestroyOnLoad(o);
    local.Frame(kFrame);
    // 7507.9 s, or 2:5:7. The copy made below has a clock near zero, so the hours and minutes in
    // the event tell which component sent it.
    ua->TotalGamePlayTime = 2 * 3600 + 5 * 60 + 7.9f;
    GameObject* scene_copy = local.CreateObject("SceneCopy");
    scene_copy->AddComponent<UAnalytical>();
    local.Frame(kFrame);
  }
  const auto events = Events(dir / "analytics.jsonl");
  ASSERT_EQ(events.size(), 1u);
  // A prefix check: rfind from position 0 matches only at the start. The seconds are left open
  // because another frame runs after the clock is set.
  EXPECT_EQ(events[0].rfind("GameQuit_GameplayTime: 2:5:", 0), 0u) << events[0];
}

TEST(Analytics, NotInitialisedDropsSilently) {
  Runtime rt;
  auto* ua = rt.CreateObject("A")->AddComponent<UAnalytical>();
  ua->OpenGarageEventLog();  // nothing to see, nothing to crash
  EXPECT_FALSE(Analytics::Initialized());
}

TEST(Analytics, TheFileIsKeptSmallByKeepingOneOlderFileAside) {
  TempDir dir;
  const auto lines = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  };
  {
    FileAnalytics a(dir / FileAnalytics::kFileName);
    // A hundred events do not fit in 2000 bytes, so the log has to move to the older file while
    // they are written.
    a.SetMaxFileBytes(2000);
    for (int i = 0; i < 100; ++i) a.LogEvent("MissionStarted_MissionNumber:" + std::to_string(i));
  }
  const auto now = lines(dir / FileAnalytics::kFileName);
  const auto old = lines(dir / FileAnalytics::kOldFileName);
  EXPECT_LE(std::filesystem::file_size(dir / FileAnalytics::kFileName), 2000u);
  EXPECT_LE(std::filesystem::file_size(dir / FileAnalytics::kOldFileName), 2000u);
  ASSERT_FALSE(now.empty());
  ASSERT_FALSE(old.empty());
  // Newest events are kept, in order, across the two files.
  EXPECT_EQ(now.back()["event"], "MissionStarted_MissionNumber:99");
  // Consecutive numbers on the two sides of the switch show that no event was lost or written
  // twice there.
  EXPECT_EQ(old.back()["seq"].get<int>() + 1, now.front()["seq"].get<int>());
  // A restart goes on from the file's size, not from zero.
  FileAnalytics again(dir / FileAnalytics::kFileName);
  // The limit was set on the first object, so the new one needs it too.
  again.SetMaxFileBytes(2000);
  for (int i = 0; i < 100; ++i) again.LogEvent("x");
  EXPECT_LE(std::filesystem::file_size(dir / FileAnalytics::kFileName), 2000u);
}

TEST(AnalyticsCollector, BatchesArriveInOrderOnceAfterAFailedTry) {
  TempDir dir;
  int calls = 0;
  LoopbackServer server([&calls](const ServedRequest&) {
    // The first request is refused with 503 and later ones are accepted. The counter is touched in
    // the handler alone, on the server's thread, and is declared before the server so that it
    // outlives it.
    return CannedResponse{++calls == 1 ? 503 : 200, "{}"};
  });
  CurlHttpClient http;
  CollectorOptions co;
  co.url = server.Url("/collect");
  // A full batch is what should trigger sending here. The flush time is out of reach, and the
  // retry delay of 0.05 s passes in five steps of the test's clock.
  co.batch_size = 3;
  co.flush_seconds = 100;
  co.first_retry_seconds = 0.05;
  FileAnalytics a(dir / "a.jsonl", &http, co);
  double now = 0;
  // Frames until `done` holds (bounded), the collector's clock moving 10 ms a frame.
  auto pump_until = [&](const std::function<bool()>& done) {
    // Ten real seconds with at least 2 ms a pass allow about 5000 passes, which move the
    // collector's clock by 50 s at most, below the flush time of 100.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      now += 0.01;
      http.Poll();
      a.Poll(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  for (int i = 0; i < 5; ++i) a.LogEvent("e" + std::to_string(i));
  // One batch of 3 refused, then taken; 2 wait for a full batch (the flush time is far off).
  pump_until([&] { return a.sent() == 3; });
  // pump_until also returns when its time is up and reports nothing, so the counts are checked
  // again here.
  EXPECT_EQ(a.sent(), 3u);
  EXPECT_EQ(a.pending(), 2u);
  // The sixth event fills the second batch, e3 to e5.
  a.LogEvent("e5");
  pump_until([&] { return a.sent() == 6; });
  EXPECT_EQ(a.sent(), 6u);
  std::vector<std::string> got;
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  // Starts at 1 because request 0 is the refused try. Request 1 repeats its three events and
  // request 2 brings the rest, so a retry that doubled or reordered events would show in the list.
  for (size_t i = 1; i < reqs.size(); ++i) {
    EXPECT_EQ(reqs[i].method, "POST") << reqs[i].body;
    const nlohmann::json body = nlohmann::json::parse(reqs[i].body);
    for (const auto& e : body["events"]) {
      got.push_back(e["event"].get<std::string>());
    }
  }
  EXPECT_EQ(got, (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4", "e5"}));
  EXPECT_EQ(Lines(dir / "a.jsonl").size(), 6u);  // the file has every event regardless
}

// --- leaderboards ---------------------------------------------------------------------------------

class CountingPrefs final : public PrefStore {
 public:
  // Counts the flushes so tests can tell that a value was pushed out and not just set. Persist and
  // Erase do nothing, so no preference reaches the disk.
  int flushes = 0;
  void Flush() override { ++flushes; }

 protected:
  void Persist(std::string_view, const PrefValue&) override {}
  void Erase(std::string_view) override {}
};

class Leaderboards : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Bind(rt, &prefs);
    // "five" and the mission achievements count steps, while "first_mission" has none and is
    // unlocked by progress. The file is written before the client that is given its path.
    const std::string defs = R"({"game_services": {"leaderboards": {"total_coins": {"title": "Total coins"}},
      "achievements": {"first_mission": {"title": "First mission"}, "five": {"title": "Five", "steps": 5},
      "five_missions": {"steps": 5}, "all_missions": {"steps": 20}}}})";
    ASSERT_TRUE(WriteFileAtomically(dir / "defs.json", defs));
    client = std::make_unique<GameServicesClient>(dir / "gs.json", dir / "defs.json");
    GameServices::Bind(rt, client.get());
    Log::ClearJournal();
  }
  void TearDown() override {
    GameServices::Bind(rt, nullptr);
    Prefs::Bind(rt, nullptr);
  }
  LeaderBoard* Start() {
    auto* lb = rt.CreateObject("Services")->AddComponent<LeaderBoard>();
    rt.Frame(kFrame);  // first frame: the sign-in starts; its answer comes with the next poll
    return lb;
  }
  bool LogHas(const std::string& t) {
    for (const auto& r : Log::Journal()) {
      if (r.text == t) return true;
    }
    return false;
  }
  // Destruction runs from the bottom up: the runtime with its components goes first, then the
  // client, the preferences and the folder.
  TempDir dir;
  CountingPrefs prefs;
  std::unique_ptr<GameServicesClient> client;
  Runtime rt;
};

TEST_F(Leaderboards, ScreenAskedBeforeTheSignInAnswerStartsAnotherSignIn) {
  LeaderBoard* lb = Start();
  // No Poll has run yet, so the first sign-in is still unanswered. The request opens no screen and
  // counts as the second attempt.
  lb->OnShowLeaderBoardUI();
  EXPECT_EQ(client->sign_in_attempts(), 2);
  EXPECT_EQ(rt.Find(GameServicesClient::kScreenName), nullptr);
  client->Poll();
  // The trailing space is part of the logged text, and LogHas compares the whole of it.
  EXPECT_TRUE(LogHas("Login Sucess "));
  EXPECT_GE(prefs.flushes, 1);
  lb->OnShowLeaderBoardUI();
  EXPECT_NE(rt.Find(GameServicesClient::kScreenName), nullptr);
  const auto texts = ui::VisibleTexts(rt);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Total coins"), texts.end());
}

TEST_F(Leaderboards, SignedOutScoresAndAchievementsAreDropped) {
  // Must come before Start, whose first frame already begins the sign-in.
  client->SetSignInSucceeds(false);
  LeaderBoard* lb = Start();
  client->Poll();
  EXPECT_TRUE(LogHas("Login failed "));
  lb->OnAddScoreToLeaderBorad("total_coins", 500);
  lb->AchivementIncrement("five", 1);
  client->Poll();
  // Zero requests after a poll means the calls stopped before the client; they were not sent and
  // refused. The next check shows that no failure is logged for the score either.
  EXPECT_EQ(client->requests(), 0);
  EXPECT_FALSE(LogHas("Update Score Fail 500"));
  EXPECT_FALSE(client->FindLeaderboard("total_coins")->best.has_value());
}

TEST_F(Leaderboards, ScoresAndAchievementsLandInTheDataFolderAndSurviveARestart) {
  LeaderBoard* lb = Start();
  client->Poll();
  lb->OnAddScoreToLeaderBorad("total_coins", 500);
  // The lower second score is accepted and logged as a success, but the best stays at 500.
  lb->OnAddScoreToLeaderBorad("total_coins", 300);
  lb->AchivementProgress("first_mission", 100.0f);
  lb->AchivementIncrement("five", 2);
  // 2 and 9 make 11, which is held at the achievement's 5 steps and unlocks it.
  lb->AchivementIncrement("five", 9);
  client->Poll();
  EXPECT_TRUE(LogHas("Update Score Success 500"));
  EXPECT_TRUE(LogHas("Update Score Success 300"));
  // Opened while the first client is still alive, so the results must already be on disk and
  // cannot depend on a save in its destructor.
  GameServicesClient again(dir / "gs.json", dir / "defs.json");
  EXPECT_EQ(again.FindLeaderboard("total_coins")->best, 500);
  EXPECT_TRUE(again.FindAchievement("first_mission")->unlocked);
  EXPECT_EQ(again.FindAchievement("five")->steps, 5);
  EXPECT_TRUE(again.FindAchievement("five")->unlocked);
}

TEST_F(Leaderboards, SignOutStoresZeroAndFlushes) {
  LeaderBoard* lb = Start();
  client->Poll();
  // Any value other than 0 and the -1 default below will do: reading 0 afterwards then proves that
  // OnLogOut wrote it.
  prefs.SetInt("wasUserLogin", 5);
  const int before = prefs.flushes;
  lb->OnLogOut();
  EXPECT_EQ(prefs.GetInt("wasUserLogin", -1), 0);
  EXPECT_EQ(prefs.flushes, before + 1);
  EXPECT_FALSE(lb->IsLogin());
}

TEST_F(Leaderboards, DamagedStoreIsKeptAsideNotTrusted) {
  ASSERT_TRUE(WriteFileAtomically(dir / "gs2.json", "{not json"));
  GameServicesClient c(dir / "gs2.json", dir / "defs.json");
  EXPECT_FALSE(c.FindLeaderboard("total_coins")->best.has_value());
  // The broken file is moved to a new name, so its content is still there to look at, and the
  // client starts with no scores.
  EXPECT_TRUE(std::filesystem::exists(dir / "gs2.json.damaged"));
}

TEST_F(Leaderboards, ProgressFromSavedStateReachesScoresAndAchievements) {
  auto* hub = rt.CreateObject("AdServices");
  auto* ads = hub->AddComponent<AdsLoader>();
  ads->leaderBoard = hub->AddComponent<LeaderBoard>();
  auto* reporter = hub->AddComponent<ProgressReporter>();
  reporter->levelCount = 20;
  rt.Frame(kFrame);
  prefs.SetInt("TotalEarning", 900);
  prefs.SetInt("UnLockLevel", 4);  // three levels done
  reporter->Report();              // the sign-in has not answered yet: nothing goes out
  EXPECT_EQ(client->requests(), 0);
  client->Poll();
  reporter->Report();
  reporter->Report();              // nothing new: nothing sent again
  client->Poll();
  EXPECT_EQ(client->FindLeaderboard("total_coins")->best, 900);
  // Two reports ran after the sign-in with the same total, yet one post arrived. The report made
  // before the sign-in did not count as sent, or the 900 would be missing.
  EXPECT_EQ(client->FindLeaderboard("total_coins")->posts, 1);
  EXPECT_TRUE(client->FindAchievement("first_mission")->unlocked);
  EXPECT_EQ(client->FindAchievement("five_missions")->steps, 3);
  EXPECT_EQ(client->FindAchievement("five")->steps, 0);  // not one the game reports
  // The value is one above the levels done, so 21 means all 20 of levelCount.
  prefs.SetInt("UnLockLevel", 21);
  prefs.SetInt("Vehicle3", 1);
  prefs.SetInt("LevelStar5", 2);  // the star record: the index of the last star, so three stars
  prefs.SetInt("LevelStar6", 0);  // one star
  reporter->Report();
  client->Poll();
  // Index 2 is three stars and index 0 is one, 4 together. This board is not in the definitions
  // SetUp wrote, yet the client has a record of it after the report.
  EXPECT_EQ(client->FindLeaderboard("stars_earned")->best, 4);
  EXPECT_EQ(client->FindLeaderboard("levels_cleared")->best, 20);
  EXPECT_TRUE(client->FindAchievement("first_vehicle")->unlocked);
  EXPECT_TRUE(client->FindAchievement("three_stars")->unlocked);
  EXPECT_EQ(client->FindAchievement("all_missions")->steps, 20);
  // Twenty levels are done, but the count stops at this achievement's 5 steps.
  EXPECT_EQ(client->FindAchievement("five_missions")->steps, 5);
}

// --- notifications --------------------------------------------------------------------------------

class Reminders : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    // The service gets its clock from the fixture, so a test makes notifications due by moving
    // `clock` without waiting. What is delivered lands in `shown`.
    service = std::make_unique<NotificationService>(
        dir / "n.json", [this](const Notification& n) { shown.push_back(n.text); }, [this] { return clock; });
    Notifications::Bind(rt, service.get());
  }
  void TearDown() override {
    Notifications::Bind(rt, nullptr);
    AdsFixture::TearDown();
  }
  // Stands for one start of the game. The settings and texts are filled in before
  // PushNotifications is added, and no frame runs in between, so the component finds them ready.
  // The list must already hold seven entries, since they are assigned by index.
  void Launch(bool send) {
    StartHub(0.0);
    ads->SendNotifications = send;
    ads->DebugPackage = true;
    for (int i = 0; i < 7; ++i) ads->NotificationStrings[static_cast<size_t>(i)] = "text " + std::to_string(i);
    hub->AddComponent<PushNotifications>();
  }
  TempDir dir;
  int64_t clock = 1'700'000'000;
  std::unique_ptr<NotificationService> service;
  std::vector<std::string> shown;
};

TEST_F(Reminders, FirstLaunchSchedulesSevenOnceAndTheyShowWhenDue) {
  Launch(true);
  // The waits add up to 5 s, then the reminders follow at 6, 7 and so on up to 12 s. At 11.5 s the
  // seventh is missing and the flag must still be 0; a second later both are done.
  Seconds(11.5);  // 3 s, 2 s, then one a second
  EXPECT_EQ(prefs.GetInt("NotificationsSent"), 0);
  Seconds(1.0);
  EXPECT_EQ(prefs.GetInt("NotificationsSent"), 1);
  ASSERT_EQ(service->channels().size(), 7u);
  EXPECT_EQ(service->channels()[0].id, "channel_0");
  EXPECT_EQ(service->channels()[6].id, "channel_6");
  ASSERT_EQ(service->notifications().size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const Notification& n = service->notifications()[i];
    EXPECT_EQ(n.text, "text " + std::to_string(i));
    EXPECT_EQ(n.channel_id, "channel_" + std::to_string(i));
    EXPECT_GE(n.fire_time - clock, 36 * 60);
    EXPECT_LE(n.fire_time - clock, 47 * 60);
  }
  EXPECT_TRUE(LogHas("AdsLoader: Channels0 - channel_0 created."));
  EXPECT_TRUE(LogHas("AdsLoader: Notification sent: 6"));

  // One minute past the latest allowed time of 47 minutes, so all seven are due.
  clock += 48 * 60;
  EXPECT_EQ(service->Poll(), 7);
  EXPECT_EQ(service->Poll(), 0);  // each one shows once
  EXPECT_EQ(shown.size(), 7u);
  // The schedule is on disk for the next launch, delivered marks included.
  NotificationService reread(dir / "n.json");
  // Delivered reminders stay in the stored list with their mark, so the count is still seven after
  // a reread.
  EXPECT_EQ(reread.notifications().size(), 7u);
  EXPECT_TRUE(reread.notifications()[3].delivered);
}

TEST_F(Reminders, AFirstLaunchCutShortIsCompletedWithoutDoubles) {
  Launch(true);
  Seconds(8.5);  // three of the seven are scheduled when the game is closed
  // At 8.5 s the ones from 6, 7 and 8 s are in.
  ASSERT_EQ(service->notifications().size(), 3u);
  // The game is closed; the next launch reads the kept schedule and runs the first-launch path
  // again.
  rt.Destroy(hub);
  Frames(1);
  // The assignment destroys the old service while the runtime still holds its address, so no frame
  // may run before the Bind that follows.
  service = std::make_unique<NotificationService>(
      dir / "n.json", [this](const Notification& n) { shown.push_back(n.text); }, [this] { return clock; });
  Notifications::Bind(rt, service.get());
  Launch(true);
  Seconds(13.0);
  EXPECT_EQ(prefs.GetInt("NotificationsSent"), 1);
  // Three were kept and four are added. Scheduling all seven again without looking at the kept
  // ones would give ten.
  ASSERT_EQ(service->notifications().size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(service->notifications()[i].channel_id, "channel_" + std::to_string(i));
  }
}

TEST_F(Reminders, LaterLaunchOnlyReminds) {
  // Set before Launch so that the component finds the first-launch work already done.
  prefs.SetInt("NotificationsSent", 1);
  Launch(true);
  Seconds(15.0);
  EXPECT_TRUE(service->channels().empty());
  EXPECT_TRUE(service->notifications().empty());
  EXPECT_FALSE(LogHas("AdsLoader: Creating Channels...."));
}

TEST_F(Reminders, SwitchOffSchedulesNothingAndLeavesTheFlag) {
  Launch(false);
  Seconds(15.0);
  EXPECT_TRUE(service->notifications().empty());
  // The key must be absent, not 0: nothing was recorded, so a later launch with the switch on can
  // still schedule the reminders.
  EXPECT_FALSE(prefs.HasKey("NotificationsSent"));
}

TEST_F(Reminders, FewerThanSevenTextsEndsEarlyAndTriesAgainNextLaunch) {
  Launch(true);
  // Shortened after Launch, which needs seven entries, and before the first frame of the new
  // component.
  ads->NotificationStrings.resize(4);
  Seconds(15.0);
  EXPECT_EQ(service->notifications().size(), 4u);
  // The flag stays 0 although 15 s is longer than the full schedule of 12 s, so an incomplete set
  // is not taken as sent.
  EXPECT_EQ(prefs.GetInt("NotificationsSent"), 0);
}

}  // namespace
}  // namespace md::testing
