#pragma once
// The ad kit's test panel: buttons for every placement, scene switches between the kit's test
// scenes, and the text that the scheduler's debug log fills (with DebugPackage set).

#include "platform/registry.h"

namespace md {
namespace ui {
class Text;
}

class TestCalling : public Component {
 public:
  static void Describe(ClassBuilder<TestCalling>& c);

  ui::Text* DebugText = nullptr;

  // The panel is where the debug log goes: while it is loaded, the hub writes to it.
  void OnCreate() override;
  void ClearLog();
  void MainMenu_Ads();
  void PauseMenuAds();
  void Pause_RestartAds();
  void Pause_HomeAds();
  void GameOver_HomeAds();
  void GameOver_NextAds();
  void GameOver_RestartAds();
  void FreeCash();
  void LoadTestScene();
  void LoadGameOver();
  void LoadMainMenu();
  void LoadPause();
};

}  // namespace md
