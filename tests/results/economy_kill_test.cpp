// Every economy operation played against the real preference file, stopped dead at each of its
// writes in turn (the store's write hook stops it the way a killed process stops). The file as
// the next start reads it must hold the whole operation or none of it: no coins lost that the
// screen had counted as earned, no video spent for nothing, no vehicle for free.

#include "core/keys.h"
#include "menus/RobotSelection.h"
#include "platform/ads/ad_network.h"
#include "platform/sqlite/sqlite_prefs.h"
#include "platform/ui/graphic.h"
#include "results/GameOver.h"
#include "results/OnRewardedComplete.h"
#include "services/AdsLoader.h"
#include "tests/mission/game_scene_fixture.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace md {
namespace {

using Seed = std::map<std::string, PrefValue>;

// What a restarted game would read.
struct Saved {
  const std::map<std::string, PrefValue, std::less<>>* values;
  int Int(const std::string& key) const {
    auto it = values->find(key);
    return it == values->end() ? 0 : std::get<int32_t>(it->second);
  }
};

class KillAtEveryWrite : public testing::GameSceneTest {
 protected:
  // Plays `op` once per write it makes, stopping the store at that write; `check` judges the
  // file after each stop (and once after an unstopped run, `stopped` false). `op` gets the step
  // the store was stopped at, so it can note what the screen showed at that moment.
  void Sweep(const Seed& seed, const std::function<void()>& op,
             const std::function<void(const Saved&, bool stopped)>& check) {
    Load("Menu");  // the start-up scene's own writes are not part of the operation
    for (int stop_at = 0;; ++stop_at) {
      SCOPED_TRACE("stopped at write " + std::to_string(stop_at));
      testing::TempDir dir;
      auto db = SqlitePrefStore::Open(dir.path());
      ASSERT_TRUE(db->Persistent());
      for (const auto& [name, value] : seed) {
        const std::string& key = name;  // clang 14 lambdas cannot capture a structured binding
        std::visit(
            [&](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, int32_t>) db->SetInt(key, v);
              else if constexpr (std::is_same_v<T, float>) db->SetFloat(key, v);
              else db->SetString(key, v);
            },
            value);
      }
      Prefs::Bind(*rt, db.get());
      int steps = 0;
      std::string stopped_step;
      stopped_ = false;
      db->SetWriteHook([&](std::string_view step) {
        if (steps++ < stop_at) return true;
        stopped_step = std::string(step);
        stopped_ = true;
        on_stop_();
        return false;
      });
      op();
      const bool stopped = db->Stopped();
      auto again = SqlitePrefStore::Open(dir.path());
      SCOPED_TRACE("at " + stopped_step);
      check(Saved{&again->Entries()}, stopped);
      Prefs::Bind(*rt, &store);
      again.reset();
      db.reset();
      if (!stopped) break;
      ASSERT_LT(stop_at, 50) << "the operation never ends writing";
    }
  }

  Seed Record(const char* outcome, int earning, int time, int balance) {
    return {{"GameOver", std::string(outcome)}, {"Earning", earning}, {"Time", time},
            {"TotalEarning", balance},          {"CurrentLevel", 3},   {"UnLockLevel", 3},
            {"Stars", 3}};
  }
  int ShownBalance() {
    return GameOver::instance ? std::stoi(GameOver::instance->totalEarningText->text) : 0;
  }

  std::function<void()> on_stop_ = [] {};
  bool stopped_ = false;
};

TEST_F(KillAtEveryWrite, ResultsScreenKeepsTheEarningsWithTheUnlock) {
  // Completed: 1500 + 5 x 40 = 1700 on a balance of 1000. The player declines the double after
  // waiting at the offer; the game may die anywhere from the screen's start to its last count.
  int shown_at_stop = 0;
  on_stop_ = [&] { shown_at_stop = ShownBalance(); };
  Sweep(
      Record("LevelCompleted", 1500, 40, 1000),
      [&] {
        Load("Game Over");
        Frames(1);  // the screen registers itself when it starts
        ASSERT_TRUE(RunUntil([&] { return GameOver::instance->DoubleRewardPanel->active_self(); }));
        GameOver::instance->NoThanksDoubleReward();
        ASSERT_TRUE(RunUntil([&] { return GameOver::instance->totalearningsetbool; }));
        if (!stopped_) shown_at_stop = ShownBalance();
      },
      [&](const Saved& saved, bool) {
        const bool earned = saved.Int("TotalEarning") == 2700;
        EXPECT_TRUE(earned || saved.Int("TotalEarning") == 1000) << saved.Int("TotalEarning");
        EXPECT_EQ(saved.Int("UnLockLevel"), earned ? 4 : 3);  // the unlock goes with the coins
        EXPECT_GE(saved.Int("TotalEarning"), shown_at_stop);
      });
}

TEST_F(KillAtEveryWrite, ClosingAtTheDoubleOfferKeepsTheMissionsCoins) {
  testing::TempDir dir;
  {
    auto db = SqlitePrefStore::Open(dir.path());
    for (const auto& [key, value] : Record("Crash", 600, 5, 1000)) {
      if (const auto* i = std::get_if<int32_t>(&value)) db->SetInt(key, *i);
      else db->SetString(key, std::get<std::string>(value));
    }
    db->SetString("GameOver", "LevelCompleted");
    Prefs::Bind(*rt, db.get());
    Load("Game Over");
    Frames(1);  // the screen registers itself when it starts
    ASSERT_TRUE(RunUntil([&] { return GameOver::instance->DoubleRewardPanel->active_self(); }));
    EXPECT_EQ(ShownBalance(), 1000);  // the count has not shown the new balance yet
    Prefs::Bind(*rt, &store);
  }  // the window is closed here, at the offer
  auto again = SqlitePrefStore::Open(dir.path());
  EXPECT_EQ(again->GetInt("TotalEarning"), 1625);
  EXPECT_EQ(again->GetInt("UnLockLevel"), 4);
}

TEST_F(KillAtEveryWrite, DoubleRewardVideoIsSpentOnlyWithItsShare) {
  Sweep(
      Record("LevelCompleted", 1500, 40, 1000),
      [&] {
        Load("Game Over");
        Frames(1);  // the screen registers itself when it starts
        ASSERT_TRUE(RunUntil([&] { return GameOver::instance->DoubleRewardPanel->active_self(); }));
        GameOver::instance->DoubleRewardFunction();
        OnRewardedComplete::instance->GiveReward();
        ads::AdPlatform::CloseShowingAd();  // the game holds until the video is closed
        ASSERT_TRUE(RunUntil([&] { return GameOver::instance->totalearningsetbool; }));
      },
      [&](const Saved& saved, bool) {
        const int balance = saved.Int("TotalEarning");
        if (!saved.values->contains("FreeCash")) {
          EXPECT_TRUE(balance == 1000 || balance == 2700) << balance;  // no video asked yet
        } else if (saved.Int("FreeCash") == 1) {
          EXPECT_EQ(balance, 2700);  // the video is still pending: the single reward only
        } else {
          EXPECT_EQ(balance, 4400);  // spent: never without its share
        }
      });
}

struct RewardCase {
  const char* kind;
  int coins;            // added to a balance of 500
  const char* vehicle;  // key the reward sets, or null
};

TEST_F(KillAtEveryWrite, RewardPayoutSettlesTheVideoWithItsGrant) {
  for (const RewardCase& c : {RewardCase{"Single", 100, nullptr}, RewardCase{"Single1000", 1000, nullptr},
                              RewardCase{"DailyDouble", 70, nullptr},
                              RewardCase{"UnlockCar", 0, "Vehicle4"}}) {
    SCOPED_TRACE(c.kind);
    Sweep(
        {{"TotalEarning", 500}, {"FreeCash", 1}, {"R", std::string(c.kind)}, {"dailyRewardD", 70},
         {"activecheck", 3}},
        [&] {
          Load("Vehicle Selection");
          Frames(1);
          OnRewardedComplete::instance->GiveReward();
        },
        [&](const Saved& saved, bool) {
          const bool paid = saved.Int("FreeCash") == 0;
          EXPECT_EQ(saved.Int("TotalEarning"), 500 + (paid ? c.coins : 0));
          if (c.vehicle) {
            EXPECT_EQ(saved.Int(c.vehicle), paid ? 1 : 0);
          }
          const auto r = saved.values->find("R");
          ASSERT_NE(r, saved.values->end());
          EXPECT_EQ(std::get<std::string>(r->second), paid ? "Single" : c.kind);
        });
  }
}

TEST_F(KillAtEveryWrite, PurchaseTakesThePriceWithTheVehicle) {
  int price = 0;
  Sweep(
      {{"TotalEarning", 100000}, {"activecheck", 2}},
      [&] {
        Load("Vehicle Selection");
        Frames(1);
        price = RobotSelection::instance->playerPrice[2];
        RobotSelection::instance->Buy_Player();
      },
      [&](const Saved& saved, bool) {
        const bool owned = saved.Int("Vehicle3") == 1;
        EXPECT_EQ(saved.Int("TotalEarning"), owned ? 100000 - price : 100000);
      });
}

}  // namespace
}  // namespace md
