#pragma once
// Turns the "Game Play" scene into one mission: wakes the level chosen in "CurrentLevel", creates
// the vehicle chosen in "Vehicle" at the level's start point (the level object's first child),
// and hides the player's camera and controls 0.1 s later so the cutscenes own the screen. It also
// hands the road traffic to the player's camera rig and takes it back.

#include "platform/registry.h"

#include <string_view>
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
  void OnUpdate() override;

  // The traffic spawner rides on the camera rig (the first child of its first child).
  void TraficSIn();
  // The traffic spawner stays where it is, on its own.
  void TraficSOut();
  void HideDrivingView();
  // Gives the player's vehicle to the player (the station cutscene's end) or holds it.
  void SetPlayerControl(bool on);
  // The opening has taken the vehicle away and not yet handed it over: the mission clock stands,
  // so a skipped cutscene does not cost the player the seconds of the get-ready phase.
  bool AwaitingHandOver() const { return awaiting_hand_over_; }
  // Puts the player's vehicle back on the road: at the point of the level's route nearest to
  // where it last had ground under it, facing along the route, standing.
  void ReturnToRoad();

  static constexpr float kVoidSeconds = 0.4f;  // this long with nothing below: off the world
  static constexpr std::string_view kBackOnRoad = "Off the map! Back on the road";

 private:
  bool awaiting_hand_over_ = false;
  Vec3 last_ground_{0.0f};
  bool has_ground_ = false;
  float in_void_ = 0.0f;  // seconds the vehicle has had nothing below it
};

}  // namespace md
