#pragma once
// The long-lived advertising hub. Created in the first scene and kept across scene loads; every
// screen reaches it through `instance`.
//
// Each occasion for an ad is a placement with its own sequence of four ad-network numbers and a
// counter. A request asks the networks in the order its sequence gives, starting at the position
// its counter names, and stops at the first that shows an ad; then the counter moves on by one
// (whether or not an ad was shown), so the next request starts with the next network. The 32
// numbers of the eight sequences come from the remote setting "AdsSequence", with
// DefaultAdsSequenceTemplete as fallback. Requests, direct shows and banners only run on a phone
// platform; banners also need the remote setting "AdsAmount" to be non-zero.
//
// The same object carries the banner controls, the direct shows of one network, the debug log of
// the test panel, the cross-promotion hooks, the analytics events, the leaderboard forwarders
// and the notification texts.

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

class UAnalytical;
class LeaderBoard;

class AdsLoader : public Component {
 public:
  static inline AdsLoader* instance = nullptr;
  static void Describe(ClassBuilder<AdsLoader>& c);

  // --- set in the scene ---
  UAnalytical* Analyticals = nullptr;
  LeaderBoard* leaderBoard = nullptr;
  std::vector<std::string> NotificationStrings = std::vector<std::string>(7);
  bool DebugPackage = false;
  bool SendNotifications = false;
  bool EnableVideoCrossPromotion = false;
  bool EnableFullscreenCrossPromotion = false;

  // --- found at start ---
  Component* videoCrossPromotionHandler = nullptr;
  Component* fullscreenCrossPromotion = nullptr;

  // --- sequences ---
  std::string DefaultAdsSequenceTemplete =
      "0,1,2,3,0,2,1,3,1,2,0,3,0,1,2,3,1,2,0,3,2,0,1,3,0,2,1,3,0,1,2,3";
  std::string RemoteSettingSequence;
  std::vector<std::string> splitstr;
  std::vector<int> intSequence;
  std::vector<int> MainMenuSequence = std::vector<int>(4);
  std::vector<int> PauseMenuSequence = std::vector<int>(4);
  std::vector<int> PauseRestartSequence = std::vector<int>(4);
  std::vector<int> PauseHomeSequence = std::vector<int>(4);
  std::vector<int> GameOverHomeSequence = std::vector<int>(4);
  std::vector<int> GameOverNextSequence = std::vector<int>(4);
  std::vector<int> GameOverRestartSequence = std::vector<int>(4);
  std::vector<int> FreeCashSequence = std::vector<int>(4);
  int MainMenu_Ads_Counter = 0;
  int PauseMenuAds_Counter = 0;
  int Pause_RestartAds_Counter = 0;
  int Pause_HomeAds_Counter = 0;
  int GameOver_HomeAds_Counter = 0;
  int GameOver_NextAds_Counter = 0;
  int GameOver_RestartAds_Counter = 0;
  int FreeCash_Counter = 0;
  float TotalGamePlayTime = 0.0f;  // scaled seconds of this run

  // --- what happened, for the test panel, tests and automation ---
  int requests = 0;                // placement entry points called (any platform)
  std::string last_placement;      // the placement name of the last one
  std::vector<int> lastRunAsked;   // network numbers the last run asked, in order
  std::string banner_position;     // network 0's banner on screen: "TopRight", ...; empty: none

  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;

  // Placement entry points: one request each; a failure is caught and logged.
  void MainMenu_Ads();
  void PauseMenuAds();
  void Pause_HomeAds();
  void Pause_RestartAds();
  void GameOver_HomeAds();
  void GameOver_NextAds();
  void GameOver_RestartAds();
  // Stores "IsFreeCash" = "Yes" and "FreeCash" = 1, then asks for a rewarded video. The reward
  // comes later from the network adapter that saw the video complete.
  void FreeCash();

  // The scheduler itself.
  void ParseSequences();
  void RequestAdSequence(const std::vector<int>& adsequence, const std::string& type);
  // The publisher's softer ad rules (off by default; configuration "ads.soften", remote setting
  // "SoftenAds" 0/1 wins when present): at least `ads.soften_interval` seconds (90) between
  // full-screen ads, none before the player's first mission has ended, none on pausing, and
  // RESTART goes without one. Why a placement is held back, or empty when it may run.
  std::string SoftenedAway(const std::string& type) const;
  static bool SoftenAds();
  double last_fullscreen_at_ = -1.0;  // real seconds when a full-screen ad was last shown
  void RunIntertitialSequence(const std::vector<int>& adsequence, int counter);
  void RunVideoAdSequence(const std::vector<int>& adsequence, int counter);
  bool RequestInterstitialAd(int adid);
  bool RequestVideoAd(int adid);

  // One network's ad at once, outside the sequences (phone platforms only).
  void ShowNetwork0Interstitial();
  void ShowNetwork0Rewarded();
  void ShowNetwork1Interstitial();
  void ShowNetwork1Rewarded();
  void ShowNetwork1Banner();
  void ShowNetwork2Interstitial();
  void ShowNetwork2Rewarded();
  void ShowNetwork3Interstitial();
  void ShowNetwork3Rewarded();

  // Network 0's banner (phone platforms, "AdsAmount" not 0).
  void ShowBanner_Top();
  void ShowBanner_TopLeft();
  void ShowBanner_TopRight();
  void ShowBanner_Bottom();
  void ShowBanner_BottomLeft();
  void ShowBanner_BottomRight();
  void ShowBanner_Center();
  void ShowBanner();
  void HideBanner();
  void DestroyBanners();  // unconditional
  void DestroyBanner();   // the same, under the name earlier callers use

  // Cross promotion: the handlers come with the promotion screens.
  bool FindVideoCrossPromoObject();
  bool FindFullscreenCrosspromo();
  void ShowVideoCrosspromotion();
  void ShowFullScreenCrosspromotional();

  // Debug log: into the test panel's text when DebugPackage is set.
  void Log(const std::string& lg);

  // Analytics events, timed with this object's clock and sent through `Analyticals`.
  std::string ConvertToTime(float Seconds) const;
  void GameQuitLogEvent();
  void OpenGarageEventLog();
  void OpenShopEventLog();
  void MissionOrLevelStartedEventLog(int MissionNumber);
  void MissionResultEventLog(int LevelScore, bool IsMissionSuccessful);
  void ItemPurchaseEventLog(const std::string& ItemName, int ItemPrice);
  void PauseEventLog();
  void BackToMenuFromPauseEventLog();
  void BackToMenuFromMissionResultEventLog();
  void NextFromMissionResultEventLog();

  // Leaderboards and achievements, forwarded to `leaderBoard`.
  void ShowLeaderboardUI();
  void PostScoreToLeaderboard(const std::string& LeaderboardID, int Score);
  void ShowAchievementsUI();
  void PostAchievementIncrement(const std::string& AchievementID, int IncrementValue);
  void PostAchievementProgress(const std::string& AchievementID, float ProgressValue);

  // One row of the placement table (internal).
  struct Placement;

 private:
  static const Placement* FindPlacement(const std::string& type);
  template <typename F>
  void Guarded(const char* what, F&& f);
  bool BannerAllowed() const;
  template <typename F>
  void Banner(F&& f);
  void Forward(const std::string& event);
  void RefreshBannerPosition();
  double clock_ = 0.0;  // TotalGamePlayTime summed in double, so hours of frames do not drift
};

}  // namespace md
