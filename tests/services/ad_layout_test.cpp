// The ads as they sit on the shipped screens: the mission's banner beside the HUD, the
// full-screen ad over everything.

#include "tests/mission/game_scene_fixture.h"

#include "platform/ads/ad_network.h"
#include "platform/ui/ui.h"
#include "services/AdsLoader.h"

namespace md::testing {
namespace {

class AdLayout : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    device.SetPlatform(PlatformKind::kAndroid);  // ads run on phones only
    store.SetInt("CurrentLevel", 1);
  }
};

bool Under(const GameObject& o, const std::string& root) { return o.Path().rfind(root + "/", 0) == 0; }

TEST_F(AdLayout, MissionBannerLeavesTheHudClear) {
  Load("Game Play");
  Seconds(3.0);  // the HUD asks for the banner 2 s in; the network loads it
  GameObject* banner = Find("AdBanner0/Banner");
  ASSERT_NE(banner, nullptr);
  ASSERT_TRUE(ui::IsVisible(*banner));
  const ui::Rect b = *ui::ScreenRect(*banner);
  int hud_items = 0;
  for (const ui::DrawItem& item : ui::BuildDrawList(*rt)) {
    if (!Under(*item.object, "Canvas/HUD")) continue;
    ++hud_items;
    const ui::Rect both = item.rect.Intersect(b);
    EXPECT_TRUE(both.width <= 0 || both.height <= 0) << item.object->Path() << " is under the banner";
  }
  EXPECT_GT(hud_items, 5);
}

TEST_F(AdLayout, FullScreenAdCoversTheWholeScreenAboveEverything) {
  Load("Game Play");
  Seconds(1.0);
  ASSERT_NE(AdsLoader::instance, nullptr);
  AdsLoader::instance->PauseMenuAds();
  ASSERT_TRUE(ads::AdPlatform::Showing());
  const std::vector<ui::DrawItem> items = ui::BuildDrawList(*rt);
  size_t first = items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    if (Under(*items[i].object, "AdOverlay")) {
      first = i;
      break;
    }
  }
  ASSERT_LT(first, items.size());
  EXPECT_EQ(items[first].object->Path(), "AdOverlay/Backdrop");
  EXPECT_EQ(items[first].rect, (ui::Rect{0.0f, 0.0f, 1280.0f, 720.0f}));
  EXPECT_FLOAT_EQ(items[first].color.a, 1.0f) << "nothing of the game shows through";
  for (size_t i = first; i < items.size(); ++i) {
    EXPECT_TRUE(Under(*items[i].object, "AdOverlay")) << items[i].object->Path() << " is drawn over the ad";
  }
}

}  // namespace
}  // namespace md::testing
