#include "core/LoadingManager.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render/ui_focus.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toast.h"

namespace md {
namespace {

// Game time is a sum of frame steps: compare schedule points with a little slack.
constexpr double kTimeSlack = 1e-6;

}  // namespace

void LoadingManager::Describe(ClassBuilder<LoadingManager>& c) {
  c.Field("loadingImages", &LoadingManager::loadingImages);
  c.Field("loadingBar", &LoadingManager::loadingBar);
  c.Field("loadingText", &LoadingManager::loadingText);
  c.Field("loadingTitle", &LoadingManager::loadingTitle);
  c.Field("LoadButton", &LoadingManager::LoadButton);
  c.Field("lod", &LoadingManager::lod);
  c.Op("LoadLevel", &LoadingManager::LoadLevel);
  c.Op("SwitchScene", &LoadingManager::SwitchScene);
  c.Op("StartLoading", &LoadingManager::StartLoading);
}

void LoadingManager::OnCreate() { BindInstance(instance); }

void LoadingManager::OnStart() {
  first_restart_ = Time::Now() + kMarksFirst;
  InvokeRepeating("StartLoading", kMarksFirst, kMarksPeriod);
}

void LoadingManager::LoadLevel(std::string name) {
  auto op = Runtime::Current().LoadSceneAsync(name);
  op->allow_scene_activation = false;
  operation = op;
  marks_done_ = false;  // a new load animates the row again from the next restart
  StartRoutine(Load(std::move(op)));
}

Routine LoadingManager::Load(std::shared_ptr<SceneLoadOperation> op) {
  while (!op->IsDone()) {
    // A later LoadLevel took over the screen: this load no longer drives it.
    if (operation != op) co_return;
    if (op->Failed()) {
      Fail(*op);
      co_return;
    }
    ShowProgress(op->Progress());
    co_await NextFrame{};
  }
}

void LoadingManager::ShowProgress(float raw_progress) {
  const float p = std::clamp(raw_progress / kReadyProgress, 0.0f, 1.0f);
  if (loadingBar) loadingBar->SetValue(p);
  if (loadingText) {
    loadingText->text = std::to_string(static_cast<int>(std::lround(p * 100.0f))) + " %";
  }
  if (raw_progress >= kReadyProgress) {
    if (LoadButton) {
      LoadButton->interactable = true;
      if (GameObject* first = LoadButton->game_object().Child(0)) first->SetActive(true);
      // A player on the keyboard or a gamepad came here with confirm: the same key goes on.
      if (!marks_done_) UiFocus::Focus(Runtime::Current(), LoadButton->game_object());
    }
    if (lod) lod->SetActive(false);
    if (loadingTitle) loadingTitle->text = kReadyTitle;
    ShowMarksDone();
  }
}

void LoadingManager::ShowMarksDone() {
  marks_done_ = true;
  for (ui::Image* image : loadingImages) {
    if (image) image->game_object().SetActive(true);
  }
}

void LoadingManager::Fail(const SceneLoadOperation& op) {
  // The runtime has logged why; the player learns it failed and gets the screen back, with the
  // enter button still off.
  Log::Error("LoadingManager: \"{}\" could not be loaded; closing the loading screen", op.scene());
  ui::Toast::Show(kFailedToast);
  game_object().SetActive(false);
}

void LoadingManager::SwitchScene() {
  if (operation) operation->allow_scene_activation = true;
}

double LoadingManager::ScheduledRestart() const {
  const double now = Time::Now();
  if (first_restart_ < 0.0 || now + kTimeSlack < first_restart_) return now;
  const double periods = std::floor((now - first_restart_ + kTimeSlack) / kMarksPeriod);
  return first_restart_ + periods * kMarksPeriod;
}

void LoadingManager::StartLoading() {
  last_restart_ = ScheduledRestart();
  if (marks_done_) return;
  for (ui::Image* image : loadingImages) {
    if (image) image->game_object().SetActive(false);
  }
  // The repeating call goes on while the overlay is hidden; there is nothing to reveal then.
  if (!game_object().ActiveInHierarchy()) return;
  StartRoutine(Reveal(last_restart_));
}

Routine LoadingManager::Reveal(double from) {
  // A reveal still running when the next one starts keeps going alongside it.
  for (size_t k = 0; k < loadingImages.size(); ++k) {
    const double due = from + kMarkStep * static_cast<double>(k + 1);
    co_await WaitSeconds{std::max(0.0, due - Time::Now())};
    // A restart at or after this mark's moment has hidden it already (four marks: the last one
    // falls on the next restart, which begins again from a blank row).
    if (due <= last_restart_ + kTimeSlack) continue;
    if (marks_done_) co_return;  // the row already stands full
    if (loadingImages[k]) loadingImages[k]->game_object().SetActive(true);
  }
}

MD_COMPONENT(LoadingManager);

}  // namespace md
