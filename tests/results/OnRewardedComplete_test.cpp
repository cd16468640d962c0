// The reward dispatcher pays what "R" names, once per pending free-cash video.

#include "results/OnRewardedComplete.h"

#include "core/keys.h"
#include "menus/RobotSelection.h"
#include "platform/runtime.h"
#include "results/GameOver.h"
#include "services/AdsLoader.h"

#include <gtest/gtest.h>

namespace md {
namespace {

// Checks the dispatcher on a bare runtime with an in-memory store, without loading scenes. A
// request is two prefs: ads->FreeCash() sets the pending mark and "R" names the kind. GiveReward
// reads both, pays into the store or calls the live screen, then clears the mark for kinds it
// knows. Tests therefore file the request first and compare the balance and the mark afterwards.
class RewardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Bind(rt, &store);
    GameObject* hub = rt.CreateObject("AdsLoader");
    ads = hub->AddComponent<AdsLoader>();
    dispatcher = hub->AddComponent<OnRewardedComplete>();
    // One frame lets the new components start before a test uses their static instances.
    rt.Frame(1.0 / 60);
  }
  // Unbinds the store while both it and the runtime still exist; the members are destroyed only
  // after TearDown.
  void TearDown() override { Prefs::Bind(rt, nullptr); }

  MemoryPrefStore store;
  Runtime rt;
  AdsLoader* ads = nullptr;
  OnRewardedComplete* dispatcher = nullptr;
};

struct RewardCase {
  std::string kind;
  int32_t coins_after;     // balance starts at 50
  int32_t free_cash_after;
};

class RewardKinds : public RewardTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardKinds, PaysTheKindThenResetsR) {
  store.SetInt("TotalEarning", 50);
  // The amount DailyDouble pays: 50 + 300 = 350.
  store.SetInt("dailyRewardD", 300);
  ads->FreeCash();
  store.SetString("R", GetParam().kind);
  OnRewardedComplete::instance->GiveReward();
  EXPECT_EQ(store.GetInt("TotalEarning"), GetParam().coins_after);
  EXPECT_EQ(store.GetInt("FreeCash"), GetParam().free_cash_after);
  EXPECT_EQ(store.GetString("R"), "Single");
  EXPECT_EQ(store.GetString("IsFreeCash"), "Yes");
}

// Kinds the dispatcher does not pay leave the balance at 50 and the mark at 1, yet still reset
// "R". The lower-case "single" shows that the match is exact.
INSTANTIATE_TEST_SUITE_P(Rewards, RewardKinds,
                         ::testing::Values(RewardCase{"Single", 150, 0},
                                           RewardCase{"Single1000", 1050, 0},
                                           RewardCase{"DailyDouble", 350, 0},
                                           RewardCase{"No", 50, 1}, RewardCase{"CompDouble", 50, 1},
                                           RewardCase{"", 50, 1}, RewardCase{"single", 50, 1}));

TEST_F(RewardTest, SecondCompletionForOneRequestPaysNothing) {
  ads->FreeCash();
  store.SetString("R", "Single");
  dispatcher->GiveReward();
  // "R" is back to "Single" by now, so only the cleared mark stops a second 100.
  dispatcher->GiveReward();
  EXPECT_EQ(store.GetInt("TotalEarning"), 100);
}

TEST_F(RewardTest, ScreenRewardsReachTheLiveScreenOrSettleWithoutIt) {
  ads->FreeCash();
  store.SetString("R", "ComDoubleReward");
  dispatcher->GiveReward();  // no results screen: nothing to double, still settled
  EXPECT_EQ(store.GetInt("FreeCash"), 0);

  // A results screen of a completed mission that has come to its double-reward offer.
  store.SetString("GameOver", "LevelCompleted");
  GameObject* offer = rt.CreateObject("DoubleRewardPanel");
  offer->SetActive(false);
  auto* over = rt.CreateObject("GameOver")->AddComponent<GameOver>();
  over->DoubleRewardPanel = offer;
  auto* hub = rt.CreateObject("Hub")->AddComponent<RobotSelection>();
  // Waits at most two seconds of frames for the offer, because the screen takes a double reward
  // only while that is open.
  for (int i = 0; i < 120 && !offer->active_self(); ++i) rt.Frame(1.0 / 60);
  ASSERT_TRUE(offer->active_self());
  for (const char* kind : {"ComDoubleReward", "SkipMission", "UnlockCar"}) {
    ads->FreeCash();
    store.SetString("R", kind);
    dispatcher->GiveReward();
    EXPECT_EQ(store.GetInt("FreeCash"), 0) << kind;
  }
  EXPECT_FALSE(offer->active_self());  // the screen took the double reward
  EXPECT_EQ(hub->unlocks, 1);
}

TEST_F(RewardTest, OneDispatcherAndOneHubAcrossScenes) {
  GameObject* second = rt.CreateObject("AdsLoader2");
  second->AddComponent<AdsLoader>();
  second->AddComponent<OnRewardedComplete>();
  rt.Frame(1.0 / 60);
  EXPECT_EQ(AdsLoader::instance, ads);
  EXPECT_EQ(OnRewardedComplete::instance, dispatcher);
  // The later hub removes itself, so the first keeps both instances and persists across scenes.
  EXPECT_EQ(rt.Find("AdsLoader2"), nullptr);
  EXPECT_TRUE(ads->game_object().IsPersistent());
}

}  // namespace
}  // namespace md
