/*
 * Builds the mission in steps that share playerPosition and playerPrefab. OnCreate resolves the
 * stored numbers to a level and a vehicle, and OnStart sets that vehicle on the start point again
 * and schedules HideDrivingView. From then on the vehicle is held until SetPlayerControl(true) is
 * called. The traffic methods work apart from this and only move the spawner on and off the camera
 * rig.
 */
#include "mission/GamePlayManager.h"

#include "core/keys.h"
#include "mission/scene_math.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_vehicle.h"

namespace md {

void GamePlayManager::Describe(ClassBuilder<GamePlayManager>& c) {
  c.Field("levels", &GamePlayManager::levels);
  c.Field("players_Array", &GamePlayManager::players_Array);
  c.Field("playerPosition", &GamePlayManager::playerPosition);
  c.Field("playerPrefab", &GamePlayManager::playerPrefab);
  c.Field("levelPrefab", &GamePlayManager::levelPrefab);
  c.Field("vehicleCanvas", &GamePlayManager::vehicleCanvas);
  c.Field("vehicleCamera", &GamePlayManager::vehicleCamera);
  c.Field("TraficSpaw", &GamePlayManager::TraficSpaw);
  c.Field("levelNum", &GamePlayManager::levelNum);
  c.Field("finishPoint", &GamePlayManager::finishPoint);
  c.Op("TraficSIn", &GamePlayManager::TraficSIn);
  c.Op("TraficSOut", &GamePlayManager::TraficSOut);
  // The name has to stay the same as the string OnStart passes to Invoke.
  c.Op("HideDrivingView", &GamePlayManager::HideDrivingView);
}

void GamePlayManager::OnCreate() {
  BindInstance(instance);
  levelNum = keys::kCurrentLevel.Get();
  // The menus always store a valid level and vehicle; a damaged store must not crash the
  // mission, so an out-of-range number plays the first level or vehicle instead.
  int level = levelNum;
  // Stored numbers count from 1 and slots from 0, so level 3 is levels[2]. The range tests come
  // first, so the slot is read only for a number that fits: with 10 levels, 0 and 11 both fall
  // back to 1. levelNum keeps the stored number; only the local copy changes.
  if (level < 1 || level > static_cast<int>(levels.size()) || !levels[level - 1]) {
    Log::Error("GamePlayManager: level {} is not in the scene; playing level 1", levelNum);
    level = 1;
  }
  // The fallback to level 1 can itself find an empty list or an empty slot. Leaving here means no
  // vehicle is created, which is why the later methods test playerPrefab before using it.
  if (levels.empty() || !levels[level - 1]) return;
  levelPrefab = levels[level - 1];
  levelPrefab->SetActive(true);
  // A level object without children serves as its own start point.
  playerPosition = levelPrefab->ChildCount() > 0 ? levelPrefab->Child(0) : levelPrefab;

  int vehicle = keys::kVehicle.Get();
  if (vehicle < 1 || vehicle > static_cast<int>(players_Array.size()) || !players_Array[vehicle - 1]) {
    Log::Error("GamePlayManager: vehicle {} does not exist; using vehicle 1", vehicle);
    vehicle = 1;
  }
  // By now the level is already awake, so a scene without a usable vehicle still shows its level.
  if (players_Array.empty() || !players_Array[vehicle - 1]) return;
  playerPrefab = Runtime::Current().Instantiate(*players_Array[vehicle - 1], playerPosition->Position(),
                                                playerPosition->Rotation());
  // One name whatever the model, so scripts and tools find the player's vehicle as "Player".
  if (playerPrefab) playerPrefab->SetName("Player");
}

void GamePlayManager::OnStart() {
  if (playerPrefab && playerPosition) {
    // A vehicle with a Rigidbody is placed through the body; one without is placed through its own
    // position and rotation.
    if (auto* rb = playerPrefab->GetComponent<Rigidbody>()) {
      rb->MovePosition(playerPosition->Position(), playerPosition->Rotation());
    } else {
      playerPrefab->SetPosition(playerPosition->Position());
      playerPrefab->SetRotation(playerPosition->Rotation());
    }
  }
  Invoke("HideDrivingView", 0.1);
}

void GamePlayManager::HideDrivingView() {
  if (vehicleCamera) vehicleCamera->SetActive(false);
  if (vehicleCanvas) vehicleCanvas->SetActive(false);
  // The vehicle waits for the hand-over with its brakes on (keyboard, scripts and autopilot too).
  SetPlayerControl(false);
}

// Does nothing when there is no vehicle, when it has been destroyed, or when it carries no
// VehicleController, so callers need not check first.
void GamePlayManager::SetPlayerControl(bool on) {
  if (!playerPrefab || playerPrefab->IsDestroyed()) return;
  if (auto* vc = playerPrefab->GetComponent<VehicleController>()) {
    if (on) vc->EnableControl();
    else vc->DisableControl();
  }
}

void GamePlayManager::TraficSIn() {
  // The order of the tests matters: each Child(0) is reached only after the count before it is
  // known not to be zero.
  if (!TraficSpaw || !vehicleCamera || vehicleCamera->ChildCount() == 0 ||
      vehicleCamera->Child(0)->ChildCount() == 0) {
    Log::Warn("GamePlayManager: no traffic spawner or camera rig anchor to attach it to");
    return;
  }
  TraficSpaw->SetParent(vehicleCamera->Child(0)->Child(0));
  // Must follow SetParent, because the zero offset is measured from the new parent and puts the
  // spawner right on the anchor.
  TraficSpaw->transform().local_position = Vec3(0.0f);
}

void GamePlayManager::TraficSOut() {
  // TraficSIn left the local position at zero, which without a parent would mean the world origin;
  // keeping the world placement leaves the spawner where the rig had carried it.
  if (TraficSpaw) SetParentKeepWorld(*TraficSpaw, nullptr);
}

MD_COMPONENT(GamePlayManager);

}  // namespace md
