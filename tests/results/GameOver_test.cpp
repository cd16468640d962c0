// The results screen on the shipped "Game Over" scene: earnings arithmetic and the count chain,
// level unlocks, the double reward and the skip through the reward dispatcher, the balance save
// with grants arriving meanwhile, the scene buttons, the rate dialog and the star reveal.

#include "results/GameOver.h"

#include "core/LoadingManager.h"
#include "platform/ads/ad_network.h"
#include "effects/BubbleFast.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toast.h"
#include "results/OnRewardedComplete.h"
#include "results/RateUs.h"
#include "results/starFxController.h"
#include "services/AdsLoader.h"
#include "tests/mission/game_scene_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>

namespace md {
namespace {

// Plays the results scene from stored prefs to a saved balance. Open writes a Record into the
// store, loads the scene and runs one frame, since the screen takes its outcome, coins and level
// from there; the defaults give a completed level 3. Tests then advance time with RunUntil,
// Seconds and Frames and read the texts, panels and store. A completed mission stops counting at
// the double-reward offer, so NoThanksDoubleReward or a paid reward must come before Settled can
// succeed, while a failed one runs straight through.
struct Record {
  // Tests fill this with designated initializers, which C++ accepts only in declaration order, so
  // moving a field breaks calls that name several.
  const char* outcome = "LevelCompleted";
  int earning = 1500;
  int time = 40;
  int balance = 1000;
  int level = 3;
  int unlocked = 3;  // 0: absent
  const char* hit_over = "NotOver";
  int stars = 3;
};

class ResultsTest : public testing::GameSceneTest {
 protected:
  // Prefs must be written before Load, or the screen would start from the previous values.
  // ASSERT_NE needs a void function, so the screen is handed over through the member and not
  // returned.
  void Open(const Record& r, double dt = kFrame) {
    store.SetString("GameOver", r.outcome);
    store.SetString("HitOver", r.hit_over);
    store.SetInt("Earning", r.earning);
    store.SetInt("Time", r.time);
    store.SetInt("Stars", r.stars);
    store.SetInt("TotalEarning", r.balance);
    store.SetInt("CurrentLevel", r.level);
    // Zero writes nothing: on a fresh store the key stays absent, but a second Open in the same
    // test would keep the earlier value.
    if (r.unlocked) store.SetInt("UnLockLevel", r.unlocked);
    Load("Game Over");
    rt->Frame(dt);
    screen = GameOver::instance;
    ASSERT_NE(screen, nullptr);
  }
  std::string Level() { return screen->levelearningText->text; }
  std::string TimeReward() { return screen->timeRewardText->text; }
  std::string Net() { return screen->netEarningText->text; }
  std::string Total() { return screen->totalEarningText->text; }
  // True once the balance count has ended, false if the limit runs out first. With the
  // double-reward offer still open it cannot succeed.
  bool Settled(double seconds = 10.0) {
    return RunUntil([&] { return screen->totalearningsetbool; }, seconds);
  }
  bool OfferOpen() {
    return RunUntil([&] { return screen->DoubleRewardPanel->active_self(); }, 10.0);
  }
  // Plays a whole video round trip: FreeCash marks a request as pending, "R" names what it pays,
  // and GiveReward settles it. Without the pending mark the dispatcher pays nothing.
  void Reward(const char* kind) {
    AdsLoader::instance->FreeCash();
    store.SetString("R", kind);
    OnRewardedComplete::instance->GiveReward();
    ads::AdPlatform::CloseShowingAd();  // the video held the screen until now
  }
  bool Pulsing(GameObject* button) { return button->GetComponent<BubbleFast>()->enabled(); }
  // One disabled button is enough for false; an empty list would count as on.
  bool ButtonsOn() {
    for (ui::Button* b : screen->IntrecButtons) {
      if (!b->interactable) return false;
    }
    return true;
  }

  // Points into the loaded scene and is not owned here. Each Open refreshes it, and after a change
  // of scene it must not be used until the next Open.
  GameOver* screen = nullptr;
};

TEST_F(ResultsTest, CompletedMissionCountsLevelTimeAndNetThenOffersTheDoubleReward) {
  Open({.earning = 1500, .time = 40, .balance = 1000});
  EXPECT_TRUE(Shown("Canvas/Outcome/LevelComplete"));
  EXPECT_TRUE(Shown("Canvas/Stars"));
  EXPECT_TRUE(Shown("Canvas/Buttons/Next"));
  EXPECT_TRUE(Shown("Canvas/OverLapPanel"));
  // The buttons stay off while the overlap panel covers them, so the player cannot leave in the
  // middle of the count.
  EXPECT_FALSE(ButtonsOn());
  EXPECT_EQ(Total(), "1000");
  // Both targets are fixed on opening, before any line has counted: 40 seconds left pay 200, so
  // the net is 1500 + 200 = 1700 and the balance 1000 + 1700 = 2700.
  EXPECT_EQ(screen->counterNetEarning, 1700.0f);
  EXPECT_EQ(screen->counterTotalEarning, 2700.0f);
  EXPECT_TRUE(screen->Ticking(screen->levelearningText));

  // At 2000 coins a second, 1500 coins take 0.75 s, which fits the limit of 1 s.
  ASSERT_TRUE(RunUntil([&] { return Level() == "1500"; }, 1.0));
  EXPECT_TRUE(RunUntil([&] { return screen->Ticking(screen->timeRewardText); }, 1.0));
  EXPECT_FALSE(screen->Ticking(screen->levelearningText));
  ASSERT_TRUE(RunUntil([&] { return TimeReward() == "200"; }, 1.0));
  ASSERT_TRUE(RunUntil([&] { return Net() == "1700"; }, 1.5));
  EXPECT_FALSE(screen->Ticking(screen->timeRewardText));
  Frames(1);
  EXPECT_EQ(Level(), "1500");  // the breakdown stays readable
  EXPECT_EQ(TimeReward(), "200");
  EXPECT_FALSE(screen->DoubleRewardPanel->active_self());
  // The finished net stays on view for more than 0.9 s before the offer covers it.
  Seconds(0.9);
  EXPECT_FALSE(screen->DoubleRewardPanel->active_self());
  ASSERT_TRUE(OfferOpen());

  Seconds(3.0);  // the chain waits for the player
  EXPECT_FALSE(screen->totalearningsetbool);
  screen->NoThanksDoubleReward();
  EXPECT_TRUE(Shown("Canvas/Board/Total/AnimatedCoin"));
  // The coin badge at the top counts with the total.
  ASSERT_TRUE(RunUntil([&] { return Total() != "1000"; }, 1.0));
  // Compared in the middle of the count and again three frames later, so a badge that only caught
  // up at the end would fail.
  EXPECT_EQ(screen->settingEarningText->text, Total());
  Frames(3);
  EXPECT_EQ(screen->settingEarningText->text, Total());
  ASSERT_TRUE(Settled());
  EXPECT_EQ(store.GetInt("TotalEarning"), 2700);
  EXPECT_EQ(Total(), "2700");
  EXPECT_EQ(screen->settingEarningText->text, "2700");
  // The net drains into the total: 1700 falls to 0 while 1000 climbs to 2700. The level and time
  // lines keep their values.
  EXPECT_EQ(Net(), "0");
  EXPECT_EQ(Level(), "1500");
  EXPECT_EQ(TimeReward(), "200");
  EXPECT_FALSE(Shown("Canvas/Board/Total/AnimatedCoin"));
  EXPECT_FALSE(Shown("Canvas/OverLapPanel"));
  EXPECT_TRUE(ButtonsOn());
  EXPECT_TRUE(Pulsing(screen->nextButton));
  EXPECT_FALSE(Shown("Canvas/SkipMissionPanel"));
}

TEST_F(ResultsTest, FailedMissionCreditsSixHundredTwentyFiveAndOffersTheSkip) {
  Open({.outcome = "Crash", .earning = 600, .time = 5, .balance = 1000, .hit_over = "NotOver"});
  EXPECT_TRUE(Shown("Canvas/Outcome/Crash"));
  EXPECT_FALSE(Shown("Canvas/Outcome/HitOver"));
  EXPECT_FALSE(Shown("Canvas/Stars"));
  EXPECT_FALSE(Shown("Canvas/Buttons/Next"));
  // Time left pays on a failed mission too, at the same rate: 5 seconds give 25, so the net is 600
  // + 25 = 625.
  ASSERT_TRUE(RunUntil([&] { return TimeReward() == "25"; }, 1.0));
  ASSERT_TRUE(RunUntil([&] { return Net() == "625"; }, 1.0));
  // No offer has to be answered here: the chain of a failed mission reaches the save by itself,
  // and the skip panel is checked after that.
  ASSERT_TRUE(Settled());
  EXPECT_EQ(store.GetInt("TotalEarning"), 1625);
  EXPECT_EQ(store.GetInt("UnLockLevel"), 3);
  EXPECT_TRUE(Shown("Canvas/SkipMissionPanel"));
  EXPECT_TRUE(ButtonsOn());

  screen->NoThanksSkipMission();
  EXPECT_FALSE(Shown("Canvas/SkipMissionPanel"));
  EXPECT_TRUE(Pulsing(screen->restartButton));
}

TEST_F(ResultsTest, HitOverPanelOnlyForAnExhaustedHitAllowance) {
  // The outcome is still "Crash"; "HitOver" alone decides which of the two panels appears, and
  // they exclude each other.
  Open({.outcome = "Crash", .earning = 600, .time = 5, .hit_over = "Over"});
  EXPECT_TRUE(Shown("Canvas/Outcome/HitOver"));
  EXPECT_FALSE(Shown("Canvas/Outcome/Crash"));
}

TEST_F(ResultsTest, NoTimeLeftMeansNoTimeRewardAndTheChainGoesOn) {
  // A zero time line must still finish, since the net count starts only after it.
  Open({.earning = 1000, .time = 0});
  ASSERT_TRUE(RunUntil([&] { return Level() == "1000"; }, 1.0));
  ASSERT_TRUE(RunUntil([&] { return TimeReward() == "0"; }, 0.5));
  ASSERT_TRUE(RunUntil([&] { return Net() == "1000"; }, 1.0));
}

struct UnlockCase {
  const char* outcome;
  int level;
  int unlocked;
  int after;
  bool next_shown;
  // GoogleTest prints the parameter through this operator when a case fails; as a friend it is
  // found by argument-dependent lookup.
  friend std::ostream& operator<<(std::ostream& os, const UnlockCase& c) {
    return os << c.outcome << " level " << c.level << " of " << c.unlocked;
  }
};

class Unlocks : public ResultsTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlocks, ACompletedHighestLevelOpensTheNextAtOnce) {
  const UnlockCase& c = GetParam();
  Open({.outcome = c.outcome, .level = c.level, .unlocked = c.unlocked});
  // Only the opening frame has run, so the unlock does not wait for the count or for any button.
  EXPECT_EQ(store.GetInt("UnLockLevel"), c.after);
  EXPECT_EQ(Shown("Canvas/Buttons/Next"), c.next_shown);
}

// Replaying level 2 with 4 open leaves 4. Completing 19 opens 20, but completing 20 opens nothing
// and hides Next. An absent key counts as level 1, so completing that level stores 2. A crash on
// the highest level changes nothing.
INSTANTIATE_TEST_SUITE_P(Results, Unlocks,
                         ::testing::Values(UnlockCase{"LevelCompleted", 4, 4, 5, true},
                                           UnlockCase{"LevelCompleted", 2, 4, 4, true},
                                           UnlockCase{"LevelCompleted", 19, 19, 20, true},
                                           UnlockCase{"LevelCompleted", 20, 20, 20, false},
                                           UnlockCase{"LevelCompleted", 1, 0, 2, true},
                                           UnlockCase{"Crash", 4, 4, 4, false}));

TEST_F(ResultsTest, DoubleRewardByVideoRecountsAndSavesTheDoubledNet) {
  Open({.earning = 1500, .time = 40, .balance = 1000});
  ASSERT_TRUE(OfferOpen());
  screen->DoubleRewardFunction();
  EXPECT_EQ(store.GetInt("FreeCash"), 1);
  EXPECT_EQ(store.GetString("R"), "ComDoubleReward");
  EXPECT_TRUE(screen->DoubleRewardPanel->active_self());  // the offer stays while the video plays

  EXPECT_EQ(store.GetInt("TotalEarning"), 2700);  // the single reward was saved on opening
  // Tells adding from overwriting: the double must add another 1700 to the current 2800, giving
  // 4500. Working from the balance at opening would give 1000 + 3400 = 4400 and lose the grant.
  store.SetInt("TotalEarning", 2800);  // a free-coin grant landed before the double reward
  OnRewardedComplete::instance->GiveReward();
  EXPECT_EQ(store.GetString("R"), "Single");
  EXPECT_EQ(store.GetInt("FreeCash"), 0);
  EXPECT_FALSE(screen->DoubleRewardPanel->active_self());
  EXPECT_EQ(screen->counterNetEarning, 3400.0f);
  EXPECT_EQ(screen->counterTotalEarning, 4500.0f);
  // The count goes on once the video is closed: the ad held the screen until then.
  EXPECT_FALSE(RunUntil([&] { return Net() == "3400"; }, 1.0));
  // The assertion also proves that an ad was really showing, so the stalled count above was held
  // by it.
  ASSERT_TRUE(ads::AdPlatform::CloseShowingAd());
  ASSERT_TRUE(RunUntil([&] { return Net() == "3400"; }, 2.0));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(store.GetInt("TotalEarning"), 4500);
}

TEST_F(ResultsTest, ADoubleRewardAfterTheOfferWasDeclinedGrantsNothing) {
  Open({.earning = 1500, .time = 40, .balance = 1000});
  ASSERT_TRUE(OfferOpen());
  screen->DoubleRewardFunction();
  ads::AdPlatform::CloseShowingAd();
  // Declining withdraws the offer, so the late completion finds nothing to double. The dispatcher
  // still uses up the pending request, which is why FreeCash drops to 0 while the balance ends at
  // the single 2700.
  screen->NoThanksDoubleReward();  // the video never reported back in time
  OnRewardedComplete::instance->GiveReward();
  EXPECT_EQ(store.GetInt("FreeCash"), 0);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(store.GetInt("TotalEarning"), 2700);
}

TEST_F(ResultsTest, AGrantThatArrivesWhileTheBalanceCountsIsKept) {
  Open({.outcome = "Crash", .earning = 600, .time = 5, .balance = 1000});
  // The animated coin marks the balance count as running, the moment when a save of a total worked
  // out earlier could wipe out the grant.
  ASSERT_TRUE(RunUntil([&] { return screen->animatedCoin->active_self(); }, 5.0));
  Reward("Single");  // a free-coin video requested earlier pays out now
  // 1000 + 625 + 100: the mission's coins are in the store before the count ends, and the end of
  // the count must not put 1625 back.
  EXPECT_EQ(store.GetInt("TotalEarning"), 1725);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(store.GetInt("TotalEarning"), 1725);
  Frames(1);
  EXPECT_EQ(Total(), "1725");
  Reward("Single1000");  // after the save the screen follows the store
  Frames(1);
  EXPECT_EQ(Total(), "2725");
  EXPECT_EQ(screen->settingEarningText->text, "2725");
}

TEST_F(ResultsTest, ALargeBalanceIsSavedToTheCoin) {
  Open({.outcome = "Crash", .earning = 600, .time = 5, .balance = 123456789});
  ASSERT_TRUE(Settled(120.0));  // floats would round this balance to a multiple of 8
  // 123456789 + 625. The nearest float would be 123457416, two coins too many, so this balance
  // exposes any rounding on the way to the store.
  EXPECT_EQ(store.GetInt("TotalEarning"), 123457414);
}

TEST_F(ResultsTest, ASkipAfterTheOfferWasDeclinedOpensNothing) {
  Open({.outcome = "Crash", .earning = 600, .time = 5, .level = 5, .unlocked = 5});
  ASSERT_TRUE(Settled());
  // This only files the request under "R"; the level opens when the dispatcher reports completion,
  // and only if the offer still stands.
  screen->SkipMissionFunction();
  EXPECT_EQ(store.GetString("R"), "SkipMission");
  screen->NoThanksSkipMission();
  EXPECT_TRUE(Pulsing(screen->restartButton));
  // The video reports back only now: the offer is gone, so it opens nothing.
  OnRewardedComplete::instance->GiveReward();
  EXPECT_EQ(store.GetInt("UnLockLevel"), 5);
  EXPECT_FALSE(Shown("Canvas/Outcome/TimeUp"));
}

TEST_F(ResultsTest, SkipGrantedThroughTheDispatcher) {
  Open({.outcome = "Crash", .earning = 600, .time = 5, .level = 5, .unlocked = 5,
        .hit_over = "Over"});
  ASSERT_TRUE(Settled());
  screen->SkipMissionFunction();
  // The dispatcher passes the skip to the live screen, which swaps the failure panel for TimeUp,
  // shows Next and opens level 6.
  OnRewardedComplete::instance->GiveReward();
  EXPECT_FALSE(Shown("Canvas/SkipMissionPanel"));
  EXPECT_FALSE(Shown("Canvas/Outcome/HitOver"));
  EXPECT_FALSE(Shown("Canvas/Outcome/Crash"));
  EXPECT_TRUE(Shown("Canvas/Outcome/TimeUp"));
  EXPECT_TRUE(Shown("Canvas/Buttons/Next"));
  EXPECT_TRUE(screen->nextButton->GetComponent<ui::Button>()->interactable);
  EXPECT_FALSE(Pulsing(screen->restartButton));
  EXPECT_EQ(store.GetInt("UnLockLevel"), 6);
  EXPECT_EQ(store.GetInt("TotalEarning"), 1625);  // the failed mission's coins stay
}

TEST_F(ResultsTest, SkippingTheLastLevelShowsTimeUpButNoNext) {
  Open({.outcome = "Crash", .earning = 600, .time = 5, .level = 20, .unlocked = 20});
  // The last level is the level table's last row.
  std::ifstream table(std::string(MD_CONTENT_DIR) + "/tables/levels.json");
  // Compared with the table itself as well as with 20, so a change in the number of rows shows up
  // here.
  EXPECT_EQ(screen->levelCount, static_cast<int32_t>(nlohmann::json::parse(table).size()));
  EXPECT_EQ(screen->levelCount, 20);
  ASSERT_TRUE(Settled());
  screen->SkipMissionFunction();
  OnRewardedComplete::instance->GiveReward();
  EXPECT_TRUE(Shown("Canvas/Outcome/TimeUp"));
  EXPECT_FALSE(Shown("Canvas/Buttons/Next"));
  EXPECT_EQ(store.GetInt("UnLockLevel"), 20);
}

TEST_F(ResultsTest, ARewardArrivingAfterTheScreenClosedSettlesWithoutIt) {
  Open({.earning = 1500, .time = 40, .balance = 1000});
  ASSERT_TRUE(OfferOpen());
  screen->DoubleRewardFunction();
  // Loading another scene destroys the screen and clears its instance, while the dispatcher lives
  // on and must cope without it.
  ASSERT_TRUE(rt->LoadSceneNow("Menu"));  // the screen is gone; the ad services stay
  EXPECT_EQ(GameOver::instance, nullptr);
  ASSERT_NE(OnRewardedComplete::instance, nullptr);
  OnRewardedComplete::instance->GiveReward();
  // The second request names the other reward that needs a results screen; it too must be used up
  // without paying or crashing.
  Reward("SkipMission");
  EXPECT_EQ(store.GetInt("FreeCash"), 0);
  EXPECT_EQ(store.GetString("R"), "Single");
  EXPECT_EQ(store.GetInt("TotalEarning"), 2700);  // the single reward, saved when earned
}

TEST_F(ResultsTest, VideoButtonsNeedANetwork) {
  Open({.earning = 1500, .time = 40});
  device.SetInternetReachable(false);
  // A known value, so that any button that files a request despite the missing network is caught
  // below.
  store.SetString("R", "Single");
  for (const char* op : {"DoubleRewardFunction", "SkipMissionFunction", "WatchVideo",
                         "WatchVideo1000", "DoubleEarning"}) {
    // Replaces the previous toast, so each operation has to raise the message itself.
    ui::Toast::Show("");
    ASSERT_TRUE(CallOperation(*screen, op));
    EXPECT_EQ(ui::Toast::Current(), "No Internet Connection") << op;
  }
  EXPECT_EQ(store.GetString("R"), "Single");
  EXPECT_FALSE(store.HasKey("FreeCash"));

  device.SetInternetReachable(true);
  screen->WatchVideo1000();
  EXPECT_EQ(store.GetString("R"), "Single1000");
  EXPECT_EQ(store.GetInt("FreeCash"), 1);
}

TEST_F(ResultsTest, NextRestartAndHomeCallTheirAdThenLoadBehindTheirOverlay) {
  Open({.earning = 1500, .time = 40, .level = 3});
  ASSERT_TRUE(OfferOpen());
  screen->NoThanksDoubleReward();
  ASSERT_TRUE(Settled());

  // Home, Restart and Next are pressed on one screen: the scene changes only when the load button
  // is pressed, and each press puts its own load in the manager's operation.
  screen->HomeBtnFun();
  EXPECT_EQ(AdsLoader::instance->last_placement, "GameOver_HomeAds");
  EXPECT_TRUE(Shown("LoadingHome"));
  EXPECT_EQ(LoadingManager::instance->operation->scene(), "Vehicle Selection");

  screen->WatchVideo();  // a free-coin request left pending...
  screen->RestartBtnFun();
  EXPECT_EQ(store.GetString("R"), "No");
  // "No" is a kind the dispatcher does not pay, so the balance stays at 2700 and the free-coin
  // request remains pending with FreeCash at 1.
  OnRewardedComplete::instance->GiveReward();  // ...is not paid by Restart's video
  EXPECT_EQ(store.GetInt("TotalEarning"), 2700);
  EXPECT_EQ(store.GetInt("FreeCash"), 1);
  EXPECT_TRUE(Shown("LoadingMission"));
  EXPECT_EQ(LoadingManager::instance->operation->scene(), "Game Play");

  screen->NextBtnFun();
  EXPECT_EQ(store.GetInt("CurrentLevel"), 4);
  auto* enter = Find("LoadingMission/LoadButton")->GetComponent<ui::Button>();
  // The button cannot be used until the load is ready, so pressing it earlier would not test the
  // change of scene.
  ASSERT_TRUE(RunUntil([&] { return enter->interactable; }));
  enter->Press();
  Frames(1);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Play");
}

TEST_F(ResultsTest, CountsAreFrameRateIndependent) {
  struct Run {
    double level_done = 0;  // seconds until the level line shows its target
    double settled = 0;     // seconds until the balance is saved
    int saved = 0;
  };
  auto run = [&](double fps) {
    Run out;
    const double dt = 1.0 / fps;
    // A crash with no time left avoids the double-reward offer, so the chain runs to the save
    // without input.
    Open({.outcome = "Crash", .earning = 1000, .time = 0, .balance = 500}, dt);
    // Open has already played one frame of this length.
    double t = dt;
    while (!screen->totalearningsetbool && t < 10.0) {
      // Zero means "not seen yet", so only the first frame showing the target is kept.
      if (out.level_done == 0 && Level() == "1000") out.level_done = t;
      rt->Frame(dt);
      t += dt;
    }
    out.settled = t;
    out.saved = store.GetInt("TotalEarning");
    return out;
  };
  // 1000 coins at 2000 a second take half a second; the chain is three such counts (level, net,
  // balance) and three pauses of 0.2 s, about 2.1 s, give or take a frame per step.
  for (double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    const Run r = run(fps);
    EXPECT_NEAR(r.level_done, 0.5, 1.0 / fps + 1e-9);
    // Eight frames of slack: about 0.27 s at 30 fps but only 0.06 s at 144 fps.
    EXPECT_NEAR(r.settled, 2.1, 8.0 / fps);
    EXPECT_EQ(r.saved, 1500);
    // Closes this screen so that the next rate starts on a new one.
    rt->LoadSceneNow("Menu");
  }
}

TEST_F(ResultsTest, RateDialogOpensAfterEveryThirdCompletedMissionUntilThePlayerHasRated) {
  // Two completed missions ask nothing and count; the third opens the dialog after the save.
  for (int mission = 1; mission <= 3; ++mission) {
    Open({.earning = 1500, .time = 40});
    ASSERT_TRUE(OfferOpen());
    screen->NoThanksDoubleReward();
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(Shown("Canvas/Rate/RateUsBG"));
    Seconds(0.55);
    EXPECT_EQ(Shown("Canvas/Rate/RateUsBG"), mission == 3) << "mission " << mission;
    // The counter runs 1, 2, 0: the third mission opens the dialog and starts the cycle again.
    EXPECT_EQ(store.GetInt("RateAskCount"), mission % 3);
  }
  ASSERT_TRUE(Shown("Canvas/Rate/RateUsBG"));

  RateUs* dialog = RateUs::instance;
  // Three stars lead to the thanks panel and five to the submit panel. Only submitting stores
  // "RateUs", so a player who closes the thanks can be asked again.
  dialog->Rate(3);
  EXPECT_TRUE(Shown("Canvas/Rate/RateUsBG/Dialog/Thanks"));
  EXPECT_FALSE(Shown("Canvas/Rate/RateUsBG/Dialog/Submit"));
  std::vector<std::string> sprites;
  for (ui::Button* star : dialog->Stars) {
    sprites.push_back(star->game_object().GetComponent<ui::Image>()->sprite);
  }
  EXPECT_THAT(sprites, ::testing::ElementsAre(dialog->FilledStar, dialog->FilledStar,
                                              dialog->FilledStar, dialog->star, dialog->star));
  dialog->Thanks();
  EXPECT_FALSE(Shown("Canvas/Rate/RateUsBG"));
  EXPECT_FALSE(store.HasKey("RateUs"));

  dialog->OpenRateUs();
  dialog->Rate(5);
  EXPECT_TRUE(Shown("Canvas/Rate/RateUsBG/Dialog/Submit"));
  EXPECT_FALSE(Shown("Canvas/Rate/RateUsBG/Dialog/Thanks"));
  dialog->Submit();
  EXPECT_EQ(store.GetInt("RateUs"), 1);
  EXPECT_THAT(device.opened_urls(), ::testing::ElementsAre("market://details?id=com.missiondrive.game"));
  dialog->OpenRateUs();
  EXPECT_FALSE(Shown("Canvas/Rate/RateUsBG"));
  screen->RateUsAwi();  // rated: the store page, not the dialog
  EXPECT_EQ(device.opened_urls().size(), 2u);
}

TEST_F(ResultsTest, RatePanelWithRatePrefSetShowsOnEveryThirdCall) {
  Open({.earning = 1500, .time = 40});
  screen->RateUsOn();
  EXPECT_TRUE(Shown("Canvas/RatePanel"));
  screen->Later();
  // Without this pref the first call showed the panel at once; with it, two calls pass silently
  // before each showing. That first call does not count towards the three.
  store.SetInt("RatePref", 1);
  std::vector<bool> shown;
  for (int i = 0; i < 6; ++i) {
    screen->RateUsOn();
    shown.push_back(Shown("Canvas/RatePanel"));
    // Closed after each call, or a panel left open would be taken for a new one.
    screen->Later();
  }
  EXPECT_THAT(shown, ::testing::ElementsAre(false, false, true, false, false, true));
}

TEST_F(ResultsTest, StarsAreRevealedOneByOne) {
  Open({.earning = 1500, .time = 30, .stars = 2});
  starFxController* reveal = starFxController::myStarFxController;
  ASSERT_NE(reveal, nullptr);
  auto count = [&] {
    int n = 0;
    for (GameObject* s : reveal->starFX) n += s->active_self() ? 1 : 0;
    return n;
  };
  // Samples lie just before and just after each reveal: none at d - 0.05, one at d + 0.05, two at
  // 2d + 0.05. Two more delays show that no third star follows when two were earned.
  const double d = reveal->delay;
  Seconds(d - 0.05);
  EXPECT_EQ(count(), 0);
  Seconds(0.1);
  EXPECT_EQ(count(), 1);
  Seconds(d);
  EXPECT_EQ(count(), 2);
  Seconds(2 * d);
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(reveal->isEnd);
}

}  // namespace
}  // namespace md
