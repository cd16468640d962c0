// The daily-reward calendar on the shipped main menu, against the real web time service on
// loopback through the real HTTP client: the time base, the claims of a week, the countdown, the
// double by video, and what a damaged key or a moved clock must not do.

#include "results/DailyRewards.h"

#include "core/keys.h"
#include "menus/DailyRewardsButton.h"
#include "platform/curl/curl_http.h"
#include "platform/log.h"
#include "platform/services/http.h"
#include "platform/services/notifications.h"
#include "platform/sqlite/sqlite_prefs.h"
#include "platform/ui/toast.h"
#include "platform/wall_clock.h"
#include "results/DailyRewardsInterface.h"
#include "results/WorldClockBuilder.h"
#include "tests/menus/menu_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tools/time_service/time_service.h"

#include <chrono>
#include <thread>

namespace md {
namespace {

using testing::RunFrames;

constexpr const char* kWindow = "Canvas/DailyRewards/Window";
constexpr const char* kPanel = "Canvas/DailyRewards/Window/Panel";
constexpr const char* kClaim = "Canvas/DailyRewards/Window/Panel/Claim";
constexpr const char* kStatus = "Canvas/DailyRewards/Window/Panel/Status";
constexpr const char* kPopUp = "Canvas/DailyRewards/Window/PopUp";
constexpr const char* kMenuButton = "Canvas/Daily Reward";
constexpr const char* kMenuStatus = "Canvas/Daily Reward/Status";
constexpr double kHour = 3600.0;

bool Logged(std::string_view text) {
  for (const auto& r : Log::Journal()) {
    if (r.text.find(text) != std::string::npos) return true;
  }
  return false;
}

class DailyRewardsTest : public testing::MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    Log::ClearJournal();
    WorldClockBuilder::Reset();
    // The device reads 10:00:30 in a +01:00 zone; the service tells 10:00 of the same instant.
    SetDeviceClock();
    Control(R"({"time": "2026-12-25T09:00:00Z", "offset_minutes": 60})");
    config.Override("time_service.url", service.Url());
    Http::Bind(*rt, &http);
    notifications = std::make_unique<NotificationService>(
        dir / "notifications.json", nullptr, [] { return WallClock::Get().Now().UnixSeconds(); });
    Notifications::Bind(*rt, notifications.get());
    AttachHttp();
  }
  void TearDown() override {
    MenuSceneTest::TearDown();
    WorldClockBuilder::Reset();
  }

  void AttachHttp() { rt->AddUpdateHook([this] { http.Poll(); }); }
  // Each run has its own clock; a new run is set to the same reading as the first.
  void SetDeviceClock() {
    clock = &WallClock::Get();
    clock->SetUtcOffsetMinutes(60);
    clock->SetNow(*ParseRoundTrip("2026-12-25T10:00:30+01:00"));
  }
  void Control(const std::string& json) {
    std::string why;
    ASSERT_TRUE(service.Control(json, &why)) << why;
  }

  DailyRewards* Calendar() { return Screen<DailyRewards>(); }
  // A further calendar (not a singleton), set up before it is created.
  DailyRewards* AddCalendar(int instance, bool use_service) {
    GameObject* o = rt->CreateObject("Calendar " + std::to_string(instance));
    o->SetActive(false);
    auto* c = o->AddComponent<DailyRewards>();
    c->instanceId = instance;
    c->isSingleton = false;
    c->useWorldClockApi = use_service;
    c->rewards = {{"COINS", 50, ""}, {"COINS", 60, ""}};
    o->SetActive(true);
    return c;
  }
  DailyRewardsInterface* Panel() { return Screen<DailyRewardsInterface>(); }

  // Opens the menu and runs frames until the calendar's time base is settled (the loopback
  // exchange takes real time, so this waits on the wall clock, a few seconds at most).
  void OpenMenu() {
    Open("Menu");
    Settle();
  }
  void Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      DailyRewards* c = Calendar();
      if (c && (c->isInitialized || c->isErrorConnect)) break;
      RunFrames(*rt, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RunFrames(*rt, 2);
  }
  // Real time passing in one frame (the calendar counts it even at time scale 0).
  void Pass(double seconds) { rt->Frame(seconds); }
  // Stores a claim as an earlier run would have.
  void StoredClaim(int day, const std::string& when) {
    keys::kLastReward.Set(0, day);
    keys::kLastRewardTime.Set(0, when);
  }
  void OpenPanel() { ASSERT_TRUE(Tap(kMenuButton).ok); }
  void Claim() {
    auto tap = Tap(kClaim);
    ASSERT_TRUE(tap.ok) << tap.message;
  }
  void ClosePopUp() { ASSERT_TRUE(Tap(std::string(kPopUp) + "/Dialog/Close").ok); }
  int Balance() { return keys::kTotalEarning.Get(); }

  testing::TempDir dir;
  tools::TimeService service;
  WallClock* clock = nullptr;
  CurlHttpClient http;
  std::unique_ptr<NotificationService> notifications;
};

TEST_F(DailyRewardsTest, NewPlayerClaimsDayOneAndTheCountdownStarts) {
  OpenMenu();
  ASSERT_TRUE(Calendar()->isInitialized);
  EXPECT_EQ(FormatRoundTrip(Calendar()->now).substr(0, 19), "2026-12-25T10:00:30");
  EXPECT_TRUE(Logged("World Clock Time: 2026/12/25 10:00:30"));
  EXPECT_EQ(service.requests(), 1);
  EXPECT_EQ(Calendar()->availableReward, 1);
  EXPECT_EQ(TextOf(kMenuStatus), "READY!");
  EXPECT_FALSE(Shown(kWindow));

  OpenPanel();
  EXPECT_TRUE(Shown(kPanel));
  EXPECT_EQ(TextOf(kStatus), "You can claim your reward!");
  EXPECT_EQ(TextOf(std::string(kPanel) + "/Days/Day 1/Amount"), "100");
  EXPECT_EQ(TextOf(std::string(kPanel) + "/Days/Day 7/Unit"), "+ VEHICLE");
  Claim();

  EXPECT_EQ(Balance(), 100);
  EXPECT_TRUE(Shown(kPopUp));
  EXPECT_EQ(TextOf(std::string(kPopUp) + "/Dialog/Day"), "Day 1");
  EXPECT_EQ(TextOf(std::string(kPopUp) + "/Dialog/Prize"), "You got           100");
  EXPECT_EQ(keys::kLastReward.Get(0), 1);
  // Written in the round-trip form and read back to the same instant and offset.
  const std::string stored = keys::kLastRewardTime.Get(0);
  const auto back = ParseRoundTrip(stored);
  ASSERT_TRUE(back) << stored;
  EXPECT_EQ(FormatRoundTrip(*back), stored);
  EXPECT_EQ(stored.substr(0, 20), "2026-12-25T10:00:30.");
  EXPECT_EQ(stored.substr(stored.size() - 6), "+01:00");
  EXPECT_EQ(keys::kDebugTime.Get(0), 0);

  ClosePopUp();
  EXPECT_FALSE(Shown(kPopUp));
  EXPECT_TRUE(Shown(kPanel));  // keepOpen: the calendar stays with its countdown
  EXPECT_EQ(TextOf(kStatus), "Come back in 23:59:59 for your next reward");
  EXPECT_EQ(TextOf(kMenuStatus), "NEXT IN 23:59:59");
  EXPECT_FALSE(Interactable(kClaim));
  EXPECT_TRUE(Shown(std::string(kPanel) + "/Days/Day 1/Check"));

  // A reminder for when the next reward is due, on its own channel.
  ASSERT_EQ(notifications->notifications().size(), 1u);
  const Notification& n = notifications->notifications()[0];
  EXPECT_EQ(n.channel_id, "daily_reward");
  EXPECT_EQ(n.fire_time, clock->Now().UnixSeconds() + 86400);
}

TEST_F(DailyRewardsTest, CountdownRunsOnRealTimeEvenWhilePausedAndOpensDayTwoAtTheHour) {
  OpenMenu();
  OpenPanel();
  Claim();
  ClosePopUp();
  Time::SetScale(0.0);  // a paused game: the calendar counts real time
  const double left = Calendar()->GetTimeDifference().TotalSeconds();
  Pass(left - 60.25);
  EXPECT_EQ(TextOf(kStatus), "Come back in 00:01:00 for your next reward");
  EXPECT_EQ(Calendar()->availableReward, 0);
  Pass(60.5);
  RunFrames(*rt, 1);
  EXPECT_EQ(Calendar()->availableReward, 2);
  EXPECT_EQ(TextOf(kStatus), "You can claim your reward!");
  EXPECT_TRUE(Interactable(kClaim));
  EXPECT_EQ(TextOf(kMenuStatus), "READY!");
}

TEST_F(DailyRewardsTest, AWeekOfClaimsPaysEachDayOnceUnlocksVehiclesAndStartsOver) {
  OpenMenu();
  OpenPanel();
  struct Day {
    double hours_before;  // time since the previous claim
    int day;
    int balance;
    int vehicle;  // unlocked by this claim, 0: none
  };
  // Three days away between days 1 and 2 still offer day 2: missed days do not reset the cycle.
  const Day week[] = {{0, 1, 100, 0},    {72, 2, 300, 0},   {24, 3, 600, 5},  {25, 4, 1100, 0},
                      {24, 5, 1700, 7},  {30, 6, 2500, 0},  {24, 7, 3500, 10}, {24, 1, 3600, 0}};
  for (const Day& d : week) {
    SCOPED_TRACE("day " + std::to_string(d.day) + " after " + std::to_string(d.hours_before) + " h");
    if (d.hours_before > 0) {
      Pass(d.hours_before * kHour);
      RunFrames(*rt, 1);
    }
    ASSERT_EQ(Calendar()->availableReward, d.day);
    Claim();
    EXPECT_EQ(Balance(), d.balance);
    EXPECT_EQ(keys::kLastReward.Get(0), d.day);
    if (d.vehicle) {
      EXPECT_EQ(keys::kVehicleOwned.Get(d.vehicle), 1);
    }
    EXPECT_EQ(TextOf(std::string(kPopUp) + "/Dialog/Vehicle"), d.vehicle ? "+ A NEW VEHICLE IN THE GARAGE!" : "");
    ClosePopUp();
    EXPECT_EQ(Calendar()->availableReward, 0);
  }
  EXPECT_EQ(keys::kVehicleOwned.Get(6), 0);
  // A claim cancels the pending reminder: one left, for the next day.
  EXPECT_EQ(notifications->notifications().size(), 1u);
}

TEST_F(DailyRewardsTest, OneClaimPaysOnceHoweverItIsAskedFor) {
  OpenMenu();
  OpenPanel();
  // Two taps in one frame: the second finds nothing to claim.
  Calendar()->ClaimPrize();
  Calendar()->ClaimPrize();
  EXPECT_EQ(Balance(), 100);
  EXPECT_TRUE(Logged("Error! The player is trying to claim the same reward twice."));
  // The claim button under the open pop-up takes no tap.
  RunFrames(*rt, 1);
  EXPECT_FALSE(ui::Tap(*rt, kClaim).ok);
  EXPECT_EQ(Balance(), 100);
}

TEST_F(DailyRewardsTest, AClaimStoppedAtAnyWriteIsSavedWholeOrNotAtAll) {
  OpenMenu();
  for (int stop_at = 0;; ++stop_at) {
    SCOPED_TRACE("stopped at write " + std::to_string(stop_at));
    testing::TempDir data;
    auto db = SqlitePrefStore::Open(data.path());
    db->SetInt("TotalEarning", 1000);
    db->SetInt("LastReward", 2);
    db->SetString("LastRewardTime", "2026-12-24T09:00:00.0000000+01:00");
    Prefs::Bind(*rt, db.get());
    Calendar()->CheckRewards();
    ASSERT_EQ(Calendar()->availableReward, 3);
    int writes = 0;
    db->SetWriteHook([&](std::string_view) { return writes++ < stop_at; });
    Calendar()->ClaimPrize();  // day 3: 300 coins and vehicle 5
    const bool stopped = db->Stopped();
    Prefs::Bind(*rt, &store);
    db.reset();
    auto again = SqlitePrefStore::Open(data.path());
    const bool claimed = again->GetInt("LastReward") == 3;
    EXPECT_EQ(again->GetInt("TotalEarning"), claimed ? 1300 : 1000);
    EXPECT_EQ(again->GetInt("Vehicle5"), claimed ? 1 : 0);
    EXPECT_EQ(again->GetString("LastRewardTime") != "2026-12-24T09:00:00.0000000+01:00", claimed);
    if (!stopped) {
      EXPECT_TRUE(claimed);
      break;
    }
    ASSERT_LT(stop_at, 50) << "the claim never ends writing";
  }
}

TEST_F(DailyRewardsTest, DoubleByVideoPaysTheDayOnceMore) {
  // Day 4 of 500 coins is due.
  StoredClaim(3, "2026-12-24T09:00:00.0000000+01:00");
  OpenMenu();
  OpenPanel();
  ASSERT_EQ(Calendar()->availableReward, 4);

  // Without a network: the toast, and nothing stored.
  Claim();
  device.SetInternetReachable(false);
  ASSERT_TRUE(Tap(std::string(kPopUp) + "/Dialog/Double").ok);
  EXPECT_EQ(ui::Toast::Current(), "No Internet Connection");
  EXPECT_TRUE(Shown(kPopUp));
  EXPECT_EQ(keys::kR.Get(), "");

  device.SetInternetReachable(true);
  ASSERT_TRUE(Tap(std::string(kPopUp) + "/Dialog/Double").ok);
  EXPECT_EQ(keys::kR.Get(), "DailyDouble");
  EXPECT_EQ(keys::kDailyRewardD.Get(), 500);
  EXPECT_EQ(keys::kFreeCash.Get(), 1);
  EXPECT_FALSE(Shown(kPopUp));
  // Asking again with the pop-up gone asks for nothing.
  Panel()->DailyRewardDouble();
  EXPECT_EQ(keys::kDailyRewardD.Get(), 500);

  // The video completes: 500 + 500. A second completion report pays nothing more.
  OnRewardedComplete::instance->GiveReward();
  EXPECT_EQ(Balance(), 1000);
  OnRewardedComplete::instance->GiveReward();
  EXPECT_EQ(Balance(), 1000);
}

TEST_F(DailyRewardsTest, StoredClaimTimesAreComparedAsInstants) {
  struct Case {
    const char* stored;
    int available;
    const char* status;
  };
  // Now is 09:00:30 UTC on the 25th.
  const Case cases[] = {
      // 19 h ago, though its wall-clock text reads 25 h earlier: not yet.
      {"2026-12-24T09:00:30.0000000-05:00", 0, "Come back in 04:59:59 for your next reward"},
      // 24 h ago in another zone: due.
      {"2026-12-24T18:00:30.0000000+09:00", 3, "You can claim your reward!"},
      // A claim five hours ahead (the clock was turned back): nothing, and the wait counts from
      // the claim.
      {"2026-12-25T15:00:30.0000000+01:00", 0, "Come back in 28:59:59 for your next reward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoredClaim(2, c.stored);
    WorldClockBuilder::Reset();
    OpenMenu();
    OpenPanel();
    EXPECT_EQ(Calendar()->availableReward, c.available);
    EXPECT_EQ(TextOf(kStatus), c.status);
  }
  EXPECT_TRUE(Logged("is behind the last claim"));
}

TEST_F(DailyRewardsTest, UnreadableClaimTimeHandsOutNothingAndIsRepaired) {
  StoredClaim(2, "yesterday-ish");
  OpenMenu();
  EXPECT_EQ(Calendar()->availableReward, 0);
  EXPECT_TRUE(Logged("\"LastRewardTime\" holds \"yesterday-ish\", not a time"));
  const auto repaired = ParseRoundTrip(keys::kLastRewardTime.Get(0));
  ASSERT_TRUE(repaired);
  EXPECT_LE((Calendar()->now - *repaired).TotalSeconds(), 1.0);
  // The next start counts from the repaired time: no loop of rewards, no new day of waiting.
  Log::ClearJournal();
  Open("Menu");
  Settle();
  EXPECT_EQ(Calendar()->availableReward, 0);
  EXPECT_FALSE(Logged("not a time"));
  Pass(24 * kHour);
  RunFrames(*rt, 1);
  EXPECT_EQ(Calendar()->availableReward, 3);
}

TEST_F(DailyRewardsTest, ServiceFailingTwiceThenAnsweringSettlesTheTimeBase) {
  Control(R"({"fail": 2})");
  OpenMenu();
  EXPECT_TRUE(Calendar()->isInitialized);
  EXPECT_EQ(service.requests(), 3);
  EXPECT_TRUE(Logged("Error Loading World Clock. Retrying connection 1"));
  EXPECT_TRUE(Logged("Error Loading World Clock. Retrying connection 2"));
  EXPECT_FALSE(Logged("Error Loading World Clock. Retrying connection 3"));
  EXPECT_EQ(Calendar()->availableReward, 1);
}

TEST_F(DailyRewardsTest, NoUsableAnswerKeepsThePanelHiddenForTheRun) {
  struct Case {
    const char* answer;
    const char* reason;
  };
  const Case cases[] = {{"error", "HTTP status 500"},
                        {"broken_json", "not a JSON object"},
                        {"no_time", "no currentDateTime"},
                        {"other_format", "does not match \"yyyy-MM-dd'T'HH:mmzzz\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WorldClockBuilder::Reset();
    Log::ClearJournal();
    const int before = service.requests();
    Control(std::string(R"({"answer": ")") + c.answer + "\"}");
    OpenMenu();
    EXPECT_TRUE(Calendar()->isErrorConnect);
    EXPECT_FALSE(Calendar()->isInitialized);
    EXPECT_NE(Calendar()->errorMessage.find(c.reason), std::string::npos) << Calendar()->errorMessage;
    EXPECT_EQ(service.requests() - before, 3);
    EXPECT_TRUE(Logged("Error Loading World Clock:"));
    EXPECT_EQ(TextOf(kMenuStatus), "UNAVAILABLE");
    // The button says why instead of opening an empty calendar.
    ASSERT_TRUE(Tap(kMenuButton).ok);
    EXPECT_EQ(ui::Toast::Current(), DailyRewardsButton::kUnavailableToast);
    EXPECT_FALSE(Shown(kWindow));
    Calendar()->ClaimPrize();
    EXPECT_EQ(Balance(), 0);
  }
  // Back on the menu in the same run: the attempts are spent, the service is not asked again.
  const int before = service.requests();
  OpenMenu();
  EXPECT_TRUE(Calendar()->isErrorConnect);
  EXPECT_EQ(service.requests(), before);
}

TEST_F(DailyRewardsTest, SecondCalendarSharesTheFirstOnesRequestAndKeepsItsOwnKeys) {
  Control(R"({"delay": 0.3})");
  Open("Menu");
  DailyRewards* other = AddCalendar(2, true);
  Settle();
  RunFrames(*rt, 2);
  ASSERT_TRUE(other->isInitialized);
  EXPECT_EQ(service.requests(), 1);
  ASSERT_TRUE(other->worldClock && Calendar()->worldClock);
  EXPECT_EQ(other->worldClock->currentDateTime, Calendar()->worldClock->currentDateTime);
  EXPECT_LT(std::abs((other->now - Calendar()->now).TotalSeconds()), 1.0);
  other->ClaimPrize();
  EXPECT_EQ(keys::kLastReward.Get(2), 1);
  EXPECT_TRUE(store.HasKey("LastRewardTime_2"));
  EXPECT_TRUE(store.HasKey("DebugTime_2"));
  EXPECT_FALSE(store.HasKey("LastReward"));
  EXPECT_EQ(Calendar()->availableReward, 1);  // calendar 0 is untouched
}

TEST_F(DailyRewardsTest, LeavingTheMenuMidRequestLetsTheNextCalendarAsk) {
  Control(R"({"delay": 0.3})");
  Open("Menu");
  EXPECT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::Initializing);
  // The menu is replaced while the answer is on its way: the request ends with it.
  Open("Menu");
  Settle();
  EXPECT_TRUE(Calendar()->isInitialized);
  EXPECT_EQ(WorldClockBuilder::connectrionRetries, 0);
  EXPECT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::Initialized);
}

TEST_F(DailyRewardsTest, RestartBetweenClaimAndCountdownKeepsTheClaim) {
  OpenMenu();
  OpenPanel();
  Claim();
  const std::string stored = keys::kLastRewardTime.Get(0);
  // The game closes; an hour later it starts again (a new run asks the service again).
  rt.reset();
  WorldClockBuilder::Reset();
  Control(R"({"advance_hours": 1})");
  rt = std::make_unique<Runtime>();
  BindServices();
  Notifications::Bind(*rt, notifications.get());
  rt->SetSceneSource(&source);
  GameObject* services = rt->CreateObject("AdsLoader");
  services->AddComponent<AdsLoader>();
  services->AddComponent<OnRewardedComplete>();
  SetDeviceClock();
  Http::Bind(*rt, &http);
  AttachHttp();
  OpenMenu();
  EXPECT_EQ(keys::kLastRewardTime.Get(0), stored);
  EXPECT_EQ(Calendar()->availableReward, 0);
  EXPECT_EQ(TextOf(kMenuStatus).substr(0, 13), "NEXT IN 23:00");
  EXPECT_EQ(Balance(), 100);
}

TEST_F(DailyRewardsTest, TestControlsOnlyBehindTheQaFlag) {
  OpenMenu();
  OpenPanel();
  EXPECT_FALSE(Shown(std::string(kPanel) + "/Debug"));

  config.Override("qa.test_controls", "true");
  WorldClockBuilder::Reset();
  OpenMenu();
  OpenPanel();
  ASSERT_TRUE(Shown(std::string(kPanel) + "/Debug"));
  Claim();
  ClosePopUp();
  ASSERT_TRUE(Tap(std::string(kPanel) + "/Debug/AdvanceDay").ok);
  EXPECT_EQ(Calendar()->availableReward, 2);
  Claim();
  EXPECT_EQ(keys::kDebugTime.Get(0), 24);  // the offset is kept with the claim, in whole hours
  ClosePopUp();
  ASSERT_TRUE(Tap(std::string(kPanel) + "/Debug/Reset").ok);
  EXPECT_FALSE(store.HasKey("LastReward"));
  EXPECT_FALSE(store.HasKey("LastRewardTime"));
  EXPECT_FALSE(store.HasKey("DebugTime"));
  EXPECT_EQ(keys::kDayCounter.Get(), 0);
  EXPECT_TRUE(store.HasKey("DayCounter"));
  RunFrames(*rt, 2);
  EXPECT_EQ(Calendar()->availableReward, 1);
}

TEST_F(DailyRewardsTest, DeviceClockBaseIsReadAgainWhenTheAppComesBack) {
  OpenMenu();
  // A calendar on the device's clock, beside the menu's.
  DailyRewards* local = AddCalendar(1, false);
  RunFrames(*rt, 2);
  ASSERT_TRUE(local->isInitialized);
  EXPECT_EQ(local->now, clock->Now());
  local->ClaimPrize();
  EXPECT_EQ(local->availableReward, 0);
  clock->Shift(TimeSpan::FromHours(25));  // a day away in the background
  rt->SetApplicationPaused(true);
  rt->SetApplicationPaused(false);
  EXPECT_EQ(local->availableReward, 2);
}

}  // namespace
}  // namespace md
