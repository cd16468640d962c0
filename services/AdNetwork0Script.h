#pragma once
// Ad network 0: interstitials, rewarded videos and the game's movable banner.
//
// Set-up on its first frame: initialise with Network0AppId, load an interstitial and a rewarded
// video, create the banner (standard size, top-right), load it and keep it hidden until asked.

#include "platform/registry.h"

namespace md {
namespace ads {
struct AdEvent;
enum class BannerPosition;
}  // namespace ads

class AdNetwork0Script : public Component {
 public:
  static inline AdNetwork0Script* instance = nullptr;
  static void Describe(ClassBuilder<AdNetwork0Script>& c);

  void OnStart() override;
  void OnDestroy() override;

  // True when an ad was ready and went on screen; otherwise loads one and answers false.
  bool _ShowInterstitial();
  bool _ShowRewardBasedVideo();
  void RequestInterstitial();
  void RequestRewardBasedVideo();

  void ShowBanner_Top();
  void ShowBanner_TopLeft();
  void ShowBanner_TopRight();
  void ShowBanner_Bottom();
  void ShowBanner_BottomLeft();
  void ShowBanner_BottomRight();
  void ShowBanner_Center();
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();

 private:
  void OnEvent(const ads::AdEvent& e);
  void MoveBanner(ads::BannerPosition position);
};

}  // namespace md
