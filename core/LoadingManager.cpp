#include "core/LoadingManager.h"

#include "platform/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

namespace md {

void LoadingManager::Describe(ClassBuilder<LoadingManager>& c) {
  c.Field("loadingImages", &LoadingManager::loadingImages);
  c.Field("loadingBar", &LoadingManager::loadingBar);
  c.Field("loadingText", &LoadingManager::loadingText);
  c.Field("LoadButton", &LoadingManager::LoadButton);
  c.Field("lod", &LoadingManager::lod);
  c.Op("LoadLevel", &LoadingManager::LoadLevel);
  c.Op("SwitchScene", &LoadingManager::SwitchScene);
  c.Op("StartLoading", &LoadingManager::StartLoading);
}

void LoadingManager::OnCreate() { BindInstance(instance); }

void LoadingManager::OnStart() { InvokeRepeating("StartLoading", 0.02, 2.0); }

void LoadingManager::LoadLevel(std::string name) { StartRoutine(Load(std::move(name))); }

Routine LoadingManager::Load(std::string name) {
  auto op = Runtime::Current().LoadSceneAsync(name);
  op->allowSceneActivation = false;
  operation = op;
  while (!op->IsDone()) {
    if (op->Failed()) co_return;  // logged by the runtime; the button stays off
    const float p = std::clamp(op->Progress() / 0.9f, 0.0f, 1.0f);
    if (loadingBar) loadingBar->SetValue(p);
    if (loadingText) {
      loadingText->text = std::to_string(static_cast<int>(std::lround(p * 100.0f))) + " %";
    }
    if (op->Progress() >= 0.9f) {
      if (LoadButton) {
        LoadButton->interactable = true;
        if (GameObject* first = LoadButton->gameObject().Child(0)) first->SetActive(true);
      }
      if (lod) lod->SetActive(false);
    }
    co_await NextFrame{};
  }
}

void LoadingManager::SwitchScene() {
  if (operation) operation->allowSceneActivation = true;
}

void LoadingManager::StartLoading() {
  for (ui::Image* image : loadingImages) {
    if (image) image->gameObject().SetActive(false);
  }
  StartRoutine(Reveal());
}

Routine LoadingManager::Reveal() {
  // A reveal still running when the next one starts keeps going alongside it.
  for (ui::Image* image : loadingImages) {
    co_await WaitSeconds{0.5};
    if (image) image->gameObject().SetActive(true);
  }
}

MD_COMPONENT(LoadingManager);

}  // namespace md
