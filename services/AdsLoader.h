#pragma once
// The long-lived advertising hub: ad placements, free-cash videos and banners. Created in the
// start-up scene and kept across scene loads; every screen reaches it through `instance`.
//
// This is the first cut: no ad network is wired yet, so placements and banners show nothing
// (and say so in the debug log), while FreeCash already records its pending-video handshake.

#include "platform/registry.h"

#include <string>

namespace md {

class AdsLoader : public Component {
 public:
  static inline AdsLoader* instance = nullptr;
  static void Describe(ClassBuilder<AdsLoader>& c);

  bool DebugPackage = false;

  void OnCreate() override;

  // Placement entry points: one ad request each.
  void MainMenu_Ads();
  void PauseMenuAds();
  void Pause_HomeAds();
  void Pause_RestartAds();
  void GameOver_HomeAds();
  void GameOver_NextAds();
  void GameOver_RestartAds();
  // Stores "IsFreeCash" = "Yes" and "FreeCash" = 1, then asks for a rewarded video.
  void FreeCash();

  // One network's ad at once, outside the sequences.
  void ShowNetwork0Interstitial();
  void ShowNetwork0Rewarded();

  // Banners (network 0), when banners are enabled.
  void ShowBanner();
  void ShowBanner_Top();
  void ShowBanner_TopLeft();
  void ShowBanner_TopRight();
  void ShowBanner_Bottom();
  void ShowBanner_BottomLeft();
  void ShowBanner_BottomRight();
  void ShowBanner_Center();
  void HideBanner();
  void DestroyBanner();

  // Debug log of the services; shown on the test panel only with DebugPackage.
  void Log(const std::string& text);

  // How many requests each placement got (for tests and the debug panel).
  int requests = 0;
  std::string last_placement;
  std::string banner_position;  // empty: hidden

 private:
  void Request(const char* placement);
  void Banner(const char* position);
};

}  // namespace md
