// Per-level records: a completed mission's results screen stores the level's best time left,
// coins, experience and star, which the level-selection screen and its star displays then show.

#include "results/LevelRecords.h"

#include "menus/levelSelectionScript.h"
#include "menus/levelstars.h"
#include "platform/prefs.h"
#include "platform/ui/graphic.h"
#include "results/GameOver.h"
#include "tests/mission/game_scene_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

class LevelRecordsTest : public testing::GameSceneTest {
 protected:
  // The results screen of a mission as the HUD leaves it.
  void Finish(const char* outcome, int level, int time_left, int earning, int stars) {
    store.SetString("GameOver", outcome);
    store.SetInt("CurrentLevel", level);
    store.SetInt("UnLockLevel", std::max(level, store.GetInt("UnLockLevel", 1)));
    store.SetInt("Time", time_left);
    store.SetInt("Earning", earning);
    store.SetInt("Stars", stars);
    Load("Game Over");
    Frames(2);
  }
  int Record(const char* prefix, int index) { return store.GetInt(prefix + std::to_string(index), -99); }
};

TEST_F(LevelRecordsTest, ACompletedMissionIsRecordedAndOnlyABetterOneReplacesIt) {
  Finish("LevelCompleted", 2, 40, 1200, 2);
  EXPECT_EQ(Record("YourLevelTime", 1), 40);
  EXPECT_EQ(Record("LevelEarnedCoins", 1), 1200 + 40 * GameOver::kCoinsPerSecondLeft);
  EXPECT_EQ(Record("EarnedXP", 1), 240);
  EXPECT_EQ(Record("LevelStar", 1), 1);  // the index of the last star

  // Worse in every way: nothing changes. A failed mission records nothing either.
  Finish("LevelCompleted", 2, 10, 600, 1);
  Finish("Crash", 2, 5, 600, 1);
  EXPECT_EQ(Record("YourLevelTime", 1), 40);
  EXPECT_EQ(Record("LevelStar", 1), 1);

  // Better in time and stars, fewer coins: each record keeps its own best.
  Finish("LevelCompleted", 2, 55, 900, 3);
  EXPECT_EQ(Record("YourLevelTime", 1), 55);
  EXPECT_EQ(Record("LevelEarnedCoins", 1), 1200 + 40 * GameOver::kCoinsPerSecondLeft);
  EXPECT_EQ(Record("EarnedXP", 1), 355);
  EXPECT_EQ(Record("LevelStar", 1), 2);
  // Other levels are untouched.
  EXPECT_EQ(Record("YourLevelTime", 0), -99);
}

TEST_F(LevelRecordsTest, TheLevelSelectionShowsTheRecordAndTheStars) {
  Finish("LevelCompleted", 1, 52, 1500, 3);
  store.SetInt("UnLockLevel", 2);
  Load("Level Selection");
  Frames(1);
  levelSelectionScript* s = rt->FindObjectOfType<levelSelectionScript>();
  ASSERT_NE(s, nullptr);
  s->LevelButtonClicked(1);
  EXPECT_EQ(s->yourTimeText->text, "YOURTIME   52 SEC");
  EXPECT_EQ(s->earnedCoins->text, std::to_string(1500 + 52 * GameOver::kCoinsPerSecondLeft));
  Seconds(3.0);
  int shown = -1;
  for (levelstars* stars : rt->FindObjectsOfType<levelstars>()) {
    if (stars->lev != 0) continue;
    shown = 0;
    for (GameObject* star : stars->starFX) shown += star && star->active_self() ? 1 : 0;
  }
  EXPECT_EQ(shown, 3);
}

TEST_F(LevelRecordsTest, ARecordOutsideTheLevelsOrStarsStoresNothing) {
  store.SetInt("LevelStar0", -1);  // the main menu's "no record"
  for (const MissionRecord& m : {MissionRecord{0, 50, 100, 3}, MissionRecord{21, 50, 100, 3},
                                 MissionRecord{1, 50, 100, 0}, MissionRecord{1, 50, 100, 4}}) {
    RecordCompletedMission(m, 20);
  }
  EXPECT_EQ(store.GetInt("LevelStar0", -99), -1);
  EXPECT_FALSE(store.HasKey("YourLevelTime0"));
  EXPECT_FALSE(store.HasKey("YourLevelTime20"));
  // A first record replaces "no record", even with one star.
  RecordCompletedMission({1, 3, 100, 1}, 20);
  EXPECT_EQ(store.GetInt("LevelStar0", -99), 0);
}

}  // namespace
}  // namespace md
