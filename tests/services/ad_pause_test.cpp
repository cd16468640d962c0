// The application's pause as the ad networks see it: network 3 hears it through its adapter
// and holds its clock and its events until the resume.

#include "ads_fixture.h"

namespace md::testing {
namespace {

using ads::AdEventKind;
using ads::AdFormat;

class AdPause : public AdsFixture {};

TEST_F(AdPause, PausedNetworkHoldsItsLoadsAndEventsUntilTheResume) {
  ads::AdNetwork& net = Net(2);  // no adapter listens to its pause here
  std::vector<AdEventKind> heard;
  net.SetListener([&](const ads::AdEvent& e) { heard.push_back(e.kind); });
  ASSERT_TRUE(net.Initialize("k"));
  net.settings().latency = 1.0;
  net.Load(AdFormat::kInterstitial);
  Seconds(0.5);
  net.Post({AdEventKind::kOpened, AdFormat::kInterstitial, false, "queued before the pause"});
  net.SetPaused(true);
  Seconds(3.0);
  EXPECT_TRUE(heard.empty()) << "events wait while paused";
  EXPECT_FALSE(net.IsReady(AdFormat::kInterstitial)) << "the load's clock stood";
  net.SetPaused(false);
  Frames(1);
  EXPECT_EQ(heard, std::vector<AdEventKind>{AdEventKind::kOpened});
  Seconds(0.4);
  EXPECT_FALSE(net.IsReady(AdFormat::kInterstitial)) << "half a second of the load was left";
  Seconds(0.2);
  EXPECT_TRUE(net.IsReady(AdFormat::kInterstitial));
  Frames(1);
  EXPECT_EQ(heard.back(), AdEventKind::kLoaded);
}

TEST_F(AdPause, FilesAdsManagerPassesThePauseToNetworkThreeOnly) {
  StartHub();
  rt.SetApplicationPaused(true);
  EXPECT_TRUE(Net(3).paused());
  for (int n = 0; n < 3; ++n) EXPECT_FALSE(Net(n).paused()) << "network " << n;
  // A full-screen ad of network 3 stops counting while the application is away.
  ASSERT_TRUE(Net(3).IsReady(AdFormat::kInterstitial));
  rt.SetApplicationPaused(false);
  ASSERT_TRUE(FilesAdsManager::instance->_showInterstitialAd());
  rt.SetApplicationPaused(true);
  Seconds(2.0);
  EXPECT_NEAR(ads::AdPlatform::Showing()->elapsed, 0.0, 1e-9);
  rt.SetApplicationPaused(false);
  EXPECT_FALSE(Net(3).paused());
  Seconds(1.5);
  EXPECT_TRUE(ads::AdPlatform::Showing()->can_close) << "counting went on after the resume";
}

}  // namespace
}  // namespace md::testing
