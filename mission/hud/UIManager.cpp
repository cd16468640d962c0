#include "mission/hud/UIManager.h"

#include "core/LoadingManager.h"
#include "core/keys.h"
#include "mission/setup/GamePlayManager.h"
#include "platform/audio/mixer.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics_vehicle.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/navigation.h"
#include "platform/ui/toast.h"
#include "results/RateUs.h"
#include "services/AdsLoader.h"
#include "settings/settingScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace md {

namespace {

constexpr std::string_view kResultsScene = "Game Over";
constexpr std::string_view kHubScene = "Vehicle Selection";
constexpr std::string_view kNoInternet = "No Internet Connection";

// "{0:D2}": at least two digits, a minus sign in front of a negative value.
std::string TwoDigits(long long v) {
  return fmt::format("{}{:02}", v < 0 ? "-" : "", std::llabs(v));
}

void SetText(ui::Text* text, std::string value) {
  if (text) text->text = std::move(value);
}

void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

void SaveSettings() {
  if (settingScript::instance) settingScript::instance->saveButtonClicked();
  else Log::Warn("UIManager: no settings panel in this scene, nothing to save");
}

void LoadThroughLoadingScreen(const std::string& scene) {
  if (LoadingManager::instance) LoadingManager::instance->LoadLevel(scene);
  else Log::Error("UIManager: no loading screen to load \"{}\" with", scene);
}

}  // namespace

void UIManager::Describe(ClassBuilder<UIManager>& c) {
  c.Field("pauseMenu", &UIManager::pauseMenu);
  c.Field("loadingfadeIn", &UIManager::loadingfadeIn);
  c.Field("homeloadingfadeIn", &UIManager::homeloadingfadeIn);
  c.Field("timeText", &UIManager::timeText);
  c.Field("levelText", &UIManager::levelText);
  c.Field("totalEarningText", &UIManager::totalEarningText);
  c.Field("isGameCompleted", &UIManager::isGameCompleted);
  c.Field("gameOver", &UIManager::gameOver);
  c.Field("deadDely", &UIManager::deadDely);
  c.Field("hitGameOver", &UIManager::hitGameOver);
  c.Field("isPause", &UIManager::isPause);
  c.Field("levelNum", &UIManager::levelNum);
  c.Field("earning", &UIManager::earning);
  c.Field("mytime", &UIManager::mytime);
  c.Field("player", &UIManager::player);
  c.Field("LevelTime", &UIManager::LevelTime);
  c.Field("comFailTextImage", &UIManager::comFailTextImage);
  c.Field("threeStarEarning", &UIManager::threeStarEarning);
  c.Field("twoStarEarning", &UIManager::twoStarEarning);
  c.Field("oneStarEarning", &UIManager::oneStarEarning);
  c.Field("controls", &UIManager::controls);
  c.Field("truckLights", &UIManager::truckLights);
  c.Field("LightsOnBtn", &UIManager::LightsOnBtn);
  c.Field("rateUsBG", &UIManager::rateUsBG);
  c.Field("carhit", &UIManager::carhit);
  c.Field("hitCounterText", &UIManager::hitCounterText);
  c.Field("speedText", &UIManager::speedText);

  c.Op("PauseBtnFun", &UIManager::PauseBtnFun);
  c.Op("Resume", &UIManager::Resume);
  c.Op("Restart", &UIManager::Restart);
  c.Op("Home", &UIManager::Home);
  c.Op("Yes", &UIManager::Yes);
  c.Op("No", &UIManager::No);
  c.Op("LightsOnBtnFun", &UIManager::LightsOnBtnFun);
  c.Op("LightsOffBtnFun", &UIManager::LightsOffBtnFun);
  c.Op("MoreGames", &UIManager::MoreGames);
  c.Op("RateUs", &UIManager::RateUs);
  c.Op("WatchVideo", &UIManager::WatchVideo);
  c.Op("WatchVideo1000", &UIManager::WatchVideo1000);
  c.Op("controlsOff", &UIManager::controlsOff);
  c.Op("Delaydead", &UIManager::Delaydead);
  c.Op("ShowBanner", &UIManager::ShowBanner);
}

std::string UIManager::FormatRemainingTime(float seconds) {
  const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  // Components of a duration, as a clock shows them: truncated towards zero, minutes mod 60.
  const long long minutes = (ms / 60000) % 60;
  const long long secs = (ms / 1000) % 60;
  return TwoDigits(minutes) + ":" + TwoDigits(secs);
}

void UIManager::OnCreate() {
  // Published at once rather than on the first frame: the opening cutscene may report to the
  // HUD from its own start, which can run before ours.
  BindInstance(instance);
  levelNum = keys::kCurrentLevel.Get();
  SetText(levelText, "LEVEL " + std::to_string(levelNum));
  // The hit allowance too: physics events of the scene's first frame come before our first
  // frame, and a hit counted then must not be reset.
  carhit = kHitAllowance;
  SetText(hitCounterText, std::to_string(carhit));
}

void UIManager::OnStart() {
  Device::Get().SetSleepTimeout(SleepTimeout::kNever);
  Invoke("ShowBanner", 2.0);
  SetAudioVolume(1.0f);
  Time::SetScale(1.0);
  mytime = LevelTimeLimit();
  if (AdsLoader::instance) AdsLoader::instance->MissionOrLevelStartedEventLog(levelNum);
  Runtime& rt = Runtime::Current();
  if (GameObject* p = rt.FindWithTag("Player")) player = p;
  if (GameObject* lights = rt.FindWithTag("SirenLight")) truckLights = lights;
}

void UIManager::OnLateUpdate() {
  // Only emergency vehicles carry a light set: for the others the lights button (the parent of
  // its lights-on state) has nothing to switch and stays off the HUD, whoever shows the HUD's
  // pieces again (the opening's hand-over does). We run last in the frame, before it is drawn.
  if (!truckLights && LightsOnBtn && LightsOnBtn->parent() && LightsOnBtn->parent()->active_self()) {
    LightsOnBtn->parent()->SetActive(false);
  }
  SetText(totalEarningText, std::to_string(keys::kTotalEarning.Get()));
  if (speedText && player && !player->IsDestroyed()) {
    if (const auto* vc = player->GetComponent<VehicleController>()) {
      SetText(speedText, std::to_string(std::lround(std::abs(vc->SpeedKmh()))) + " km/h");
    }
  }
  if (ended_) return;  // the results screen is on its way
  // The clock counts only while the player can drive: not before the hand-over, even when the
  // opening was skipped.
  const bool waiting = GamePlayManager::instance && GamePlayManager::instance->AwaitingHandOver();
  // While the player drives, the arrows steer and Enter presses nothing: the keys do not walk
  // the focus over the HUD. The pause menu and the opening give them back. The back key pauses
  // (on the pause menu it resumes: the menu takes it as a dialog).
  const bool driving = !waiting && !(pauseMenu && pauseMenu->active_self());
  ui::SetKeyNavigation(Runtime::Current(), !driving);
  if (driving && Input::BackPressed()) {
    PauseBtnFun();
    return;
  }
  if (!isPause) {
    if (!waiting) mytime -= static_cast<float>(Time::Delta());
    SetText(timeText, FormatRemainingTime(mytime));
    if (mytime <= 0.0f) gameOver = true;
    if (carhit <= 0) hitGameOver = true;
  }

  // The outcome check: the first rule that applies wins.
  if (!isPause) {
    if (isGameCompleted) {
      Complete();
    } else if (gameOver) {
      gameOver = false;
      Fail(false);
    } else if (hitGameOver) {
      hitGameOver = false;
      Fail(true);
    }
  }

  if (deadDely) {
    Invoke("Delaydead", kWreckDelay);
    deadDely = false;
  }
}

void UIManager::OnDestroy() { ui::SetKeyNavigation(Runtime::Current(), true); }

void UIManager::Complete() {
  const float t = mytime;
  int stars = 1;
  const std::vector<int>* table = &oneStarEarning;
  const char* table_name = "oneStarEarning";
  if (t >= kThreeStarTime) {
    stars = 3;
    table = &threeStarEarning;
    table_name = "threeStarEarning";
  } else if (t >= kTwoStarTime) {
    stars = 2;
    table = &twoStarEarning;
    table_name = "twoStarEarning";
  }
  earning = TableEntry(*table, table_name);
  {
    PrefTransaction record;  // the results screen reads the record whole
    keys::kStars.Set(stars);
    keys::kGameOver.Set(keys::kLevelCompleted);
    keys::kEarning.Set(earning);
    // Fraction dropped; a completion in the frame the clock ran out records 0, never less.
    keys::kTime.Set(std::max(0, static_cast<int>(std::trunc(t))));
  }
  if (AdsLoader::instance) AdsLoader::instance->HideBanner();
  isGameCompleted = false;
  ended_ = true;
  Runtime::Current().LoadScene(kResultsScene);
}

void UIManager::Fail(bool hits_over) {
  {
    PrefTransaction record;
    keys::kGameOver.Set(keys::kCrash);
    keys::kHitOver.Set(hits_over ? keys::kHitsOver : keys::kHitsNotOver);
    keys::kTime.Set(kFailedTime);
    keys::kEarning.Set(kFailedEarning);
    keys::kStars.Set(1);
  }
  if (AdsLoader::instance) AdsLoader::instance->HideBanner();
  ended_ = true;
  Runtime::Current().LoadScene(kResultsScene);
}

int UIManager::TableEntry(const std::vector<int>& table, const char* name) const {
  const int index = levelNum - 1;
  if (index < 0 || index >= static_cast<int>(table.size())) {
    Log::Error("UIManager: level {} has no entry in {} ({} entries); it earns 0", levelNum, name,
               table.size());
    return 0;
  }
  return table[static_cast<size_t>(index)];
}

float UIManager::LevelTimeLimit() const {
  const int index = levelNum - 1;
  if (index < 0 || index >= static_cast<int>(LevelTime.size())) {
    Log::Error("UIManager: level {} has no time limit in LevelTime ({} entries)", levelNum,
               LevelTime.size());
    return 0.0f;
  }
  return LevelTime[static_cast<size_t>(index)];
}

// --- pause menu --------------------------------------------------------------------------------

void UIManager::PauseBtnFun() {
  Time::SetScale(0.0);
  if (AdsLoader::instance) {
    AdsLoader::instance->HideBanner();
    AdsLoader::instance->PauseMenuAds();
    AdsLoader::instance->PauseEventLog();
  }
  SetActive(pauseMenu, true);
  isPause = true;
  SetAudioPaused(true);
  // Not 0: the loading screen's marks and the pause menu's own waits still creep on.
  Time::SetScale(kPausedTimeScale);
}

void UIManager::Resume() {
  Time::SetScale(1.0);
  ShowBanner();
  SaveSettings();
  SetActive(pauseMenu, false);
  isPause = false;
  SetAudioPaused(false);
}

void UIManager::Restart() {
  // The restart placement may show a video: it must pay nothing.
  keys::kR.Set(keys::reward::kNo);
  SetAudioPaused(false);
  if (AdsLoader::instance) {
    AdsLoader::instance->HideBanner();
    AdsLoader::instance->Pause_RestartAds();
  }
  Time::SetScale(1.0);
  SaveSettings();
  SetActive(player, false);
  SetActive(loadingfadeIn, true);
  LoadThroughLoadingScreen(Runtime::Current().ActiveSceneName());
}

void UIManager::Home() {
  // Time scale and audio stay paused: the hub restores both when it starts.
  if (AdsLoader::instance) {
    AdsLoader::instance->HideBanner();
    AdsLoader::instance->Pause_HomeAds();
    AdsLoader::instance->BackToMenuFromPauseEventLog();
  }
  SetActive(homeloadingfadeIn, true);
  LoadThroughLoadingScreen(std::string(kHubScene));
}

void UIManager::Yes() {
  Time::SetScale(1.0);
  SetActive(homeloadingfadeIn, true);
}

void UIManager::No() { Time::SetScale(1.0); }

// --- other buttons -------------------------------------------------------------------------------

void UIManager::LightsOnBtnFun() {
  SetActive(truckLights, true);
  SetActive(LightsOnBtn, true);
}

void UIManager::LightsOffBtnFun() {
  SetActive(truckLights, false);
  SetActive(LightsOnBtn, false);
}

void UIManager::MoreGames() { Device::Get().OpenUrl(RateUs::DeveloperPageUrl()); }

void UIManager::RateUs() {
  if (keys::kRateUs.Get() != 0) Device::Get().OpenUrl(RateUs::StorePageUrl());
  else SetActive(rateUsBG, true);
}

void UIManager::WatchVideo() { RequestVideo(keys::reward::kSingle); }
void UIManager::WatchVideo1000() { RequestVideo(keys::reward::kSingle1000); }

void UIManager::RequestVideo(std::string_view reward_kind) {
  if (!Device::Get().InternetReachable()) {
    ui::Toast::Show(std::string(kNoInternet));
    return;
  }
  if (!AdsLoader::instance) {
    Log::Error("UIManager: no ad services to ask for a video");
    return;
  }
  AdsLoader::instance->FreeCash();
  keys::kR.Set(reward_kind);
}

// --- mission components --------------------------------------------------------------------------

void UIManager::controlsOff() {
  for (GameObject* control : controls) SetActive(control, false);
}

void UIManager::Delaydead() { gameOver = true; }

void UIManager::ShowBanner() {
  if (AdsLoader::instance) AdsLoader::instance->ShowBanner_TopRight();
}

void UIManager::CountHit() {
  carhit -= 1;
  SetText(hitCounterText, std::to_string(carhit));
}

bool UIManager::PauseMenuOpen() const { return pauseMenu && pauseMenu->active_self() && isPause; }

void UIManager::SetAudioPaused(bool paused) {
  AudioListener::SetPause(paused);
  audio_paused_ = paused;
}

void UIManager::SetAudioVolume(float volume) {
  AudioListener::SetVolume(volume);
  audio_volume_ = volume;
}

MD_COMPONENT(UIManager);

}  // namespace md
