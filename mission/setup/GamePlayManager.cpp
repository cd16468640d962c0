/*
 * Builds one mission from two stored numbers, then keeps its vehicle on the ground. OnCreate wakes
 * the level, finds the start point and creates the vehicle; OnStart places it, schedules
 * HideDrivingView and sets up the edge walls. After that OnUpdate looks below the vehicle and
 * calls ReturnToRoad when nothing has been there for a while. Setup can stop early, so later steps
 * test levelPrefab, playerPosition and playerPrefab before use. awaiting_hand_over_ goes up in
 * HideDrivingView and down in SetPlayerControl(true), and the watch rests in between.
 */
#include "mission/setup/GamePlayManager.h"

#include "core/keys.h"
#include "mission/object_helpers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_vehicle.h"
#include "platform/render/assets.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime.h"
#include "platform/ui/toast.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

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
  // OnStart schedules HideDrivingView by its name as a string, so the names given here and there
  // have to stay equal.
  c.Op("TraficSIn", &GamePlayManager::TraficSIn);
  c.Op("TraficSOut", &GamePlayManager::TraficSOut);
  c.Op("HideDrivingView", &GamePlayManager::HideDrivingView);
}

void GamePlayManager::OnCreate() {
  BindInstance(instance);
  levelNum = keys::kCurrentLevel.Get();
  // The menus always store a valid level and vehicle; a damaged store must not crash the
  // mission, so an out-of-range number plays the first level or vehicle instead.
  int level = levelNum;
  // Stored numbers count from 1 and the list from 0, so level 3 is levels[2]. The range tests come
  // first, which keeps the index valid. levelNum keeps the stored number even when level 1 is
  // played in its place.
  if (level < 1 || level > static_cast<int>(levels.size()) || !levels[level - 1]) {
    Log::Error("GamePlayManager: level {} is not in the scene; playing level 1", levelNum);
    level = 1;
  }
  // The fallback to level 1 has not been tested yet: the list may be empty or its first entry
  // null.
  if (levels.empty() || !levels[level - 1]) return;
  levelPrefab = levels[level - 1];
  // Has to come before the vehicle is created, because DayNightSetting stores day or night as the
  // level wakes, for the vehicle's lights to read.
  levelPrefab->SetActive(true);
  playerPosition = levelPrefab->ChildCount() > 0 ? levelPrefab->Child(0) : levelPrefab;

  int vehicle = keys::kVehicle.Get();
  if (vehicle < 1 || vehicle > static_cast<int>(players_Array.size()) || !players_Array[vehicle - 1]) {
    Log::Error("GamePlayManager: vehicle {} does not exist; using vehicle 1", vehicle);
    vehicle = 1;
  }
  if (players_Array.empty() || !players_Array[vehicle - 1]) return;
  playerPrefab = Runtime::Current().Instantiate(*players_Array[vehicle - 1], playerPosition->Position(),
                                                playerPosition->Rotation());
  // One name whatever the model, so scripts and tools find the player's vehicle as "Player".
  if (playerPrefab) playerPrefab->SetName("Player");
}

void GamePlayManager::OnStart() {
  if (playerPrefab && playerPosition) {
    if (auto* rb = playerPrefab->GetComponent<Rigidbody>()) {
      rb->MovePosition(playerPosition->Position(), playerPosition->Rotation());
    } else {
      playerPrefab->SetPosition(playerPosition->Position());
      playerPrefab->SetRotation(playerPosition->Rotation());
    }
  }
  Invoke("HideDrivingView", 0.1);
  SetEdgeBarriers(keys::kWorldEdge.Get() == keys::kWorldEdgeBarriers);
}

// Removes the old walls first, so repeated calls never stack them, and a call with false only
// removes.
void GamePlayManager::SetEdgeBarriers(bool on) {
  if (edge_barriers_ && !edge_barriers_->IsDestroyed()) Runtime::Current().Destroy(edge_barriers_);
  edge_barriers_ = nullptr;
  if (!on || !levelPrefab) return;
  // The box round every piece of ground of the level, in the world.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const BoxCollider* box : levelPrefab->GetComponentsInChildren<BoxCollider>()) {
    if (box->isTrigger || !box->game_object().CompareTag("Ground")) continue;
    const glm::mat4 m = box->game_object().LocalToWorld();
    // The three bits of the corner number choose the signs: 5 is binary 101, giving +x, -y, +z. A
    // turned box can have its extreme at any corner, so all eight are taken into the world.
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 c = box->center + box->size * 0.5f *
                                       Vec3(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
      const Vec3 w(m * glm::vec4(c, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  // lo starts at the largest float and hi at its negative, so they are still crossed here if no
  // ground box was counted.
  if (lo.x > hi.x) {
    Log::Warn("GamePlayManager: level {} has no ground to put barriers round", levelPrefab->name());
    return;
  }
  edge_barriers_ = Runtime::Current().CreateObject("EdgeBarriers");
  edge_barriers_->SetParent(levelPrefab);
  const auto mesh = Assets::GetMesh("Cube");
  const auto material = Assets::GetMaterial("materials/building.json");
  // Low walls standing on the rim, a metre thick, just inside it so a wheel cannot slip past.
  constexpr float kHeight = 1.6f, kThick = 1.0f;
  const Vec3 size(hi.x - lo.x, kHeight, hi.z - lo.z);
  const Vec3 mid((lo.x + hi.x) * 0.5f, hi.y + kHeight * 0.5f, (lo.z + hi.z) * 0.5f);
  // Each wall's centre lies half a thickness inside the rim: with hi.z at 100 the north wall is
  // centred on 99.5 and covers 99 to 100.
  const struct {
    const char* name;
    Vec3 at, extent;
  } walls[] = {
      {"North", {mid.x, mid.y, hi.z - kThick * 0.5f}, {size.x, kHeight, kThick}},
      {"South", {mid.x, mid.y, lo.z + kThick * 0.5f}, {size.x, kHeight, kThick}},
      {"East", {hi.x - kThick * 0.5f, mid.y, mid.z}, {kThick, kHeight, size.z}},
      {"West", {lo.x + kThick * 0.5f, mid.y, mid.z}, {kThick, kHeight, size.z}},
  };
  for (const auto& w : walls) {
    GameObject* wall = Runtime::Current().CreateObject(w.name);
    wall->SetParent(edge_barriers_);
    wall->SetPosition(w.at);
    auto* collider = wall->AddComponent<BoxCollider>();
    collider->size = w.extent;
    collider->Changed();
    // The mesh sits on a child so that its scale stretches only the picture, not the wall's
    // collider, which already has its full size.
    GameObject* look = Runtime::Current().CreateObject("Mesh");
    look->SetParent(wall);
    look->SetPosition(w.at);
    look->transform().local_scale = w.extent;
    auto* r = look->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material = material;
    r->color = Color(0.95f, 0.55f, 0.15f, 1.0f);
    r->isStatic = true;
  }
  Log::Info("GamePlayManager: barriers round the ground from ({:.0f}, {:.0f}) to ({:.0f}, {:.0f})", lo.x, lo.z, hi.x, hi.z);
}

void GamePlayManager::OnUpdate() {
  // The world has edges the roads do not fence: a vehicle that leaves the ground (over the rim,
  // into empty space) comes back on the road at once instead of falling while the clock runs.
  if (awaiting_hand_over_ || !playerPrefab || playerPrefab->IsDestroyed()) return;
  auto* body = playerPrefab->GetComponent<Rigidbody>();
  if (!body || body->isKinematic) return;
  const Vec3 at = playerPrefab->Position();
  RaycastHit hit;
  // The ray starts 1 m above the vehicle. Any hit clears the timer, but only one nearer than 4 m,
  // so within 3 m below the vehicle, records a place to return to; a hit at 10 m in mid-jump
  // leaves the old place standing.
  if (Physics::Raycast(at + Vec3(0, 1.0f, 0), Vec3(0, -1, 0), 300.0f, &hit, body)) {
    in_void_ = 0.0f;
    if (hit.distance < 4.0f) {
      last_ground_ = at;
      has_ground_ = true;
    }
    return;
  }
  in_void_ += static_cast<float>(Time::Delta());
  if (in_void_ < kVoidSeconds) return;
  in_void_ = 0.0f;
  ReturnToRoad();
  ui::Toast::Show(std::string(kBackOnRoad), 2.5);
}

// Picks the place in order of preference: the nearest route point, the level's start point, then
// the last ground or, without one, the current position.
void GamePlayManager::ReturnToRoad() {
  if (!playerPrefab || playerPrefab->IsDestroyed()) return;
  const Vec3 from = has_ground_ ? last_ground_ : playerPrefab->Position();
  Vec3 place = playerPosition ? playerPosition->Position() : from;
  Quat facing = playerPosition ? playerPosition->Rotation() : playerPrefab->Rotation();
  const DrivingRoute* route = nullptr;
  if (levelPrefab) {
    for (const DrivingRoute* r : levelPrefab->GetComponentsInChildren<DrivingRoute>(true)) {
      // A route needs two points to have a segment; the first one that does is used.
      if (r->points.size() >= 2) {
        route = r;
        break;
      }
    }
  }
  if (route) {
    // The nearest point on the route's segments, flat.
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 1 < route->points.size(); ++i) {
      const Vec3 a = route->WorldPoint(i), b = route->WorldPoint(i + 1);
      Vec3 ab = b - a;
      ab.y = 0.0f;
      const float len2 = glm::dot(ab, ab);
      // Segments shorter than 1 cm on the flat have no usable direction, and a zero length would
      // divide by zero below.
      if (len2 < 1e-4f) continue;
      Vec3 af = from - a;
      af.y = 0.0f;
      // The share of the segment covered, held to its ends. From (0,0,0) to (10,0,0) with the
      // vehicle at (4,0,3), t is 40 / 100 = 0.4, the point is (4,0,0), the distance 3 and the
      // facing 90 degrees, towards +x.
      const float t = std::clamp(glm::dot(af, ab) / len2, 0.0f, 1.0f);
      const Vec3 p = a + (b - a) * t;
      const float d = glm::length(Vec3(from.x - p.x, 0.0f, from.z - p.z));
      if (d < best) {
        best = d;
        place = p;
        facing = glm::angleAxis(std::atan2(ab.x, ab.z), Vec3(0, 1, 0));
      }
    }
  }
  // Dropped from just above the road, so the wheels settle on it.
  RaycastHit ground;
  // Searches from 20 m above the place to 40 m below it; without a hit the height found so far
  // stands.
  if (Physics::Raycast(place + Vec3(0, 20.0f, 0), Vec3(0, -1, 0), 60.0f, &ground,
                       playerPrefab->GetComponent<Rigidbody>())) {
    place.y = ground.point.y;
  }
  place.y += 0.6f;
  if (auto* rb = playerPrefab->GetComponent<Rigidbody>()) {
    rb->MovePosition(place, facing);
    // Without this the vehicle would carry its falling speed and spin to the new place.
    rb->SetVelocity(Vec3(0.0f));
    rb->SetAngularVelocity(Vec3(0.0f));
  } else {
    playerPrefab->SetPosition(place);
    playerPrefab->SetRotation(facing);
  }
  last_ground_ = place;
  has_ground_ = true;
  Log::Info("GamePlayManager: the vehicle left the world; back on the road at ({:.0f}, {:.0f})", place.x, place.z);
}

void GamePlayManager::HideDrivingView() {
  if (vehicleCamera) vehicleCamera->SetActive(false);
  if (vehicleCanvas) vehicleCanvas->SetActive(false);
  // The vehicle waits for the hand-over with its brakes on (keyboard, scripts and autopilot too).
  SetPlayerControl(false);
  // Raised here and not in SetPlayerControl(false), so merely holding the vehicle does not count
  // as waiting for the hand-over.
  awaiting_hand_over_ = true;
}

void GamePlayManager::SetPlayerControl(bool on) {
  // Cleared before the vehicle is looked at, so the waiting ends even if the vehicle is gone.
  if (on) awaiting_hand_over_ = false;
  if (!playerPrefab || playerPrefab->IsDestroyed()) return;
  if (auto* vc = playerPrefab->GetComponent<VehicleController>()) {
    if (on) vc->EnableControl();
    else vc->DisableControl();
  }
}

void GamePlayManager::TraficSIn() {
  if (!TraficSpaw || !vehicleCamera || vehicleCamera->ChildCount() == 0 ||
      vehicleCamera->Child(0)->ChildCount() == 0) {
    Log::Warn("GamePlayManager: no traffic spawner or camera rig anchor to attach it to");
    return;
  }
  TraficSpaw->SetParent(vehicleCamera->Child(0)->Child(0));
  // Zeroed after the change of parent, so the spawner sits exactly on the anchor.
  TraficSpaw->transform().local_position = Vec3(0.0f);
}

void GamePlayManager::TraficSOut() {
  if (TraficSpaw) SetParentKeepWorld(*TraficSpaw, nullptr);
}

MD_COMPONENT(GamePlayManager);

}  // namespace md
