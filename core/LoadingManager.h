#pragma once
// The loading screen of a scene: loads the next scene in the background, shows its progress and
// lets the player enter it with a button once it is ready. Callers show their loading overlay
// first and then call LoadLevel through `instance` (registered when the overlay is shown).

#include "platform/registry.h"
#include "platform/runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace md {

namespace ui {
class Button;
class Image;
class Slider;
class Text;
}  // namespace ui

class LoadingManager : public Component {
 public:
  static inline LoadingManager* instance = nullptr;
  static void Describe(ClassBuilder<LoadingManager>& c);

  std::vector<ui::Image*> loadingImages;  // the loading marks, revealed one after another
  ui::Slider* loadingBar = nullptr;
  ui::Text* loadingText = nullptr;
  ui::Button* LoadButton = nullptr;
  GameObject* lod = nullptr;  // the wait indicator, hidden once the scene is ready
  std::shared_ptr<SceneLoadOperation> operation;

  void OnCreate() override;
  void OnStart() override;

  void LoadLevel(std::string name);
  void SwitchScene();
  void StartLoading();

 private:
  Routine Load(std::string name);
  Routine Reveal();
};

}  // namespace md
