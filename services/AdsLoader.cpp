#include "services/AdsLoader.h"

#include "core/keys.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace md {

void AdsLoader::Describe(ClassBuilder<AdsLoader>& c) {
  c.Field("DebugPackage", &AdsLoader::DebugPackage);
  c.Op("MainMenu_Ads", &AdsLoader::MainMenu_Ads);
  c.Op("PauseMenuAds", &AdsLoader::PauseMenuAds);
  c.Op("Pause_HomeAds", &AdsLoader::Pause_HomeAds);
  c.Op("Pause_RestartAds", &AdsLoader::Pause_RestartAds);
  c.Op("GameOver_HomeAds", &AdsLoader::GameOver_HomeAds);
  c.Op("GameOver_NextAds", &AdsLoader::GameOver_NextAds);
  c.Op("GameOver_RestartAds", &AdsLoader::GameOver_RestartAds);
  c.Op("FreeCash", &AdsLoader::FreeCash);
  c.Op("ShowNetwork0Interstitial", &AdsLoader::ShowNetwork0Interstitial);
  c.Op("ShowNetwork0Rewarded", &AdsLoader::ShowNetwork0Rewarded);
  c.Op("ShowBanner", &AdsLoader::ShowBanner);
  c.Op("ShowBanner_Top", &AdsLoader::ShowBanner_Top);
  c.Op("ShowBanner_TopLeft", &AdsLoader::ShowBanner_TopLeft);
  c.Op("ShowBanner_TopRight", &AdsLoader::ShowBanner_TopRight);
  c.Op("ShowBanner_Bottom", &AdsLoader::ShowBanner_Bottom);
  c.Op("ShowBanner_BottomLeft", &AdsLoader::ShowBanner_BottomLeft);
  c.Op("ShowBanner_BottomRight", &AdsLoader::ShowBanner_BottomRight);
  c.Op("ShowBanner_Center", &AdsLoader::ShowBanner_Center);
  c.Op("HideBanner", &AdsLoader::HideBanner);
  c.Op("DestroyBanner", &AdsLoader::DestroyBanner);
  c.Field("requests", &AdsLoader::requests);
  c.Field("last_placement", &AdsLoader::last_placement);
  c.Field("banner_position", &AdsLoader::banner_position);
}

void AdsLoader::OnCreate() {
  // One hub for the whole run: the start-up scene's copy survives, later copies remove
  // themselves.
  if (instance && instance != this) {
    Destroy(&gameObject());
    return;
  }
  BindInstance(instance);
  DontDestroyOnLoad(&gameObject());
}

void AdsLoader::Request(const char* placement) {
  ++requests;
  last_placement = placement;
  Log(std::string(placement) + ": no ad network is available");
}

void AdsLoader::MainMenu_Ads() { Request("MainMenu_Ads"); }
void AdsLoader::PauseMenuAds() { Request("PauseMenuAds"); }
void AdsLoader::Pause_HomeAds() { Request("Pause_HomeAds"); }
void AdsLoader::Pause_RestartAds() { Request("Pause_RestartAds"); }
void AdsLoader::GameOver_HomeAds() { Request("GameOver_HomeAds"); }
void AdsLoader::GameOver_NextAds() { Request("GameOver_NextAds"); }
void AdsLoader::GameOver_RestartAds() { Request("GameOver_RestartAds"); }

void AdsLoader::FreeCash() {
  keys::kIsFreeCash.Set("Yes");
  keys::kFreeCash.Set(1);
  Request("Rewarded");
}

void AdsLoader::ShowNetwork0Interstitial() { Log("Ad not available"); }
void AdsLoader::ShowNetwork0Rewarded() { Log("network 0 has no video"); }

void AdsLoader::Banner(const char* position) {
  banner_position = position;
  Log(std::string("banner ") + position + ": no ad network is available");
}

void AdsLoader::ShowBanner() { Banner("Bottom"); }
void AdsLoader::ShowBanner_Top() { Banner("Top"); }
void AdsLoader::ShowBanner_TopLeft() { Banner("TopLeft"); }
void AdsLoader::ShowBanner_TopRight() { Banner("TopRight"); }
void AdsLoader::ShowBanner_Bottom() { Banner("Bottom"); }
void AdsLoader::ShowBanner_BottomLeft() { Banner("BottomLeft"); }
void AdsLoader::ShowBanner_BottomRight() { Banner("BottomRight"); }
void AdsLoader::ShowBanner_Center() { Banner("Center"); }
void AdsLoader::HideBanner() { banner_position.clear(); }
void AdsLoader::DestroyBanner() { banner_position.clear(); }

void AdsLoader::Log(const std::string& text) { md::Log::Debug("AdsLoader: {}", text); }

MD_COMPONENT(AdsLoader);

}  // namespace md
