#pragma once
// The two tabs of the mission's pause menu: "general" (resume, restart, home) and "settings".
// The caption of the active tab's button is green, the other white.

#include "platform/registry.h"

namespace md {

class settingGamePlay : public Component {
 public:
  static inline settingGamePlay* instance = nullptr;
  static void Describe(ClassBuilder<settingGamePlay>& c);

  static constexpr Color kActiveCaption{0.0f, 1.0f, 0.2f, 1.0f};
  static constexpr Color kInactiveCaption{1.0f, 1.0f, 1.0f, 1.0f};

  // Tab buttons; their first text (on them or below) is the caption that is coloured.
  GameObject* general_Button = nullptr;
  GameObject* setting_Button = nullptr;
  GameObject* generalPanel = nullptr;
  GameObject* settingPanel = nullptr;

  void OnCreate() override;
  void generalButton_Clicked();
  void settingButton_Clicked();
  void SaveSettings_GamePlay();

 private:
  void MarkActive(bool general);
};

}  // namespace md
