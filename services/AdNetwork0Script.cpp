/*
 * Drives ad network 0: interstitials, rewarded videos and one banner. OnStart installs the
 * listener, initializes the network and loads the first ads; each show call then asks for the next
 * ad whether or not it could show one. Results come back through OnEvent, which passes earned
 * rewards on. Scene buttons and other callers reach the methods through the operations registered
 * in Describe.
 */
#include "services/AdNetwork0Script.h"

#include "platform/ads/ad_network.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "services/AdIds.h"
#include "services/ad_log.h"

namespace md {

using ads::AdEventKind;
using ads::AdFormat;
using ads::AdPlatform;
using ads::BannerPosition;

namespace {
constexpr int kNetwork = 0;
ads::AdNetwork& Net() { return AdPlatform::Network(kNetwork); }
}  // namespace

void AdNetwork0Script::Describe(ClassBuilder<AdNetwork0Script>& c) {
  c.Op("_ShowInterstitial", &AdNetwork0Script::_ShowInterstitial);
  c.Op("_ShowRewardBasedVideo", &AdNetwork0Script::_ShowRewardBasedVideo);
  c.Op("RequestInterstitial", &AdNetwork0Script::RequestInterstitial);
  c.Op("RequestRewardBasedVideo", &AdNetwork0Script::RequestRewardBasedVideo);
  c.Op("ShowBanner_Top", &AdNetwork0Script::ShowBanner_Top);
  c.Op("ShowBanner_TopLeft", &AdNetwork0Script::ShowBanner_TopLeft);
  c.Op("ShowBanner_TopRight", &AdNetwork0Script::ShowBanner_TopRight);
  c.Op("ShowBanner_Bottom", &AdNetwork0Script::ShowBanner_Bottom);
  c.Op("ShowBanner_BottomLeft", &AdNetwork0Script::ShowBanner_BottomLeft);
  c.Op("ShowBanner_BottomRight", &AdNetwork0Script::ShowBanner_BottomRight);
  c.Op("ShowBanner_Center", &AdNetwork0Script::ShowBanner_Center);
  c.Op("ShowBanner", &AdNetwork0Script::ShowBanner);
  c.Op("HideBanner", &AdNetwork0Script::HideBanner);
  c.Op("DestroyBanner", &AdNetwork0Script::DestroyBanner);
}

// A duplicate leaves before touching the network, so the first instance keeps its listener. The
// listener is set ahead of Initialize so that events raised during start-up are not missed.
// Without an app id nothing is requested, and without a banner id the full-screen ads still load.
void AdNetwork0Script::OnStart() {
  if (instance && instance != this) {
    Destroy(&game_object());
    return;
  }
  BindInstance(instance);
  ads::AdNetwork& net = Net();
  net.SetListener([this](const ads::AdEvent& e) { OnEvent(e); });
  if (!net.Initialize(AdIds::Get("Network0AppId"))) {
    AdDiagnostic("AdNetwork0Script: Network0AppId is empty; network 0 stays off");
    return;
  }
  RequestInterstitial();
  RequestRewardBasedVideo();
  if (AdIds::Get("Network0BannerId").empty()) {
    AdDiagnostic("AdNetwork0Script: Network0BannerId is empty; no banner");
    return;
  }
  net.CreateBanner(BannerPosition::kTopRight);
  net.LoadBanner();
  // The banner is loaded but kept hidden until one of the ShowBanner calls asks for it.
  net.HideBanner();
}

// The listener captures this object and must be cleared before it goes. A duplicate returns early,
// as clearing here would cut off the surviving instance. The runtime may already be gone at
// shutdown, hence the null check.
void AdNetwork0Script::OnDestroy() {
  if (instance != this) return;
  if (Runtime* rt = Runtime::CurrentOrNull()) AdPlatform::Network(*rt, kNetwork).SetListener(nullptr);
}

// Every event is logged, but only an earned reward is reported: a video that merely opens or
// closes pays nothing.
void AdNetwork0Script::OnEvent(const ads::AdEvent& e) {
  AdDiagnostic("AdNetwork0Script: " + e.message);
  if (e.kind == AdEventKind::kRewardEarned) ReportRewardEarned("AdNetwork0Script");
}

void AdNetwork0Script::RequestInterstitial() { Net().Load(AdFormat::kInterstitial); }
void AdNetwork0Script::RequestRewardBasedVideo() { Net().Load(AdFormat::kRewarded); }

// Returns true only if the network accepted the show. Otherwise the caller gets false at once and
// a load is started, so a later call may succeed.
bool AdNetwork0Script::_ShowInterstitial() {
  if (Net().IsReady(AdFormat::kInterstitial) && Net().Show(AdFormat::kInterstitial)) {
    RequestInterstitial();  // the next one loads while this one shows
    return true;
  }
  RequestInterstitial();
  AdDiagnostic("AdNetwork0Script: interstitial not yet available");
  return false;
}

// True means the video was shown, not that it was earned; the reward arrives separately through
// OnEvent.
bool AdNetwork0Script::_ShowRewardBasedVideo() {
  if (Net().IsReady(AdFormat::kRewarded) && Net().Show(AdFormat::kRewarded)) {
    RequestRewardBasedVideo();
    return true;
  }
  RequestRewardBasedVideo();
  AdDiagnostic("AdNetwork0Script: rewarded video not yet available");
  return false;
}

// Shared by the positioned banner calls. After DestroyBanner it builds and loads a new banner,
// provided an id is set; an existing one is just moved and shown, with no new load.
void AdNetwork0Script::MoveBanner(BannerPosition position) {
  if (!Net().banner().exists && !AdIds::Get("Network0BannerId").empty()) {
    Net().CreateBanner(position);  // destroyed earlier: a new one
    Net().LoadBanner();
  }
  Net().SetBannerPosition(position);
  Net().ShowBanner();
}

void AdNetwork0Script::ShowBanner_Top() { MoveBanner(BannerPosition::kTop); }
void AdNetwork0Script::ShowBanner_TopLeft() { MoveBanner(BannerPosition::kTopLeft); }
void AdNetwork0Script::ShowBanner_TopRight() { MoveBanner(BannerPosition::kTopRight); }
void AdNetwork0Script::ShowBanner_Bottom() { MoveBanner(BannerPosition::kBottom); }
void AdNetwork0Script::ShowBanner_BottomLeft() { MoveBanner(BannerPosition::kBottomLeft); }
void AdNetwork0Script::ShowBanner_BottomRight() { MoveBanner(BannerPosition::kBottomRight); }
void AdNetwork0Script::ShowBanner_Center() { MoveBanner(BannerPosition::kCenter); }
// Shows the banner at its current position; unlike MoveBanner, it does not create one after
// DestroyBanner.
void AdNetwork0Script::ShowBanner() { Net().ShowBanner(); }
void AdNetwork0Script::HideBanner() { Net().HideBanner(); }
void AdNetwork0Script::DestroyBanner() { Net().DestroyBanner(); }

MD_COMPONENT(AdNetwork0Script);

}  // namespace md
