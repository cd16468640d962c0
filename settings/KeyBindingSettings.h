#pragma once
// The page of the settings where the player picks the keys of the five driving actions: a button
// per action shows its key; pressing it waits for the next key press, which becomes the action's
// key at once (stored and driving from then on). Escape gives up the wait; the keys the menus
// work with (Enter, Tab, F11, F12, Backspace) are refused. Two actions on one key are shown in
// red with a line that says so (the first of the two drives). RESET brings the defaults back.
// The page reads the stored keys each time it is shown.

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

  // One per action, in the order accelerate, brake, steer left, steer right, handbrake.
  std::vector<ui::Text*> keyTexts;
  ui::Text* statusText = nullptr;
  // The action waiting for its key ("steer_left"), empty while none waits.
  std::string listening;

  // True for the keys the menus need, which no action may take.
  static bool Reserved(std::string_view key);

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  // The action's button: wait for its new key ("accelerate", "brake", "steer_left", ...).
  void Listen(std::string action);
  void ResetKeys();

 private:
  void StopListening();
  void Use(const KeyBindings& bindings);
  void Show(const char* hint = nullptr);

  KeyBindings bindings_;
};

}  // namespace md
