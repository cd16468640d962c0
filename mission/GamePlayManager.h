#pragma once
// Turns the "Game Play" scene into one mission: wakes the level chosen in "CurrentLevel", creates
// the vehicle chosen in "Vehicle" at the level's start point (the level object's first child),
// and hides the player's camera and controls 0.1 s later so the cutscenes own the screen. It also
// hands the road traffic to the player's camera rig and takes it back.

#include "platform/registry.h"

#include <vector>

namespace md {

class GamePlayManager : public Component {
 public:
  static inline GamePlayManager* instance = nullptr;
  static void Describe(ClassBuilder<GamePlayManager>& c);

  std::vector<GameObject*> levels;
  std::vector<const Template*> players_Array;
  GameObject* playerPosition = nullptr;
  ObjectRef playerPrefab;
  GameObject* levelPrefab = nullptr;
  GameObject* vehicleCanvas = nullptr;
  GameObject* vehicleCamera = nullptr;
  GameObject* TraficSpaw = nullptr;
  int levelNum = 0;
  GameObject* finishPoint = nullptr;

  void OnCreate() override;
  void OnStart() override;

  // The traffic spawner rides on the camera rig (the first child of its first child).
  void TraficSIn();
  // The traffic spawner stays where it is, on its own.
  void TraficSOut();
  void HideDrivingView();
  // Gives the player's vehicle to the player (the station cutscene's end) or holds it.
  void SetPlayerControl(bool on);
};

}  // namespace md
