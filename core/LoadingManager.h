#pragma once
// The loading screen of a scene: loads the next scene in the background, shows its progress and
// lets the player enter it with a button once it is ready. Callers show their loading overlay
// first and then call LoadLevel through `instance` (registered when the overlay is shown).
//
// Sits on the root of the loading overlay (content/templates/LoadingOverlay.json): a load that
// fails closes the overlay again, with a toast, so the player is back on the screen they were
// leaving instead of waiting forever.

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/runtime.h"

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

  // The load holds at this progress until activation is allowed.
  static constexpr float kReadyProgress = 0.9f;
  // Loading marks: the first restart this long after the manager's first frame, then one every
  // period; each restart reveals one mark per step. Once the scene can be entered the row stops
  // and stands full, so the screen reads as done while it waits for the player.
  static constexpr double kMarksFirst = 0.02;
  static constexpr double kMarksPeriod = 2.0;
  static constexpr double kMarkStep = 0.5;
  static constexpr const char* kFailedToast = "Loading failed. Please try again.";
  static constexpr const char* kReadyTitle = "READY";

  std::vector<ui::Image*> loadingImages;  // the loading marks, revealed one after another
  ui::Slider* loadingBar = nullptr;
  ui::Text* loadingText = nullptr;
  ui::Text* loadingTitle = nullptr;  // "LOADING" while it loads, kReadyTitle once it can be entered
  ui::Button* LoadButton = nullptr;
  GameObject* lod = nullptr;  // the wait indicator, hidden once the scene is ready
  std::shared_ptr<SceneLoadOperation> operation;

  void OnCreate() override;
  void OnStart() override;

  void LoadLevel(std::string name);
  void SwitchScene();
  void StartLoading();

 private:
  Routine Load(std::shared_ptr<SceneLoadOperation> op);
  Routine Reveal(double from);
  void ShowProgress(float raw_progress);
  void Fail(const SceneLoadOperation& op);
  // When the restart due now was scheduled (frames come a little late), so reveals keep to the
  // schedule at any frame rate.
  double ScheduledRestart() const;

  void ShowMarksDone();

  double first_restart_ = -1.0;  // game time of the first restart; < 0 before the first frame
  double last_restart_ = -1.0;
  bool marks_done_ = false;  // the shown load is ready: the row stands full
};

}  // namespace md
