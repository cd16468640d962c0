#pragma once
// The mission HUD and referee. It shows the level, the remaining time, the coin balance and the
// hits left; counts the level's time limit down every frame; and, last in every frame, judges the
// flags that the mission's other components set (`isPause`, `isGameCompleted`, `deadDely`) and the
// hit counter. When the mission ends it writes the outcome record ("GameOver", "HitOver",
// "Stars", "Earning", "Time") and loads "Game Over" directly. It also owns the pause menu, the
// vehicle lights buttons and the HUD's rate and free-coin buttons.
//
// The per-level tables (time limits, earnings per star tier) are layout data on this component,
// indexed by level number - 1.

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

namespace ui {
class Text;
}

class UIManager : public Component {
 public:
  static inline UIManager* instance = nullptr;
  static void Describe(ClassBuilder<UIManager>& c);

  // Remaining-time thresholds of the star rating, the same for every level.
  static constexpr float kThreeStarTime = 50.0f;
  static constexpr float kTwoStarTime = 20.0f;
  static constexpr int kHitAllowance = 5;
  static constexpr double kWreckDelay = 4.0;
  // What every failed mission records, whatever the clock showed.
  static constexpr int kFailedTime = 5;
  static constexpr int kFailedEarning = 600;
  static constexpr float kPausedTimeScale = 0.001f;

  // "mm:ss" of a remaining time in seconds: the minutes (0-59, so an hour wraps) and seconds
  // components of the duration rounded to the millisecond, at least two digits each.
  static std::string FormatRemainingTime(float seconds);

  // --- layout fields, in the game's declaration order ----------------------------------------
  GameObject* pauseMenu = nullptr;
  GameObject* loadingfadeIn = nullptr;      // Restart's loading overlay
  GameObject* homeloadingfadeIn = nullptr;  // Home's (and Yes's) loading overlay
  ui::Text* timeText = nullptr;
  ui::Text* levelText = nullptr;
  ui::Text* totalEarningText = nullptr;
  bool isGameCompleted = false;
  bool gameOver = false;
  bool deadDely = false;
  bool hitGameOver = false;
  bool isPause = false;
  int levelNum = 0;
  int earning = 0;
  float mytime = 0.0f;
  GameObject* player = nullptr;
  std::vector<float> LevelTime;
  std::vector<GameObject*> comFailTextImage;  // entry 1: the wrecked-vehicle message
  std::vector<int> threeStarEarning;
  std::vector<int> twoStarEarning;
  std::vector<int> oneStarEarning;
  std::vector<GameObject*> controls;  // on-screen driving controls
  GameObject* truckLights = nullptr;
  GameObject* LightsOnBtn = nullptr;
  GameObject* rateUsBG = nullptr;
  int carhit = kHitAllowance;
  ui::Text* hitCounterText = nullptr;
  ui::Text* speedText = nullptr;  // the speedometer: the player's vehicle's speed in km/h

  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

  // --- buttons ------------------------------------------------------------------------------
  void PauseBtnFun();
  void Resume();
  void Restart();
  void Home();
  void Yes();
  void No();
  void LightsOnBtnFun();
  void LightsOffBtnFun();
  void MoreGames();
  void RateUs();
  void WatchVideo();
  void WatchVideo1000();

  // --- used by the mission's other components ----------------------------------------------
  void controlsOff();
  // Scheduled by a wreck: the mission fails.
  void Delaydead();
  // Scheduled 2 s after the mission starts: the top-right banner.
  void ShowBanner();
  // One counted hit: the counter goes down and shows the new value.
  void CountHit();

  // The pause menu is open (the hit sensor's slow motion leaves the time scale alone then).
  bool PauseMenuOpen() const;
  // Whether this HUD has the game's audio paused (the pause menu), and the volume it set.
  bool AudioPaused() const { return audio_paused_; }
  float AudioVolume() const { return audio_volume_; }

 private:
  // Earnings of a level from one of the tables; a level outside the table is logged, not fatal.
  int TableEntry(const std::vector<int>& table, const char* name) const;
  float LevelTimeLimit() const;
  void Complete();
  void Fail(bool hits_over);
  void RequestVideo(std::string_view reward_kind);
  // The audio listener's pause and master volume; the HUD also keeps what it asked for.
  void SetAudioPaused(bool paused);
  void SetAudioVolume(float volume);

  bool ended_ = false;  // the outcome is recorded; nothing more is judged
  bool audio_paused_ = false;
  float audio_volume_ = 1.0f;
};

}  // namespace md
