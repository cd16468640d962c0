// The shipped mission screen once the player drives: in every control mode and for either hand,
// no two of the buttons a thumb can reach lie on top of each other.

#include "tests/mission/game_scene_fixture.h"

#include "mission/setup/levelscript.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui.h"

#include <string>
#include <vector>

namespace md::testing {
namespace {

struct Layout {
  int controls;  // the settings' value: 0 tilt, 1 wheel, 2 buttons
  int hand;      // 0 right, 1 left
};

class HudLayout : public GameSceneTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(HudLayout, NoTwoShownButtonsOverlap) {
  store.SetInt("CurrentLevel", 1);
  store.SetInt("Controls", GetParam().controls);
  store.SetInt("ControlLeftRight", GetParam().hand);
  Load("Game Play");
  ASSERT_TRUE(RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  Seconds(0.5);  // the opening's SKIP is still up for its last half second
  struct Shown {
    std::string path;
    ui::Rect rect;
  };
  std::vector<Shown> buttons;
  for (const ui::DrawItem& item : ui::BuildDrawList(*rt)) {
    if (item.object->GetComponent<ui::Button>() && item.color.a > 0.0f)
      buttons.push_back({item.object->Path(), item.rect});
  }
  ASSERT_GT(buttons.size(), 6u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const ui::Rect both = buttons[i].rect.Intersect(buttons[j].rect);
      EXPECT_TRUE(both.width <= 0 || both.height <= 0) << buttons[i].path << " overlaps " << buttons[j].path;
    }
  }
}

std::string LayoutName(const ::testing::TestParamInfo<Layout>& info) {
  static const char* const kModes[] = {"Tilt", "Wheel", "Buttons"};
  return std::string(kModes[info.param.controls]) + (info.param.hand ? "Left" : "Right");
}

INSTANTIATE_TEST_SUITE_P(ModesAndHands, HudLayout,
                         ::testing::Values(Layout{0, 0}, Layout{1, 0}, Layout{2, 0}, Layout{0, 1}, Layout{1, 1},
                                           Layout{2, 1}),
                         LayoutName);

}  // namespace
}  // namespace md::testing
