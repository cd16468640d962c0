// The ad scheduler: placement run orders, counters, "AdsSequence" parsing, platform and banner
// gates, and rewards paid through real simulated videos.

#include "tests/services/ads_fixture.h"

#include "menus/RobotSelection.h"
#include "platform/ui/ui.h"
#include "results/GameOver.h"

namespace md::testing {
namespace {

using ads::AdFormat;
using ads::AdPlatform;

// Gives the plain tests their suite name and is the base of the parameterised suites below.
// StartHub builds the ad objects with one fill for the networks, so settings that are read at the
// start, such as "AdsSequence", must be stored before it is called.
class Scheduler : public AdsFixture {};

// --- run orders ------------------------------------------------------------------------------------

struct OrderCase {
  const char* placement;
  int earlier_presses;  // requests of the same placement before the one looked at
  // Networks in the order the last run asked them, compared with `lastRunAsked`.
  std::vector<int> asked;
};

class RunOrders : public Scheduler, public ::testing::WithParamInterface<OrderCase> {};

// "Rewarded" is only this table's label; the operation behind it is called FreeCash. The other
// placements are called by their own names.
void Press(AdsLoader& a, const std::string& placement) {
  CallOperation(a, placement == "Rewarded" ? "FreeCash" : placement);
}

// With no fill a run cannot stop early, so `lastRunAsked` shows the whole order. The earlier
// presses find no ad either, but each moves the placement's counter and with it the position where
// the next run starts.
TEST_P(RunOrders, NoNetworkReadyAsksAllFourInOrder) {
  StartHub(0.0);  // nothing fills: every run asks all four networks
  const OrderCase& c = GetParam();
  for (int i = 0; i < c.earlier_presses; ++i) Press(*ads, c.placement);
  // Drops the "No Ad" lines of the earlier presses, so the one found below comes from the press
  // under test.
  Log::ClearJournal();
  Press(*ads, c.placement);
  EXPECT_EQ(ads->lastRunAsked, c.asked);
  EXPECT_TRUE(LogHas("No Ad"));
  EXPECT_EQ(ShowingNetwork(), -1);
}

// The start position and the direction together give each order. The free-cash sequence is 0 1 2 3
// by default: from position 3 walking backwards it gives 3, 2, 1, 0, where wrapping round would
// give 3, 0, 1, 2. GameOver_HomeAds, with no earlier press, simply shows its default sequence 1 2
// 0 3.
INSTANTIATE_TEST_SUITE_P(
    DefaultTemplate, RunOrders,
    ::testing::Values(OrderCase{"MainMenu_Ads", 0, {0, 1, 2, 3}},
                      OrderCase{"GameOver_HomeAds", 0, {1, 2, 0, 3}},
                      OrderCase{"GameOver_NextAds", 1, {0, 1, 3, 2}},
                      // Counter 3: interstitials wrap around, videos walk backwards.
                      OrderCase{"PauseMenuAds", 3, {3, 0, 2, 1}},
                      OrderCase{"Rewarded", 3, {3, 2, 1, 0}},
                      OrderCase{"Pause_RestartAds", 3, {3, 0, 2, 1}},
                      OrderCase{"GameOver_RestartAds", 3, {3, 1, 2, 0}},
                      OrderCase{"Pause_HomeAds", 4, {0, 1, 2, 3}}));

// Every network can show here, so each run ends at its first ask and the network shown is the one
// at the counter's position. The fifth press is back at network 0, and the counter then stands at
// 1, not 5.
TEST_F(Scheduler, FivePressesStartWithTheNextNetworkEachTime) {
  StartHub(1.0);
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    ads->MainMenu_Ads();
    shown.push_back(ShowingNetwork());
    AdPlatform::CloseShowingAd();
    // Without this, network 0 might have nothing to show when its turn comes again at the fifth
    // press.
    Frames(2);  // the next interstitial loads
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(ads->MainMenu_Ads_Counter, 1);
  EXPECT_EQ(ads->requests, 5);
  EXPECT_EQ(ads->last_placement, "MainMenu_Ads");
}

// The counter follows requests, not ads shown. Had the empty run left it at 0, the second press
// would show network 0 instead of 1. The second run asks just one network because it stops at the
// first that is ready.
TEST_F(Scheduler, NoAdStillMovesTheCounter) {
  StartHub(0.0);
  ads->MainMenu_Ads();
  EXPECT_TRUE(LogHas("No Ad"));
  EXPECT_EQ(ads->MainMenu_Ads_Counter, 1);
  SetFill(1.0);
  Seconds(0.1);
  ads->MainMenu_Ads();  // the failed asks reloaded: network 1 (position 1) shows now
  EXPECT_EQ(ShowingNetwork(), 1);
  EXPECT_EQ(ads->lastRunAsked, (std::vector<int>{1}));
}

// The line carries the counter as it was before the run moved it, hence 0 for the first press and
// 1 for the second.
TEST_F(Scheduler, DebugLogNamesPlacementAndCounter) {
  StartHub(0.0);
  ads->DebugPackage = true;
  Log::ClearJournal();
  ads->FreeCash();
  ads->FreeCash();
  EXPECT_TRUE(LogHas("AdsLoader: Free Cash counter: 0"));
  EXPECT_TRUE(LogHas("AdsLoader: Free Cash counter: 1"));
}

// Fill is full and "AdsAmount" is on, so the platform is the only thing left that can hold these
// operations back, banners included.
TEST_F(Scheduler, DesktopAsksNobodyAndMovesNoCounter) {
  device.SetPlatform(PlatformKind::kDesktop);
  remote.SetInt("AdsAmount", 1);
  StartHub(1.0);
  for (const char* op : {"MainMenu_Ads", "PauseMenuAds", "Pause_HomeAds", "Pause_RestartAds",
                         "GameOver_HomeAds", "GameOver_NextAds", "GameOver_RestartAds", "FreeCash",
                         "ShowNetwork0Interstitial", "ShowNetwork0Rewarded", "ShowNetwork2Rewarded",
                         "ShowNetwork3Interstitial", "ShowBanner_TopRight"}) {
    CallOperation(*ads, op);
  }
  Frames(2);
  EXPECT_EQ(ShowingNetwork(), -1);
  EXPECT_EQ(ads->banner_position, "");
  for (int c : {ads->MainMenu_Ads_Counter, ads->PauseMenuAds_Counter, ads->Pause_HomeAds_Counter,
                ads->Pause_RestartAds_Counter, ads->GameOver_HomeAds_Counter,
                ads->GameOver_NextAds_Counter, ads->GameOver_RestartAds_Counter, ads->FreeCash_Counter}) {
    EXPECT_EQ(c, 0);
  }
  // The free-cash handshake is stored all the same.
  EXPECT_EQ(prefs.GetString("IsFreeCash"), "Yes");
  // Stored although no video can follow on this platform, so the key alone does not mean that one
  // was shown.
  EXPECT_EQ(prefs.GetInt("FreeCash"), 1);
}

// A missing adapter is not the same as one without an ad: the run breaks off at it, with no "No
// Ad" line and no move of the counter. Fill is 0 so that the free-cash run gets past network 0 and
// reaches the missing network 1.
TEST_F(Scheduler, AnAbsentAdapterEndsTheRequestThereAndKeepsTheCounter) {
  StartHub(0.0, /*with_network1=*/false);
  Log::ClearJournal();
  ads->GameOver_HomeAds();  // sequence 1, 2, 0, 3: network 1 first
  EXPECT_TRUE(LogHas("GameOver_HomeAds: AdNetwork1Controller is not in the scene"));
  EXPECT_EQ(ads->GameOver_HomeAds_Counter, 0);
  EXPECT_EQ(ads->lastRunAsked, (std::vector<int>{1}));  // networks after it were not asked
  EXPECT_FALSE(LogHas("No Ad"));
  ads->FreeCash();  // 0, 1: ends at network 1 too, but the keys are stored first
  EXPECT_EQ(prefs.GetInt("FreeCash"), 1);
  EXPECT_EQ(ads->FreeCash_Counter, 0);
}

// Placement names are matched with their case. The sequence passed is a good one and all networks
// could fill, so the name alone stops the request.
TEST_F(Scheduler, UnknownPlacementNameDoesNothing) {
  StartHub(1.0);
  ads->RequestAdSequence(ads->MainMenuSequence, "mainmenu_ads");
  EXPECT_EQ(ShowingNetwork(), -1);
  EXPECT_EQ(ads->MainMenu_Ads_Counter, 0);
}

// --- AdsSequence ----------------------------------------------------------------------------------

struct ParseCase {
  // The setting is a flat list of numbers, four for each of eight placements, 32 in all. The two
  // sequences checked are its ends: the main menu takes positions 0 to 3, free cash 28 to 31.
  const char* name;
  const char* text;  // nullptr: the setting is absent
  std::vector<int> main_menu;
  std::vector<int> free_cash;
  bool summary;      // the eight console lines
  // Number of comma-separated pieces, bad ones included; an empty text still counts as one piece.
  size_t pieces;
};

class Parsing : public Scheduler, public ::testing::WithParamInterface<ParseCase> {};

// Parsing ends in one of two ways: the summary lines, or one kind of warning about a bad piece and
// no summary. Numbers before the bad piece are kept and everything after it stays 0, so "0,1,x,3"
// gives 0 1 0 0 and its final 3 is lost.
TEST_P(Parsing, FillsTheSequencesOrStopsAtTheBadPiece) {
  const ParseCase& c = GetParam();
  if (c.text) remote.SetString("AdsSequence", c.text);
  StartHub(0.0);
  EXPECT_EQ(ads->MainMenuSequence, c.main_menu);
  EXPECT_EQ(ads->FreeCashSequence, c.free_cash);
  // Both lists are as long as the text has pieces even when parsing stops early, so their size
  // does not tell how many numbers were read.
  EXPECT_EQ(ads->splitstr.size(), c.pieces);
  EXPECT_EQ(ads->intSequence.size(), c.pieces);
  bool any_line = false;
  for (const auto& r : Log::Journal()) any_line = any_line || r.text.rfind("MainMenuSequence: ", 0) == 0;
  EXPECT_EQ(any_line, c.summary);
  bool warned = false;
  for (const auto& r : Log::Journal()) warned = warned || r.text.rfind("AdsSequence: piece", 0) == 0;
  EXPECT_EQ(warned, !c.summary);
}

// The twos stand at positions 28 to 31, the free-cash slots; the eight threes after them belong to
// no placement and are ignored. The string lives at namespace scope because its case keeps only a
// pointer to the text.
const std::string k40 = "1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,2,2,2,3,3,3,3,3,3,3,3";

// An absent setting gives the default template, while a short one leaves zeros in the places it
// does not reach, not the defaults. Blanks around a number are accepted, blanks inside it are not.
// Values are not held to the four networks: -1 and 7 pass, but 2147483648, one above the largest
// 32-bit int, is a bad piece.
INSTANTIATE_TEST_SUITE_P(
    Texts, Parsing,
    ::testing::Values(
        ParseCase{"absent", nullptr, {0, 1, 2, 3}, {0, 1, 2, 3}, true, 32},
        ParseCase{"short", "3,3,3,3", {3, 3, 3, 3}, {0, 0, 0, 0}, true, 4},
        ParseCase{"long", k40.c_str(), {1, 1, 1, 1}, {2, 2, 2, 2}, true, 40},
        ParseCase{"blanks", " 2, 1 ,\t0 , 3 ", {2, 1, 0, 3}, {0, 0, 0, 0}, true, 4},
        ParseCase{"signs", "+1,-1,7,0", {1, -1, 7, 0}, {0, 0, 0, 0}, true, 4},
        ParseCase{"letter", "0,1,x,3", {0, 1, 0, 0}, {0, 0, 0, 0}, false, 4},
        ParseCase{"empty piece", "0,1,,3", {0, 1, 0, 0}, {0, 0, 0, 0}, false, 4},
        ParseCase{"trailing comma", "0,1,2,", {0, 1, 2, 0}, {0, 0, 0, 0}, false, 4},
        ParseCase{"empty text", "", {0, 0, 0, 0}, {0, 0, 0, 0}, false, 1},
        ParseCase{"out of range", "0,2147483648", {0, 0, 0, 0}, {0, 0, 0, 0}, false, 2},
        ParseCase{"decimal", "1.5,2", {0, 0, 0, 0}, {0, 0, 0, 0}, false, 2},
        ParseCase{"inner blank", "1 2,3", {0, 0, 0, 0}, {0, 0, 0, 0}, false, 2}),
    [](const auto& info) {
      // A gtest parameter name may hold only letters, digits and underscores, so "trailing comma"
      // becomes "trailing_comma".
      std::string n = info.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST_F(Scheduler, SummaryLinesHaveTheTrailingBlank) {
  StartHub(0.0);
  EXPECT_TRUE(LogHas("MainMenuSequence: 0 1 2 3 "));
  EXPECT_TRUE(LogHas("GameOverHomeSequence: 1 2 0 3 "));
  EXPECT_TRUE(LogHas("FreeCashSequence: 0 1 2 3 "));
}

// Repeated numbers are not merged: a sequence of four threes asks network 3 four times before it
// gives up. The pause menu got no numbers from the text and so asks network 0 four times.
TEST_F(Scheduler, ShortTextAsksNetworkZeroForEveryOtherPlacement) {
  remote.SetString("AdsSequence", "3,3,3,3");
  StartHub(0.0);
  ads->MainMenu_Ads();
  EXPECT_EQ(ads->lastRunAsked, (std::vector<int>{3, 3, 3, 3}));
  ads->PauseMenuAds();
  EXPECT_EQ(ads->lastRunAsked, (std::vector<int>{0, 0, 0, 0}));
}

// A number without a network counts as not ready, unlike a missing adapter: the run goes on to its
// end, logs "No Ad" and moves the counter.
TEST_F(Scheduler, NetworkSevenIsNeverReady) {
  remote.SetString("AdsSequence", "7,7,7,7");
  StartHub(1.0);
  ads->MainMenu_Ads();
  EXPECT_EQ(ShowingNetwork(), -1);
  EXPECT_TRUE(LogHas("No Ad"));
  EXPECT_EQ(ads->MainMenu_Ads_Counter, 1);
}

// --- banners --------------------------------------------------------------------------------------

TEST_F(Scheduler, BannersNeedAdsAmount) {
  StartHub(1.0);
  ads->ShowBanner_TopRight();
  Frames(1);
  EXPECT_EQ(ads->banner_position, "");  // "AdsAmount" absent
  remote.SetInt("AdsAmount", 1);        // read at each call
  ads->ShowBanner_TopRight();
  Frames(1);
  EXPECT_EQ(ads->banner_position, "TopRight");
  // Hiding keeps this object, so the pointer is still good for the visibility check at the end.
  GameObject* banner = rt.Find("AdBanner0/Banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(ui::IsVisible(*banner));
  // Anchors run from (0, 0) at the bottom left to (1, 1) at the top right of the screen.
  EXPECT_EQ(banner->GetComponent<ui::RectTransform>()->anchorMin, Vec2(1.0f, 1.0f));
  remote.SetInt("AdsAmount", 0);  // turned off during the run: no new banner, but this one hides
  ads->ShowBanner_Top();
  EXPECT_EQ(ads->banner_position, "TopRight");
  ads->HideBanner();
  EXPECT_EQ(ads->banner_position, "");
  EXPECT_FALSE(ui::IsVisible(*banner));
}

TEST_F(Scheduler, SevenBannerPositionsAndDestroy) {
  remote.SetInt("AdsAmount", 1);
  StartHub(1.0);
  const std::vector<std::pair<const char*, const char*>> ops{
      {"ShowBanner_Top", "Top"},         {"ShowBanner_TopLeft", "TopLeft"},
      {"ShowBanner_TopRight", "TopRight"}, {"ShowBanner_Bottom", "Bottom"},
      {"ShowBanner_BottomLeft", "BottomLeft"}, {"ShowBanner_BottomRight", "BottomRight"},
      {"ShowBanner_Center", "Center"}};
  for (const auto& [op, position] : ops) {
    CallOperation(*ads, op);
    EXPECT_EQ(ads->banner_position, position) << op;
  }
  // Hiding empties `banner_position`, yet the plain show brings back "Center": the last place is
  // remembered apart from that field.
  ads->HideBanner();
  ads->ShowBanner();  // where it was
  EXPECT_EQ(ads->banner_position, "Center");
  // Switched off first to show that destroying, like hiding, does not depend on the setting.
  remote.SetInt("AdsAmount", 0);
  ads->DestroyBanners();  // no conditions
  Frames(1);
  EXPECT_EQ(ads->banner_position, "");
  EXPECT_EQ(rt.Find("AdBanner0"), nullptr);
}

TEST_F(Scheduler, Network1BannerSitsAtTheBottomCentreBesideNetwork0s) {
  remote.SetInt("AdsAmount", 1);
  StartHub(1.0);
  // Changed after the hub has started with its banners allowed, so the refusal comes from a
  // platform check made at the call itself.
  device.SetPlatform(PlatformKind::kDesktop);
  ads->ShowNetwork1Banner();
  Frames(2);
  EXPECT_EQ(rt.Find("AdBanner1"), nullptr) << "direct shows are for phones only";

  device.SetPlatform(PlatformKind::kAndroid);
  ads->ShowNetwork1Banner();
  EXPECT_FALSE(Net(1).BannerOnScreen()) << "created and loading";
  Frames(2);
  GameObject* banner1 = rt.Find("AdBanner1/Banner");
  ASSERT_NE(banner1, nullptr);
  EXPECT_TRUE(ui::IsVisible(*banner1));
  const auto* rect = banner1->GetComponent<ui::RectTransform>();
  // Anchor and pivot are both the middle of the bottom edge, so the banner is centred and grows
  // upwards from the screen's edge.
  EXPECT_EQ(rect->anchorMin, Vec2(0.5f, 0.0f));
  EXPECT_EQ(rect->pivot, Vec2(0.5f, 0.0f));

  // Network 0's banner is another one; moving or hiding it leaves network 1's alone.
  ads->ShowBanner_TopRight();
  Frames(1);
  EXPECT_EQ(ads->banner_position, "TopRight");
  ads->HideBanner();
  EXPECT_TRUE(ui::IsVisible(*banner1));
  // The field follows network 0's banner only; it is empty here while network 1's banner is still
  // on the screen.
  EXPECT_EQ(ads->banner_position, "");

  // A second call keeps the one banner in its place.
  ads->ShowNetwork1Banner();
  Frames(1);
  // The same pointer as before: the second show reuses the object and does not build another.
  EXPECT_EQ(rt.Find("AdBanner1/Banner"), banner1);
  EXPECT_EQ(Net(1).banner().position, ads::BannerPosition::kBottom);
}

// A banner load that got no fill is tried again at the next show, on either network.
TEST_F(Scheduler, BannerWithoutFillLoadsAgainWhenNextShown) {
  remote.SetInt("AdsAmount", 1);
  StartHub(0.0);
  ads->ShowNetwork1Banner();
  ads->ShowBanner_TopRight();
  Frames(3);
  // After a load without fill the banner exists but is not on the screen. A show that only checked
  // for existence would then skip the new load that the second half of this test expects.
  for (int n : {0, 1}) {
    EXPECT_TRUE(Net(n).banner().exists) << n;
    EXPECT_FALSE(Net(n).BannerOnScreen()) << n;
  }
  // The position asked for is not reported while there is no banner to show at it.
  EXPECT_EQ(ads->banner_position, "");
  SetFill(1.0);
  ads->ShowNetwork1Banner();
  ads->ShowBanner_TopRight();
  Frames(2);
  for (int n : {0, 1}) EXPECT_TRUE(Net(n).BannerOnScreen()) << n;
  EXPECT_EQ(ads->banner_position, "TopRight");
}

// --- videos and rewards ---------------------------------------------------------------------------

// Only network `n` fills, so the free-cash run ends at it whatever the counter.
class RewardByNetwork : public Scheduler, public ::testing::WithParamInterface<int> {
 protected:
  // Builds the hub by hand because each network needs its own fill, while StartHub takes one value
  // for all. The fills are set before the components are added, so the very first loads already
  // follow them.
  void SetUp() override {
    Scheduler::SetUp();
    for (int k = 0; k < 4; ++k) {
      config.Override("ads.sim.network" + std::to_string(k) + ".fill", k == GetParam() ? "1" : "0");
    }
    hub = rt.CreateObject("AdServices");
    ads = hub->AddComponent<AdsLoader>();
    hub->AddComponent<OnRewardedComplete>();
    hub->AddComponent<AdIds>();
    hub->AddComponent<AdNetwork0Script>();
    hub->AddComponent<AdNetwork1Controller>();
    hub->AddComponent<AdNetwork2Helper>();
    hub->AddComponent<FilesAdsManager>();
    Frames(3);
  }
};

// Two requests, told apart by the reward kind. The first video is closed after 1 s of its 3, so
// the balance stays 50 and "FreeCash" stays 1, still pending. The second runs for 3.5 s and pays
// 1000, giving 1050; paying also sets "FreeCash" to 0 and puts "R" back to "Single", so an old
// kind cannot be paid again.
TEST_P(RewardByNetwork, CompletedVideoPaysOnceClosedEarlyPaysNothing) {
  prefs.SetInt("TotalEarning", 50);
  ads->FreeCash();
  prefs.SetString("R", "Single");
  ASSERT_EQ(ShowingNetwork(), GetParam());
  EXPECT_EQ(ads::AdPlatform::Showing()->format, AdFormat::kRewarded);
  Seconds(1.0);  // part of the video, then closed
  ASSERT_TRUE(AdPlatform::CloseShowingAd());
  Frames(2);
  EXPECT_EQ(prefs.GetInt("TotalEarning"), 50);
  EXPECT_EQ(prefs.GetInt("FreeCash"), 1);

  Seconds(0.2);  // the next video loads
  ads->FreeCash();
  prefs.SetString("R", "Single1000");
  ASSERT_EQ(ShowingNetwork(), GetParam());
  Seconds(3.5);  // runs to its end on the screen, then the player closes it
  ASSERT_TRUE(AdPlatform::CloseShowingAd());
  Frames(2);
  EXPECT_EQ(prefs.GetInt("TotalEarning"), 1050);
  EXPECT_EQ(prefs.GetInt("FreeCash"), 0);
  EXPECT_EQ(prefs.GetString("R"), "Single");
}

INSTANTIATE_TEST_SUITE_P(Networks, RewardByNetwork, ::testing::Values(0, 1, 2, 3));

// The payout depends on the pending mark, not on the video. FreeCash sets the mark and the first
// reward of 100 clears it; the direct show does not set it again, so the second finished video
// finds nothing to pay.
TEST_F(Scheduler, SecondCompletedVideoForOneRequestPaysNothing) {
  StartHub(1.0);
  ads->FreeCash();
  prefs.SetString("R", "Single");
  ASSERT_TRUE(AdPlatform::FinishShowingAd());
  Frames(3);
  EXPECT_EQ(prefs.GetInt("TotalEarning"), 100);
  ads->ShowNetwork0Rewarded();  // a video outside the free-cash entry
  ASSERT_EQ(ShowingNetwork(), 0);
  ASSERT_TRUE(AdPlatform::FinishShowingAd());
  Frames(3);
  EXPECT_EQ(prefs.GetInt("TotalEarning"), 100);
}

TEST_F(Scheduler, ScreenRewardsArriveThroughARealVideo) {
  StartHub(1.0);
  // The reward kinds below act on these two screens, so both must be in the scene and have started
  // before the first video ends.
  auto* over = rt.CreateObject("Results")->AddComponent<GameOver>();
  auto* garage = rt.CreateObject("Garage")->AddComponent<RobotSelection>();
  Frames(1);
  // The results screen asks first and stores the kind after, as its buttons do.
  for (const char* kind : {"ComDoubleReward", "SkipMission", "UnlockCar"}) {
    ads->FreeCash();
    prefs.SetString("R", kind);
    ASSERT_TRUE(AdPlatform::FinishShowingAd()) << kind;
    Frames(2);
    // The request is settled for each kind, even where the screen had nothing to give for it.
    EXPECT_EQ(prefs.GetInt("FreeCash"), 0) << kind;
    EXPECT_EQ(prefs.GetString("R"), "Single") << kind;
    Seconds(1.2);  // the next videos load
  }
  // No offer was open on this bare results screen, so it doubles and skips nothing (the results
  // tests cover the offers); the garage unlocks the vehicle on show.
  (void)over;
  EXPECT_EQ(garage->unlocks, 1);
}

TEST_F(Scheduler, Network1PaysOnlyWhileOnline) {
  // Only the last four numbers, the free-cash slots, are 1, so no other network can take the
  // request.
  remote.SetString("AdsSequence", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1");
  StartHub(1.0);
  ads->FreeCash();
  prefs.SetString("R", "Single");
  ASSERT_EQ(ShowingNetwork(), 1);
  // Cut off once the video is already showing: the connection is looked at when the reward is due,
  // and the request stays pending.
  device.SetInternetReachable(false);
  AdPlatform::FinishShowingAd();
  Frames(3);
  EXPECT_EQ(prefs.GetInt("TotalEarning"), 0);
  EXPECT_EQ(prefs.GetInt("FreeCash"), 1);
}

// Pending mark and reward kind are both set as for a real payout, so only the kind of ad that
// finished can keep the balance at 0.
TEST_F(Scheduler, Network2InterstitialZoneNeverPays) {
  remote.SetString("AdsSequence", "2,2,2,2");
  StartHub(1.0);
  prefs.SetInt("FreeCash", 1);  // a video pending, but what shows is network 2's interstitial zone
  prefs.SetString("R", "Single");
  ads->MainMenu_Ads();
  ASSERT_EQ(ShowingNetwork(), 2);
  EXPECT_EQ(AdPlatform::Showing()->format, AdFormat::kInterstitial);
  AdPlatform::FinishShowingAd();
  Frames(3);
  EXPECT_EQ(prefs.GetInt("TotalEarning"), 0);
  EXPECT_EQ(prefs.GetInt("FreeCash"), 1);
}

TEST_F(Scheduler, BadNetwork1KeyKeepsNetwork1OffWithoutLoggingIt) {
  // A shortened key must be in place before the hub starts, since that is when the network is set
  // up with it.
  network1_key = kNetwork1Key.substr(0, 85);
  config.Override("ads.keys.Network1SdkKey", network1_key);
  StartHub(1.0);
  EXPECT_FALSE(Net(1).initialized());
  // Searching for the first 20 characters also catches a line that prints just a part of the key.
  for (const auto& r : Log::Journal()) EXPECT_EQ(r.text.find(network1_key.substr(0, 20)), std::string::npos);
  // The adapter is in the scene but not initialised, so it counts as not ready and the run passes
  // on to network 2; a missing adapter would have ended it here.
  ads->GameOver_HomeAds();  // 1, 2, 0, 3: network 1 cannot fill, network 2 shows
  EXPECT_EQ(ShowingNetwork(), 2);
}

// --- the full-screen ad -----------------------------------------------------------------------------

TEST_F(Scheduler, InterstitialClosesOnlyAfterItsDelayAndHoldsTheGame) {
  std::vector<bool> audio;
  // The callback holds a reference to the local `audio`, so it is taken off again before the test
  // returns.
  rt.on_hold = [&](bool held) { audio.push_back(held); };
  StartHub(1.0);
  Time::SetScale(0.0);  // a paused mission: the ad still counts down
  ads->PauseMenuAds();
  ASSERT_EQ(ShowingNetwork(), 0);
  EXPECT_EQ(audio, (std::vector<bool>{true}));
  // Too early: the close button does not accept a tap until its delay is over, which it is after
  // the 1.1 s below, although the time scale is 0.
  EXPECT_FALSE(ui::Tap(rt, "AdOverlay/Close").ok);
  Seconds(1.1);
  ASSERT_TRUE(ui::Tap(rt, "AdOverlay/Close").ok);
  Frames(1);
  EXPECT_EQ(ShowingNetwork(), -1);
  // One call when the ad opens and one when it closes; a repeated call would add an entry and fail
  // here.
  EXPECT_EQ(audio, (std::vector<bool>{true, false}));
  EXPECT_EQ(rt.Find("AdOverlay"), nullptr);
  EXPECT_FALSE(rt.Held());
  rt.on_hold = nullptr;
}

TEST_F(Scheduler, VideoOverlayCountsDownToTheReward) {
  StartHub(1.0);
  ads->FreeCash();
  Frames(1);
  const auto texts = ui::VisibleTexts(rt);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Reward in 3 s"), texts.end());
  // Just past the 3 s of the video. The overlay stays up with its new text, since an earned reward
  // does not close it.
  Seconds(3.1);
  const auto after = ui::VisibleTexts(rt);
  EXPECT_NE(std::find(after.begin(), after.end(), "Reward earned!"), after.end());
}

}  // namespace
}  // namespace md::testing
