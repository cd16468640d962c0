// The layout data of the two selection screens: tables that agree with each other and buttons a
// thumb can hit.

#include "menus/RobotSelection.h"
#include "menus/levelSelectionScript.h"
#include "effects/specbaranimator.h"
#include "menus/levelstars.h"
#include "tests/menus/menu_fixture.h"

namespace md::testing {
namespace {

// Loads the vehicle and level selection scenes through the shared fixture and checks their layout
// data rather than their behaviour. Two tests read the parallel tables from the live scripts,
// where one index must mean the same vehicle or level in each table. The last test measures the
// screen rectangle of the buttons in both scenes.
class MenuLayouts : public MenuSceneTest {};

TEST_F(MenuLayouts, VehicleTablesAgreeAndPricesClimb) {
  Open("Vehicle Selection");
  const RobotSelection* s = RobotSelection::instance;
  ASSERT_NE(s, nullptr);
  ASSERT_GE(s->VehicleCount(), 10);
  EXPECT_EQ(s->playerDetails.size(), s->playerList.size());
  EXPECT_EQ(s->playerPrice.size(), s->playerList.size());
  EXPECT_EQ(s->playerPrice[0], 0);  // the first vehicle is everyone's
  int previous = 0;
  for (int i = 1; i < s->VehicleCount(); ++i) {
    // Skipped without touching `previous`, so the next priced vehicle is compared with the last
    // priced one before the gap.
    if (RobotSelection::IsVideoOnly(i)) continue;
    EXPECT_GT(s->playerPrice[i], previous) << "vehicle " << i + 1;
    previous = s->playerPrice[i];
  }
  // Stat bars draw only their fill amount.
  const auto bars = rt->FindObjectsOfType<specbaranimator>(true);
  EXPECT_EQ(bars.size(), 3 * s->playerDetails.size());
  for (const specbaranimator* bar : bars) {
    const auto* image = bar->game_object().GetComponent<ui::Image>();
    ASSERT_NE(image, nullptr) << bar->game_object().Path();
    EXPECT_EQ(image->type, ui::ImageType::Filled) << bar->game_object().Path();
    EXPECT_GT(bar->fillAmount, 0.0f);
    EXPECT_LE(bar->fillAmount, 1.0f);
  }
}

TEST_F(MenuLayouts, EveryLevelHasItsButtonLockHighlightTextStarsAndCoinFigure) {
  Open("Level Selection");
  const auto* s = Screen<levelSelectionScript>();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->LevelCount(), 20);
  for (size_t n : {s->levelText.size(), s->locks.size(), s->hover_Levels.size(),
                   s->completedText.size(), s->totalCoinsIndex.size()}) {
    EXPECT_EQ(n, 20u);
  }
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const GameObject* button = s->levels[level - 1];
    const auto* b = button->GetComponent<ui::Button>();
    ASSERT_NE(b, nullptr);
    // The level binding comes first; the selection sound follows it.
    ASSERT_GE(b->onClick.size(), 1u);
    EXPECT_EQ(b->onClick[0].op, "LevelButtonClicked");
    // The button passes the level counted from 1, while the star display below counts from 0: the
    // tile of level 5 carries 5 here and 4 in `lev`.
    EXPECT_EQ(std::get<int32_t>(b->onClick[0].arg), level);
    const auto* stars = button->GetComponentInChildren<levelstars>(true);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->lev, level - 1);
    EXPECT_EQ(stars->starFX.size(), 3u);
    // Rewards must rise strictly from level to level; level 1 has no predecessor and only has to
    // be above 0.
    EXPECT_GT(s->totalCoinsIndex[level - 1], level > 1 ? s->totalCoinsIndex[level - 2] : 0);
  }
}

TEST_F(MenuLayouts, EveryButtonIsThumbSizedAndOnScreen) {
  for (const char* scene : {"Vehicle Selection", "Level Selection"}) {
    Open(scene);
    for (ui::Button* b : ui::AllButtons(*rt)) {
      const GameObject& o = b->game_object();
      const auto r = ui::ScreenRect(o);
      ASSERT_TRUE(r.has_value()) << o.Path();
      EXPECT_GE(r->height, 96.0f) << scene << ": " << o.Path();
      EXPECT_GE(r->width, 200.0f) << scene << ": " << o.Path();
      bool scrolls = false;  // the level tiles (and their locks) scroll
      // Walks up the parents until one is named "Levels", so a lock nested inside a tile counts as
      // scrolling too.
      for (const GameObject* p = o.parent(); p && !scrolls; p = p->parent()) scrolls = p->name() == "Levels";
      // Scrolled tiles may rightly lie beyond the screen's edge, so only their size is checked.
      if (scrolls) continue;
      // Fixed buttons keep 32 units clear of all four screen edges, with half a unit of slack for
      // rounding.
      EXPECT_GE(r->x, 32.0f - 0.5f) << scene << ": " << o.Path();
      EXPECT_GE(r->y, 32.0f - 0.5f) << scene << ": " << o.Path();
      EXPECT_LE(r->x_max(), ui::Screen::Width() - 32.0f + 0.5f) << scene << ": " << o.Path();
      EXPECT_LE(r->y_max(), ui::Screen::Height() - 32.0f + 0.5f) << scene << ": " << o.Path();
    }
  }
}

}  // namespace
}  // namespace md::testing
