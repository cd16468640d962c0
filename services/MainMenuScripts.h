#pragma once
// The ad kit's sample screens: each button asks for its placement's ad, then (most) load the
// next sample screen in the background.

#include "platform/registry.h"

namespace md {

class MainMenuScripts : public Component {
 public:
  static void Describe(ClassBuilder<MainMenuScripts>& c);
  void MainMenuPlay();
};

class PauseMenuScript : public Component {
 public:
  static void Describe(ClassBuilder<PauseMenuScript>& c);
  void PauseMenuPlay();
  void PauseMenu_HomePlay();
  void PauseMenu_RestartPlay();
  void Next_Scene();
};

class GameOverScript : public Component {
 public:
  static void Describe(ClassBuilder<GameOverScript>& c);
  void GOHome();
  void GO_NextPlay();
  void GO_RestartPlay();
};

}  // namespace md
