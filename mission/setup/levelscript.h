#pragma once
// The level's sequencer: plays the first cutscene, the station cutscene that hands control to the
// player, and the final cutscene at the finish; and runs the fire-fighting sequence of a fire
// level. A cutscene counts as ended when the state of its animation controller (on the first
// child of the cutscene object) has played once, and only while the cutscene is shown.

#include "platform/registry.h"
#include "platform/routine.h"

#include <vector>

namespace md {

class Animator;

class levelscript : public Component {
 public:
  static inline levelscript* instance = nullptr;
  static void Describe(ClassBuilder<levelscript>& c);

  GameObject* firstCutScene = nullptr;
  GameObject* StationCutScene = nullptr;
  GameObject* FinalCutScene = nullptr;
  GameObject* firstCutCamera = nullptr;
  Animator* firstAnimator = nullptr;
  Animator* stationAnimator = nullptr;
  Animator* finalAnimator = nullptr;
  GameObject* extraCanvas = nullptr;
  GameObject* fade2 = nullptr;
  GameObject* map = nullptr;
  bool firstend = false;
  bool stationend = false;
  bool finalend = false;
  GameObject* barriers = nullptr;
  std::vector<GameObject*> fire;
  GameObject* water = nullptr;
  bool carorheliLevel = false;

  void OnStart() override;
  void OnUpdate() override;

  void FadeOn();
  void firstcutoff();
  void FadeOn2();
  // The player reached the finish.
  void FinalCutSceneFun();
  // The fire-fighting sequence: 7 s from the fire-fighter's arrival to the mission's completion.
  Routine FireOff();
  // Starts FireOff on this component (unless the level has no fires to put out).
  void StartFireOff();

 private:
  static bool Ended(const GameObject* cutscene, const Animator* animator);
};

}  // namespace md
