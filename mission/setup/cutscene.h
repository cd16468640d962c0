#pragma once
// The opening's timing: 0.1 s in, the first two game things hide and the mission clock stops;
// at 5 s the mission description shows; at 15 s (or at once on Skip) the game things show, the
// opening's things hide and the clock runs. The scheduled steps still run after a skip.

#include "platform/registry.h"

#include <vector>

namespace md {

class cutscene : public Component {
 public:
  static void Describe(ClassBuilder<cutscene>& c);

  std::vector<GameObject*> gameThings;
  std::vector<GameObject*> cutSceneThings;
  int levelNum = 0;
  GameObject* Discription = nullptr;

  void OnStart() override;
  void SkipButton();

  void HideGame();
  void ShowDescription();
  void EndOpening();
};

}  // namespace md
