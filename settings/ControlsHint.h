#pragma once
// The controls hint of the player's first mission: once the vehicle is handed over and the
// opening's texts are gone, a plate under the HUD's top row, above the vehicle, says how to drive in the chosen control mode (tilt, wheel or on-screen
// buttons) and, where there is a keyboard, which keys drive. GOT IT closes it; so does driving on
// for kShowSeconds. Either way it is not shown again ("ControlsHintSeen"). A mission quit before
// that shows it again next time, and so does a copter's mission (the copter has controls of its
// own), which leaves it for the next car's. It takes no taps beyond its own button and the pedals
// stay free.

#include "platform/registry.h"

#include <vector>

namespace md {

namespace ui {
class Text;
}

class ControlsHint : public Component {
 public:
  static void Describe(ClassBuilder<ControlsHint>& c);

  static constexpr float kShowSeconds = 20.0f;
  static constexpr const char* kTiltText = "Tilt to steer, pedals to drive.";
  static constexpr const char* kWheelText = "Turn the wheel to steer, pedals to drive.";
  static constexpr const char* kButtonsText = "Arrows to steer, pedals to drive.";

  GameObject* panel = nullptr;      // the plate, hidden until shown
  GameObject* after = nullptr;      // the opening's overlay: the plate waits for it to hide
  ui::Text* touchText = nullptr;    // how the chosen mode drives on screen
  GameObject* keysRow = nullptr;    // the keys' row, shown where there is a keyboard
  std::vector<ui::Text*> keyTexts;  // the five driving actions' keys, in their order
  float shownFor = 0.0f;            // seconds the plate has been up

  void OnStart() override;
  void OnUpdate() override;
  // GOT IT.
  void Dismiss();

 private:
  void Show();
  enum class Phase { kWaitingForOpening, kWaitingForHandOver, kShown, kDone };
  Phase phase_ = Phase::kWaitingForOpening;
};

}  // namespace md
