#pragma once
// The main menu (the scene at build position 1). It undoes whatever paused the game before,
// seeds the thirty per-level star records on the first run, lets the back key toggle the exit
// dialog (Yes quits), and carries the privacy panel. Its Play button leaves for "Vehicle
// Selection" through the loading overlay (layout bindings).

#include "platform/registry.h"

namespace md {

class MainMenu : public Component {
 public:
  static void Describe(ClassBuilder<MainMenu>& c);

  // --- layout fields, in the game's declaration order ----------------------------------------
  GameObject* exitdlg = nullptr;
  GameObject* privacyPanel = nullptr;
  bool isExit = false;  // the exit dialog is up

  void OnStart() override;
  void OnUpdate() override;

  void ExitFun();
  void Yes();
  void No();
  void PrivacyActiveBtn();
  void PrivacySave();
  void PrivacyLink();
};

}  // namespace md
