// The star display of a level button: a record v reveals v + 1 stars, one every `delay` seconds.

#include "menus/levelstars.h"

#include "platform/prefs.h"
#include "tests/platform/runtime_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace md::testing {
namespace {

class LevelStars : public ::testing::Test {
 protected:
  // A display reading record 4, with its three stars, started in the runtime.
  levelstars* Display(Runtime& rt) {
    Prefs::Bind(rt, &store);
    GameObject* root = rt.CreateObject("Stars");
    auto* display = root->AddComponent<levelstars>();
    for (int k = 0; k < 3; ++k) {
      GameObject* star = rt.CreateObject("Star " + std::to_string(k + 1));
      star->SetParent(root);
      display->starFX.push_back(star);
    }
    display->delay = 0.25f;
    display->lev = 4;
    rt.Frame(kStep);
    return display;
  }
  static int Shown(const levelstars& d) {
    int n = 0;
    for (GameObject* star : d.starFX) n += star->active_self() ? 1 : 0;
    return n;
  }

  MemoryPrefStore store;
};

TEST_F(LevelStars, RecordIsTheIndexOfTheLastStar) {
  struct Case {
    std::optional<int> record;  // nullopt: no record stored
    int stars;
  };
  for (const Case& c : {Case{std::nullopt, 1}, Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{2, 3},
                        Case{7, 3}}) {
    SCOPED_TRACE(c.record ? std::to_string(*c.record) : "absent");
    store.DeleteKey("LevelStar4");
    if (c.record) store.SetInt("LevelStar4", *c.record);
    Runtime rt;
    levelstars* display = Display(rt);
    EXPECT_EQ(Shown(*display), 0);  // hidden when the button starts
    RunSeconds(rt, 2.0);
    EXPECT_EQ(Shown(*display), c.stars);
    EXPECT_TRUE(display->isEnd);
  }
}

TEST_F(LevelStars, OneStarEveryDelay) {
  store.SetInt("LevelStar4", 2);
  Runtime rt;
  levelstars* display = Display(rt);
  RunSeconds(rt, 0.2);
  EXPECT_EQ(Shown(*display), 0);
  RunSeconds(rt, 0.1);
  EXPECT_EQ(Shown(*display), 1);
  RunSeconds(rt, 0.25);
  EXPECT_EQ(Shown(*display), 2);
  RunSeconds(rt, 0.25);
  EXPECT_EQ(Shown(*display), 3);
}

}  // namespace
}  // namespace md::testing
