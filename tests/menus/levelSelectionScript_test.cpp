// The level-selection screen, driven through its shipped layout.

#include "menus/levelSelectionScript.h"

#include "core/LoadingManager.h"
#include "effects/BubbleFast.h"
#include "platform/ui/automation.h"
#include "platform/ui/toast.h"
#include "results/OnRewardedComplete.h"
#include "tests/menus/menu_fixture.h"

#include <gmock/gmock.h>

namespace md::testing {
namespace {

using ::testing::ElementsAre;

// Opens the level-selection scene in a headless runtime and compares what the player sees with
// what the store holds. Tests seed the store first, because the screen reads its progress as it
// opens, then call Open and work on the script it returns. The list helpers turn the script's
// parallel per-level arrays into 1-based level numbers, so that an expectation reads as a short
// list. Taps go by layout path through the real buttons, while direct calls on the script skip
// both the buttons and the scroll position. A test that opens the screen again takes the script
// pointer afresh.
class LevelSelection : public MenuSceneTest {
 protected:
  // Hides the base Open, so the call below must be qualified. A failed ASSERT in the base returns
  // from the base method only; the lookup of the script still runs after it.
  levelSelectionScript* Open() {
    MenuSceneTest::Open("Level Selection");
    return Screen<levelSelectionScript>();
  }
  static std::string LevelPath(int level) {
    return "Canvas/Level Row/Levels/Level " + std::to_string(level);
  }
  // The levels (1-based) for which `pick` holds.
  template <typename Pick>
  std::vector<int> Levels(const levelSelectionScript& s, Pick pick) {
    std::vector<int> out;
    for (int level = 1; level <= s.LevelCount(); ++level) {
      // `pick` gets a 0-based index, while the list holds level numbers: a match at index 6 adds
      // 7.
      if (pick(level - 1)) out.push_back(level);
    }
    return out;
  }
  std::vector<int> Unlocked(const levelSelectionScript& s) {
    return Levels(s, [&](int i) { return s.levels[i]->GetComponent<ui::Button>()->interactable; });
  }
  // Read from the lock objects, not derived from the buttons, so a tile whose lock and button
  // disagree shows up when both lists are checked.
  std::vector<int> Locked(const levelSelectionScript& s) {
    return Levels(s, [&](int i) { return s.locks[i]->active_self(); });
  }
  std::vector<int> Pulsing(const levelSelectionScript& s) {
    return Levels(s, [&](int i) { return s.levels[i]->GetComponent<BubbleFast>()->enabled(); });
  }
  std::vector<int> Hovered(const levelSelectionScript& s) {
    return Levels(s, [&](int i) { return s.hover_Levels[i]->active_self(); });
  }
  std::vector<int> Described(const levelSelectionScript& s) {
    return Levels(s, [&](int i) { return s.levelText[i]->active_self(); });
  }
  std::vector<int> MarkedNew(const levelSelectionScript& s) {
    return Levels(s, [&](int i) { return s.completedText[i]->text == "NEW"; });
  }
  // The whole tile of `level` lies inside the row's viewport.
  bool InView(int level) {
    const auto tile = ui::ScreenRect(*Obj(LevelPath(level)));
    const auto view = ui::ScreenRect(*Obj("Canvas/Level Row"));
    // Only the horizontal extent counts, with half a unit of slack at each edge for rounding in
    // the layout.
    return tile->x >= view->x - 0.5f && tile->x_max() <= view->x_max() + 0.5f;
  }
  // Every tile lies wholly inside the row's viewport or wholly outside it: none is cut.
  std::string CutTiles(const levelSelectionScript& s) {
    std::string cut;
    const auto view = ui::ScreenRect(*Obj("Canvas/Level Row"));
    for (int level = 1; level <= s.LevelCount(); ++level) {
      const auto tile = ui::ScreenRect(*Obj(LevelPath(level)));
      // Width of the overlap between tile and viewport, negative when they are apart. A tile from
      // 900 to 1200 in a view ending at 1000 has 100 inside and is reported as cut.
      const float inside = std::min(tile->x_max(), view->x_max()) - std::max(tile->x, view->x);
      if (inside > 1.0f && inside < tile->width - 1.0f) cut += " " + std::to_string(level);
    }
    return cut;
  }
  bool RecordShown(const levelSelectionScript& s) {
    const bool time = s.yourTimeObject->ActiveInHierarchy();
    const bool coins = s.earnedCoins->game_object().ActiveInHierarchy();
    const bool xp = s.earnedXp->game_object().ActiveInHierarchy();
    // Time, coins and XP must appear and vanish together. A mismatch fails the test here, so the
    // callers can rely on a single flag.
    EXPECT_EQ(time, coins);
    EXPECT_EQ(time, xp);
    return time;
  }
};

TEST_F(LevelSelection, FirstRunOpensLevelOneOnly) {
  // Starts with a stopped clock, so the check for 1.0 at the end shows that opening the screen
  // sets it running again.
  rt->time().time_scale = 0.0;
  levelSelectionScript* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->LevelCount(), 20);
  EXPECT_EQ(store.GetInt("UnLockLevel"), 1);  // "UnLockLevel" absent reads 1 and is stored
  EXPECT_EQ(store.GetInt("CurrentLevel"), 1);
  EXPECT_THAT(Unlocked(*s), ElementsAre(1));
  EXPECT_EQ(Locked(*s).size(), 19u);
  EXPECT_EQ(Locked(*s).front(), 2);
  EXPECT_THAT(MarkedNew(*s), ElementsAre(1));
  EXPECT_THAT(Pulsing(*s), ElementsAre(1));
  EXPECT_THAT(Hovered(*s), ElementsAre(1));
  EXPECT_THAT(Described(*s), ElementsAre(1));
  EXPECT_FLOAT_EQ(s->scroller->Value(), 0.0f);
  EXPECT_FALSE(RecordShown(*s));
  EXPECT_EQ(TextOf("Canvas/Info/Reward/Amount"), std::to_string(s->totalCoinsIndex[0]));
  EXPECT_DOUBLE_EQ(rt->time().time_scale, 1.0);
  EXPECT_EQ(device.sleep_timeout(), SleepTimeout::kNever);
}

// A stored unlock count and the scroller value, from 0 to 1, expected right after opening.
struct UnlockCase {
  int unlocked;
  float scroll;
};

// The cases sit on both sides of each page change. Twenty cards with 16 steps of travel leave four
// in view, so 0.25 is four cards along and shows levels 5 to 8. At 17 unlocked, 0.95 of 16 is
// 15.2, which settles on 15.
TEST_F(LevelSelection, UnlockedLevelsOpenTheNewestIsMarkedAndScrolledIntoView) {
  // 0.95 for 17 and more lands between two cards: the row settles on the whole card that keeps
  // the newest level in view (15 or 16 cards along, of 16).
  for (const UnlockCase& c : {UnlockCase{4, 0.0f}, UnlockCase{5, 0.25f}, UnlockCase{7, 0.25f},
                              UnlockCase{8, 0.25f}, UnlockCase{9, 0.5f}, UnlockCase{12, 0.5f},
                              UnlockCase{13, 0.75f}, UnlockCase{16, 0.75f}, UnlockCase{17, 15.0f / 16},
                              UnlockCase{20, 1.0f}}) {
    SCOPED_TRACE("UnLockLevel " + std::to_string(c.unlocked));
    store.SetInt("UnLockLevel", c.unlocked);
    // Lower than every count in the table, so the check after Open passes only if the screen has
    // replaced it.
    store.SetInt("CurrentLevel", 3);  // a level picked on an earlier visit
    levelSelectionScript* s = Open();
    EXPECT_EQ(store.GetInt("CurrentLevel"), c.unlocked);
    const auto open = Unlocked(*s);
    // Must stop the test on a mismatch: back() below needs a list that is not empty.
    ASSERT_EQ(static_cast<int>(open.size()), c.unlocked);
    EXPECT_EQ(open.back(), c.unlocked);
    EXPECT_EQ(static_cast<int>(Locked(*s).size()), 20 - c.unlocked);
    // With all twenty open there is no locked level, and front() on an empty list is undefined.
    if (c.unlocked < 20) {
      EXPECT_EQ(Locked(*s).front(), c.unlocked + 1);
    }
    EXPECT_THAT(MarkedNew(*s), ElementsAre(c.unlocked));
    EXPECT_THAT(Pulsing(*s), ElementsAre(c.unlocked));
    EXPECT_FLOAT_EQ(s->scroller->Value(), c.scroll);
    EXPECT_TRUE(InView(c.unlocked));
    EXPECT_EQ(CutTiles(*s), "");
    const auto tap = Tap(LevelPath(c.unlocked));
    EXPECT_TRUE(tap.ok) << tap.message;
  }
}

TEST_F(LevelSelection, DamagedUnlockCountStaysInsideTheLevels) {
  store.SetInt("UnLockLevel", 0);
  levelSelectionScript* s = Open();
  EXPECT_EQ(store.GetInt("UnLockLevel"), 1);
  EXPECT_THAT(Unlocked(*s), ElementsAre(1));

  // More than the twenty levels there are: the newest is then level 20, and it also becomes the
  // current one.
  store.SetInt("UnLockLevel", 31);
  store.SetInt("CurrentLevel", 5);
  s = Open();
  EXPECT_EQ(Unlocked(*s).size(), 20u);
  EXPECT_THAT(MarkedNew(*s), ElementsAre(20));
  EXPECT_EQ(store.GetInt("CurrentLevel"), 20);
}

TEST_F(LevelSelection, PickingAPassedLevelShowsItsRecordAndTheNewestHidesIt) {
  store.SetInt("UnLockLevel", 7);
  // The record keys count from 0, so the suffix 2 belongs to level 3, just as totalCoinsIndex[2]
  // does below.
  store.SetInt("YourLevelTime2", 42);
  store.SetInt("LevelEarnedCoins2", 1850);
  store.SetInt("EarnedXP2", 30);
  levelSelectionScript* s = Open();

  ASSERT_TRUE(Tap("Canvas/Page Bar/Left").ok);  // level 7 opens the second page
  ASSERT_TRUE(Tap(LevelPath(3)).ok);
  EXPECT_EQ(store.GetInt("CurrentLevel"), 3);
  EXPECT_TRUE(RecordShown(*s));
  EXPECT_EQ(s->yourTimeText->text, "YOURTIME   42 SEC");
  EXPECT_EQ(s->earnedCoins->text, "1850");
  EXPECT_EQ(s->earnedXp->text, "30");
  EXPECT_THAT(Hovered(*s), ElementsAre(3));
  EXPECT_THAT(Pulsing(*s), ElementsAre(3));
  EXPECT_THAT(Described(*s), ElementsAre(3));
  EXPECT_EQ(TextOf("Canvas/Info/Reward/Amount"), std::to_string(s->totalCoinsIndex[2]));

  // Called directly because the row now shows the first page, where the tile of level 7 is out of
  // view.
  s->LevelButtonClicked(7);
  EXPECT_FALSE(RecordShown(*s));
  EXPECT_THAT(Described(*s), ElementsAre(7));

  // Picks the passed level once more, to show that hiding the record is not permanent.
  s->LevelButtonClicked(3);
  EXPECT_TRUE(RecordShown(*s));
}

TEST_F(LevelSelection, LockedLevelCannotBePickedAndSaysWhatOpensIt) {
  store.SetInt("UnLockLevel", 7);
  levelSelectionScript* s = Open();
  EXPECT_TRUE(InView(8));
  // The card takes no tap; its lock does (a finger at the card's centre lands on it), and the
  // player reads why.
  EXPECT_FALSE(Tap(LevelPath(8)).ok);
  const Vec2 centre = ui::ScreenRect(*Obj(LevelPath(8)))->Center();
  ui::PointerDown(*rt, centre);
  ui::PointerUp(*rt, centre);
  EXPECT_EQ(ui::Toast::Current(), "Level 8 is locked. Finish level 7 first.");
  // Level 12 is off the visible page, hence the direct call. The message names the newest open
  // level, 7, and not the level just before the locked one.
  s->LockedLevelClicked(12);
  EXPECT_EQ(ui::Toast::Current(), "Level 12 is locked. Finish level 7 first.");
  const int current = store.GetInt("CurrentLevel");
  s->LevelButtonClicked(8);  // a call that bypasses the button
  // One past the last level, so the range has to be checked before any per-level array is indexed.
  s->LevelButtonClicked(21);
  EXPECT_EQ(store.GetInt("CurrentLevel"), current);
  EXPECT_THAT(Pulsing(*s), ElementsAre(7));
}

TEST_F(LevelSelection, PageButtonsMoveTheRowByOneViewport) {
  levelSelectionScript* s = Open();
  // Level 2: the newest level pulses, which moves its edges a little.
  auto x_of_level_two = [&] { return ui::ScreenRect(*s->levels[1])->x; };
  const float start = x_of_level_two();
  const float viewport = ui::ScreenRect(*Obj("Canvas/Level Row"))->width;

  ASSERT_TRUE(Tap("Canvas/Page Bar/Right").ok);
  // Paging right moves the content left, so the tile's x falls by the viewport's width.
  EXPECT_NEAR(x_of_level_two(), start - viewport, 0.5f) << start << " " << viewport;
  ASSERT_TRUE(Tap("Canvas/Page Bar/Left").ok);
  EXPECT_NEAR(x_of_level_two(), start, 0.5f);
  ASSERT_TRUE(Tap("Canvas/Page Bar/Left").ok);  // the row keeps to its ends
  EXPECT_NEAR(x_of_level_two(), start, 0.5f);
  // Far more presses than the row has pages; the value must stop at exactly 1.
  for (int i = 0; i < 10; ++i) s->RightFun();
  EXPECT_FLOAT_EQ(s->scroller->Value(), 1.0f);
  EXPECT_TRUE(InView(20));
  EXPECT_EQ(CutTiles(*s), "");
}

TEST_F(LevelSelection, ARowLetGoBetweenTwoCardsSettlesOnTheNearerOne) {
  levelSelectionScript* s = Open();
  const auto view = ui::ScreenRect(*Obj("Canvas/Level Row"));
  const ui::Rect one = *ui::ScreenRect(*s->levels[0]), two = *ui::ScreenRect(*s->levels[1]);
  // Distance between the left edges of neighbouring cards, so it includes the gap and not just the
  // card's width.
  const float stride = two.x - one.x;
  // A finger drags the row 1.3 cards to the left and lets go.
  const Vec2 from{view->Center().x, view->Center().y};
  ui::PointerDown(*rt, from);
  // Each position is computed from the starting point, so no rounding builds up, and the tenth
  // move ends exactly where the finger is lifted.
  for (int i = 1; i <= 10; ++i) ui::PointerMove(*rt, from - Vec2(1.3f * stride * static_cast<float>(i) / 10, 0.0f));
  RunFrames(*rt, 5);
  EXPECT_NE(CutTiles(*s), "");  // held where the finger is
  ui::PointerUp(*rt, from - Vec2(1.3f * stride, 0.0f));
  RunFrames(*rt, 90);
  EXPECT_EQ(CutTiles(*s), "");
  // 1.3 cards is 0.3 from the first stop and 0.7 from the second, so the row comes to rest one
  // stride along.
  EXPECT_NEAR(ui::ScreenRect(*s->levels[0])->x, one.x - stride, 0.5f);
}

TEST_F(LevelSelection, BackAfterPickingThenEnteringAgainSelectsTheNewestLevel) {
  store.SetInt("UnLockLevel", 6);
  // With six levels open the row starts at levels 5 to 8, so level 3 is picked by a direct call
  // instead of a tap.
  Open()->LevelButtonClicked(3);
  ASSERT_EQ(store.GetInt("CurrentLevel"), 3);
  ASSERT_TRUE(Tap("Canvas/Top Bar/Back").ok);
  EXPECT_TRUE(Shown("Loading"));
  EXPECT_EQ(LoadingManager::instance->operation->scene(), "Vehicle Selection");
  // Gives the loading screen time to reach the point where its button takes a tap; the scene
  // changes only after that tap.
  RunFrames(*rt, 120);
  ASSERT_TRUE(Tap("Loading/LoadButton").ok);
  RunFrames(*rt, 2);
  ASSERT_EQ(rt->ActiveSceneName(), "Vehicle Selection");

  levelSelectionScript* s = Open();
  EXPECT_EQ(store.GetInt("CurrentLevel"), 6);
  EXPECT_THAT(Pulsing(*s), ElementsAre(6));
}

TEST_F(LevelSelection, PlayStoresTheLevelAndLoadsTheMissionBehindTheLoadingScreen) {
  store.SetInt("UnLockLevel", 9);
  Open();
  ASSERT_TRUE(Tap(LevelPath(9)).ok);
  ASSERT_TRUE(Tap("Canvas/Play").ok);
  EXPECT_EQ(store.GetInt("CurrentLevel"), 9);
  EXPECT_TRUE(Shown("Loading"));
  ASSERT_NE(LoadingManager::instance, nullptr);
  // The fixture serves an empty scene under this name when the layouts have none, so the test
  // checks the handover and not the mission itself.
  EXPECT_EQ(LoadingManager::instance->operation->scene(), "Game Play");
  RunFrames(*rt, 120);
  ASSERT_TRUE(Tap("Loading/LoadButton").ok);
  RunFrames(*rt, 2);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Play");
  EXPECT_EQ(store.GetInt("CurrentLevel"), 9);
}

TEST_F(LevelSelection, FreeCoinVideoNeedsTheNetworkAndPaysAHundred) {
  store.SetInt("TotalEarning", 500);
  Open();
  device.SetInternetReachable(false);
  ASSERT_TRUE(Tap("Canvas/Top Bar/Free Coins").ok);
  EXPECT_EQ(ui::Toast::Current(), "No Internet Connection");
  // The refused request must leave no trace in the store, not just show the toast.
  EXPECT_FALSE(store.HasKey("FreeCash"));

  device.SetInternetReachable(true);
  ASSERT_TRUE(Tap("Canvas/Top Bar/Free Coins").ok);
  EXPECT_EQ(store.GetString("R"), "Single");
  // Stands in for a video watched to its end. The frame after it lets the balance label catch up
  // with the stored 500 + 100.
  OnRewardedComplete::instance->GiveReward();
  RunFrames(*rt, 1);
  EXPECT_EQ(store.GetInt("TotalEarning"), 600);
  EXPECT_EQ(TextOf("Canvas/Top Bar/Balance/Amount"), "600");
}

TEST_F(LevelSelection, PrivacyPanelRecordsTheConsentAndLinksThePolicy) {
  Open();
  ASSERT_TRUE(Tap("Canvas/Privacy").ok);
  ASSERT_TRUE(Tap("Canvas/Privacy Panel/Panel/Read Policy").ok);
  // The address comes from the fixture's configuration, and the list must hold exactly one entry:
  // opening the panel alone opens no page.
  EXPECT_THAT(device.opened_urls(), ElementsAre("https://example.com/privacy.html"));
  ASSERT_TRUE(Tap("Canvas/Privacy Panel/Panel/Accept").ok);
  EXPECT_EQ(store.GetInt("Privacy"), 1);
  EXPECT_FALSE(Shown("Canvas/Privacy Panel"));
}

}  // namespace
}  // namespace md::testing
