// The publisher's softer ad rules: off by default (every placement asks as its sequence says),
// on from the configuration or the remote settings (the remote value wins).

#include "tests/services/ads_fixture.h"

#include "platform/ui/ui.h"

namespace md::testing {
namespace {

using ads::AdPlatform;

const std::vector<std::string> kPlacements = {"MainMenu_Ads",     "PauseMenuAds",       "Pause_HomeAds",
                                              "Pause_RestartAds", "GameOver_HomeAds",   "GameOver_NextAds",
                                              "GameOver_RestartAds"};

class SoftenAds : public AdsFixture {
 protected:
  // Whether the placement put a full-screen ad up (closed again at once).
  bool Shows(const std::string& placement) {
    Log::ClearJournal();
    CallOperation(*ads, placement);
    const bool shown = AdPlatform::Showing().has_value();
    if (shown) AdPlatform::CloseShowingAd();
    Frames(2);  // the next ad loads
    return shown;
  }
  std::vector<std::string> Showing() {
    std::vector<std::string> out;
    for (const auto& p : kPlacements) {
      if (Shows(p)) out.push_back(p);
    }
    return out;
  }
};

TEST_F(SoftenAds, OffEveryPlacementShowsItsAdAsBefore) {
  StartHub(1.0);
  EXPECT_EQ(Showing(), kPlacements);  // a first mission, back to back: nothing held back
  prefs.SetString("GameOver", "LevelCompleted");
  EXPECT_EQ(Showing(), kPlacements);
  EXPECT_EQ(ads->MainMenu_Ads_Counter, 2);
}

TEST_F(SoftenAds, OnTheFirstMissionPausingAndRestartGoWithoutAndAdsKeepTheirInterval) {
  config.Override("ads.soften", "true");
  StartHub(1.0);
  EXPECT_TRUE(Showing().empty());  // before the first mission has ended
  EXPECT_EQ(ads->MainMenu_Ads_Counter, 0);  // a held-back placement keeps its counter

  prefs.SetString("GameOver", "Crash");  // the first mission is over
  EXPECT_FALSE(Shows("PauseMenuAds"));
  EXPECT_FALSE(Shows("Pause_RestartAds"));
  EXPECT_FALSE(Shows("GameOver_RestartAds"));
  EXPECT_TRUE(Shows("GameOver_NextAds"));
  Seconds(60.0);
  EXPECT_FALSE(Shows("MainMenu_Ads"));  // 60 s after the last one
  EXPECT_FALSE(Shows("Pause_HomeAds"));
  Seconds(31.0);
  EXPECT_TRUE(Shows("MainMenu_Ads"));
  EXPECT_FALSE(Shows("GameOver_HomeAds"));
}

TEST_F(SoftenAds, TheRemoteSettingWinsOverTheConfiguration) {
  prefs.SetString("GameOver", "LevelCompleted");
  config.Override("ads.soften", "true");
  remote.SetInt("SoftenAds", 0);
  StartHub(1.0);
  EXPECT_TRUE(Shows("PauseMenuAds"));
  config.Override("ads.soften", "false");
  remote.SetInt("SoftenAds", 1);
  EXPECT_FALSE(Shows("PauseMenuAds"));
  EXPECT_TRUE(LogHas("PauseMenuAds held back: no ad on pausing"));
}

}  // namespace
}  // namespace md::testing
