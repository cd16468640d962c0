#pragma once
// The page of the settings where the player picks the keys and the gamepad controls of the five
// driving actions: a key button and a gamepad button per action show what drives it; pressing
// one waits for the next key press (or gamepad press), which becomes the action's at once (stored
// and driving from then on). Escape or the gamepad's East gives up either wait; the keys the menus
// work with (Enter, Tab, F11, F12, Backspace) and the gamepad's menu buttons (South, East, Back,
// Guide) are refused. Two actions on one key or one control are shown in red with a line that
// says so (the first of the two drives). RESET brings the defaults of both back. The page reads
// the stored choices each time it is shown.

#include "platform/key_bindings.h"
#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

namespace ui {
class Text;
}

class KeyBindingSettings : public Component {
 public:
  static void Describe(ClassBuilder<KeyBindingSettings>& c);

  static constexpr const char* kChooseHint = "Choose an action, then press its new key.";
  static constexpr const char* kWaitHint = "Press the new key (Escape cancels).";
  static constexpr const char* kRefusedHint = "That key works the menus. Press another one.";
  static constexpr const char* kClashHint = "Two actions share a key: only the first one gets it.";
  static constexpr const char* kWaitLabel = "...";
  static constexpr const char* kPadWaitHint = "Press the new gamepad button (Escape cancels).";
  static constexpr const char* kPadRefusedHint = "That button works the menus. Press another one.";
  static constexpr const char* kPadClashHint = "Two actions share a gamepad button: only the first one gets it.";

  // One per action, in the order accelerate, brake, steer left, steer right, handbrake.
  std::vector<ui::Text*> keyTexts;
  // The same for the gamepad's controls.
  std::vector<ui::Text*> padTexts;
  ui::Text* statusText = nullptr;
  // The action waiting for its key ("steer_left"), empty while none waits.
  std::string listening;
  // The action waiting for its gamepad control, empty while none waits.
  std::string listeningPad;

  // True for the keys the menus need, which no action may take.
  static bool Reserved(std::string_view key);
  // True for the gamepad's menu buttons, which no action may take.
  static bool ReservedPad(std::string_view button);

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  // The action's button: wait for its new key ("accelerate", "brake", "steer_left", ...).
  void Listen(std::string action);
  // The action's gamepad button: wait for its new control.
  void ListenPad(std::string action);
  // Both the keys and the gamepad's controls back to the defaults.
  void ResetKeys();

 private:
  void StopListening();
  void Use(const KeyBindings& bindings);
  void UsePad(const PadBindings& bindings);
  void TakeKey(std::string_view key);
  void TakePadButton(std::string_view button);
  void Show(const char* hint = nullptr);

  KeyBindings bindings_;
  PadBindings pad_;
};

}  // namespace md
