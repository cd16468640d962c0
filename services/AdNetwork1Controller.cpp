/*
 * Drives ad network 1: sets up its SDK, keeps an interstitial and a rewarded video loading, and
 * turns the network's text events into rewards and reloads. A show method answers true only when a
 * loaded ad went on screen; otherwise it starts a load and answers false, so a caller can try
 * another network. Events come in through one listener, set only after initialisation has
 * succeeded.
 */
#include "services/AdNetwork1Controller.h"

#include "platform/ads/network_sdks.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "services/AdIds.h"
#include "services/ad_log.h"

namespace md {

using ads::Network1Sdk;

void AdNetwork1Controller::Describe(ClassBuilder<AdNetwork1Controller>& c) {
  c.Op("_ShowInterstitial", &AdNetwork1Controller::_ShowInterstitial);
  c.Op("_ShowRewardedInterstitial", &AdNetwork1Controller::_ShowRewardedInterstitial);
  c.Op("ShowBanner", &AdNetwork1Controller::ShowBanner);
}

void AdNetwork1Controller::OnStart() {
  if (instance && instance != this) {
    Destroy(&game_object());
    return;
  }
  BindInstance(instance);
  Network1Sdk::SetSdkKey(AdIds::Network1SdkKey());
  if (!Network1Sdk::Initialize()) {
    AdDiagnostic("AdNetwork1Controller: network 1 stays off (no valid SDK key)");
    return;
  }
  Network1Sdk::SetEventListener([this](const std::string& text) { OnSdkEvent(text); });
  Network1Sdk::SetRewardedUserName("demo_user");
  Network1Sdk::PreloadInterstitial();
  Network1Sdk::LoadRewarded();
}

void AdNetwork1Controller::OnDestroy() {
  // The instance test keeps a discarded duplicate from clearing the survivor's listener, and at
  // shutdown the runtime may already be gone.
  if (instance == this && Runtime::CurrentOrNull()) Network1Sdk::SetEventListener(nullptr);
}

void AdNetwork1Controller::OnSdkEvent(const std::string& text) {
  AdDiagnostic("AdNetwork1Controller: " + text);
  if (text.find("REWARDAPPROVEDINFO") != std::string::npos) {
    if (Device::Get().InternetReachable()) {
      ReportRewardEarned("AdNetwork1Controller");
      Network1Sdk::LoadRewarded();
    }
  } else if (text == "INTERSTITIAL_HIDDEN") {
    Network1Sdk::PreloadInterstitial();
  } else if (text == "REWARDED_HIDDEN") {
    Network1Sdk::LoadRewarded();
  }
}

bool AdNetwork1Controller::_ShowInterstitial() {
  // A show that is refused although an ad was preloaded also falls through to a fresh load.
  if (Network1Sdk::IsInterstitialPreloaded() && Network1Sdk::ShowInterstitial()) return true;
  Network1Sdk::PreloadInterstitial();
  AdDiagnostic("AdNetwork1Controller: interstitial not yet available");
  return false;
}

bool AdNetwork1Controller::_ShowRewardedInterstitial() {
  if (Network1Sdk::IsRewardedReady() && Network1Sdk::ShowRewarded()) return true;
  Network1Sdk::LoadRewarded();
  AdDiagnostic("AdNetwork1Controller: rewarded video not yet available");
  return false;
}

void AdNetwork1Controller::ShowBanner() { Network1Sdk::ShowBanner(); }

MD_COMPONENT(AdNetwork1Controller);

}  // namespace md
