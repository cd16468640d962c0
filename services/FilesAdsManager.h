#pragma once
// Ad network 3: interstitials loaded on demand (and again after each one closes) and rewarded
// videos that the network keeps available by itself.

#include "platform/registry.h"

namespace md {
namespace ads {
struct AdEvent;
}

class FilesAdsManager : public Component {
 public:
  static inline FilesAdsManager* instance = nullptr;
  static void Describe(ClassBuilder<FilesAdsManager>& c);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  // The network hears the application's pause and resume from us.
  void OnApplicationPause(bool paused) override;

  // The scheduler's calls: true when an ad went on screen.
  bool _showInterstitialAd();
  bool _showRewardedVideoAd();
  // For scene controls: with no interstitial ready, network 2's is shown instead; with no
  // video available, a free-cash request tells the player so.
  void showInterstitialAd();
  void showRewardedVideoAd();

 private:
  void OnEvent(const ads::AdEvent& e);
};

}  // namespace md
