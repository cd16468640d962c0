#pragma once
// The styles in which networks 1 and 2 talk to the game, over the simulated networks of
// ad_network.h. Network 0 and network 3 are used through AdNetwork directly.
//
// Network 1 takes an SDK key of exactly 86 letters, digits, "-" and "_", and reports everything
// as text events ("INTERSTITIAL_LOADED", "REWARDED_HIDDEN", ...); a rewarded video that has run
// to its end is reported as an event whose text contains "REWARDAPPROVEDINFO". Its banner sits
// at the bottom edge, centred.
//
// Network 2 shows ads by zone ("video" is its interstitial zone, "rewardedVideo" its rewarded
// one), keeps both zones loaded by itself once initialised, and ends every show with a result:
// finished, skipped (a video closed before its end) or failed.

#include "platform/ads/ad_network.h"

#include <functional>
#include <string>
#include <string_view>

namespace md::ads {

class Network1Sdk {
 public:
  static constexpr int kNumber = 1;
  static constexpr size_t kKeyLength = 86;
  static bool ValidKey(std::string_view key);

  // Stores the key; false (and nothing stored) when it is malformed.
  static bool SetSdkKey(std::string_view key);
  // Initialises with the stored key; false without a valid key.
  static bool Initialize();
  static bool IsInitialized();
  static void SetEventListener(std::function<void(const std::string&)> listener);
  static void SetRewardedUserName(std::string name);
  static const std::string& RewardedUserName();

  static void PreloadInterstitial();
  static bool IsInterstitialPreloaded();
  static bool ShowInterstitial();
  static void LoadRewarded();
  static bool IsRewardedReady();
  static bool ShowRewarded();
  static void ShowBanner();  // bottom edge, centred; created and loaded on first use
  static void HideBanner();
};

enum class ShowResult { kFinished, kSkipped, kFailed };
std::string_view ShowResultName(ShowResult result);

class Network2Sdk {
 public:
  static constexpr int kNumber = 2;
  static constexpr std::string_view kVideoZone = "video";
  static constexpr std::string_view kRewardedZone = "rewardedVideo";

  // The simulated network exists on every platform the game runs on.
  static bool IsSupported() { return true; }
  static bool IsInitialized();
  // An empty game id is refused (false).
  static bool Initialize(std::string_view game_id, bool test_mode);
  static bool TestMode();
  static bool IsReady(std::string_view zone);
  // Shows the zone's ad; `done` is called on the main loop when the show ends. False (and `done`
  // never called) when the zone is not ready.
  static bool Show(std::string_view zone, std::function<void(ShowResult)> done);
};

}  // namespace md::ads
