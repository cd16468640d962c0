/*
 * Connects the component system to ad network 3. The first instance created takes the static
 * pointer; in OnStart it registers itself as the network's listener, initializes the network with
 * its app key and requests the first interstitial. From then on events come back through OnEvent,
 * which requests another interstitial after each one closes. The underscore methods return whether
 * an ad was shown, while the other pair handles a miss itself, by turning to AdsLoader or to a
 * toast.
 */
#include "services/FilesAdsManager.h"

#include "core/keys.h"
#include "platform/ads/ad_network.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/toast.h"
#include "services/AdIds.h"
#include "services/AdsLoader.h"
#include "services/ad_log.h"

namespace md {

using ads::AdEventKind;
using ads::AdFormat;
using ads::AdPlatform;

namespace {
constexpr int kNetwork = 3;
ads::AdNetwork& Net() { return AdPlatform::Network(kNetwork); }
}  // namespace

void FilesAdsManager::Describe(ClassBuilder<FilesAdsManager>& c) {
  c.Op("_showInterstitialAd", &FilesAdsManager::_showInterstitialAd);
  c.Op("_showRewardedVideoAd", &FilesAdsManager::_showRewardedVideoAd);
  c.Op("showInterstitialAd", &FilesAdsManager::showInterstitialAd);
  c.Op("showRewardedVideoAd", &FilesAdsManager::showRewardedVideoAd);
}

void FilesAdsManager::OnCreate() {
  // The first one serves; a later one stays unregistered (and idle).
  if (!instance) BindInstance(instance);
}

void FilesAdsManager::OnStart() {
  if (instance != this) return;
  ads::AdNetwork& net = Net();
  const std::string key = AdIds::Get("Network3AppKey");
  // No method here loads a rewarded video, so having one ready rests on this setting.
  net.settings().auto_load_rewarded = true;
  // Installed before Initialize, so events raised during initialization already reach OnEvent.
  net.SetListener([this](const ads::AdEvent& e) { OnEvent(e); });
  if (!net.Initialize(key)) {
    AdDiagnostic("FilesAdsManager: no Network3AppKey; network 3 stays off");
    return;
  }
  net.Load(AdFormat::kInterstitial);
  // The integration check names what is set up, never the key itself.
  AdDiagnostic(fmt::format("FilesAdsManager: integration checked: app key of {} characters, "
                           "interstitial and rewarded video",
                           key.size()));
}

void FilesAdsManager::OnDestroy() {
  if (instance != this) return;
  // The listener holds a raw this, so it must not outlive the component. The runtime may already
  // be gone at this point, hence the nullable lookup instead of Net().
  if (Runtime* rt = Runtime::CurrentOrNull()) AdPlatform::Network(*rt, kNetwork).SetListener(nullptr);
}

void FilesAdsManager::OnApplicationPause(bool paused) {
  if (instance != this) return;
  Net().SetPaused(paused);
}

void FilesAdsManager::OnEvent(const ads::AdEvent& e) {
  AdDiagnostic("FilesAdsManager: " + e.message);
  if (e.kind == AdEventKind::kRewardEarned) ReportRewardEarned("FilesAdsManager");
  if (e.kind == AdEventKind::kClosed && e.format == AdFormat::kInterstitial) {
    Net().Load(AdFormat::kInterstitial);
  }
}

bool FilesAdsManager::_showInterstitialAd() {
  // A Show that fails on a ready ad takes the same path as no ad at all: request a load for a
  // later call and return false.
  if (Net().IsReady(AdFormat::kInterstitial) && Net().Show(AdFormat::kInterstitial)) return true;
  Net().Load(AdFormat::kInterstitial);
  AdDiagnostic("FilesAdsManager: interstitial not yet available");
  return false;
}

bool FilesAdsManager::_showRewardedVideoAd() {
  return Net().IsReady(AdFormat::kRewarded) && Net().Show(AdFormat::kRewarded);
}

void FilesAdsManager::showInterstitialAd() {
  if (Net().IsReady(AdFormat::kInterstitial) && Net().Show(AdFormat::kInterstitial)) return;
  if (AdsLoader::instance) AdsLoader::instance->ShowNetwork2Interstitial();
}

void FilesAdsManager::showRewardedVideoAd() {
  if (Net().IsReady(AdFormat::kRewarded) && Net().Show(AdFormat::kRewarded)) return;
  Log::Info("FilesAdsManager: no rewarded video available");
  if (keys::kIsFreeCash.Get() == keys::kIsFreeCashYes) ui::Toast::Show("Sorry! No Video Available.");
}

MD_COMPONENT(FilesAdsManager);

}  // namespace md
