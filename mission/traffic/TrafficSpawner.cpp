/*
 * Keeps a limited population of lane-following cars near this object through one repeating Tick.
 * Each Tick first prunes the handle list by existence and distance, then adds at most one car at a
 * random spot on a random lane. The pruning has to come first, since both the car limit and the
 * spacing test rely on the surviving handles. The cars are tracked by handle, so one destroyed
 * elsewhere simply fails to resolve and drops out.
 */
#include "mission/traffic/TrafficSpawner.h"

#include "mission/traffic/TrafficCar.h"
#include "mission/traffic/TrafficLane.h"
#include "mission/object_helpers.h"
#include "platform/log.h"

namespace md {

void TrafficSpawner::Describe(ClassBuilder<TrafficSpawner>& c) {
  c.Field("carTemplates", &TrafficSpawner::carTemplates);
  c.Field("maxCars", &TrafficSpawner::maxCars);
  c.Field("spawnRadius", &TrafficSpawner::spawnRadius);
  c.Field("minSpawnDistance", &TrafficSpawner::minSpawnDistance);
  c.Field("despawnRadius", &TrafficSpawner::despawnRadius);
  c.Field("spawnInterval", &TrafficSpawner::spawnInterval);
  c.Field("spacing", &TrafficSpawner::spacing);
  c.Op("Tick", &TrafficSpawner::Tick);
}

// The name given here is the one Describe registers with c.Op.
void TrafficSpawner::OnStart() { InvokeRepeating("Tick", 0.0, spawnInterval); }

// Only the handles are dropped; the cars themselves are not destroyed here.
void TrafficSpawner::OnDestroy() { cars_.clear(); }

void TrafficSpawner::Tick() {
  Runtime& rt = Runtime::Current();
  const Vec3 here = game_object().Position();
  // Forget cars that are gone (destroyed with a scene, at a lane's end); remove far ones. Each
  // car is found by its handle, never by a walk over the scene.
  std::vector<ObjectHandle> alive;
  for (ObjectHandle h : cars_) {
    GameObject* car = rt.Resolve(h);
    if (!car) continue;
    // By default this limit (150 m) lies beyond spawnRadius (110 m), so a car created at the outer
    // edge is not removed straight away. Keep that gap when tuning either value.
    if (glm::length(car->Position() - here) > despawnRadius) {
      Destroy(car);
      continue;
    }
    alive.push_back(h);
  }
  cars_ = std::move(alive);
  if (carTemplates.empty() || static_cast<int>(cars_.size()) >= maxCars) return;

  std::vector<TrafficLane*> lanes;
  for (TrafficLane* l : rt.LiveComponents<TrafficLane>()) {
    // Two points make the shortest lane with a segment to drive along.
    if (l->points.size() >= 2) lanes.push_back(l);
  }
  if (lanes.empty()) return;
  // A few tries for a free place in reach; one car per tick keeps the work per frame small.
  for (int attempt = 0; attempt < 6; ++attempt) {
    TrafficLane* lane = lanes[static_cast<size_t>(RandomIndex(0, static_cast<int>(lanes.size())))];
    const float s = RandomRange(0.0f, lane->Length());
    const Vec3 p = lane->PointAt(s);
    const float d = glm::length(p - here);
    // Distance is measured in a straight line from this object, not along the lane. With the
    // defaults, a spot at 20 m or 120 m is rejected and one at 60 m goes on to the spacing test.
    if (d < minSpawnDistance || d > spawnRadius) continue;
    bool free = true;
    for (ObjectHandle h : cars_) {
      // Spacing is also a straight line, so cars on neighbouring lanes block a spot too.
      if (GameObject* car = rt.Resolve(h)) free = free && glm::length(car->Position() - p) > spacing;
    }
    if (GameObject* player = rt.FindWithTag("Player")) free = free && glm::length(player->Position() - p) > spacing;
    if (!free) continue;
    const Template* t = carTemplates[static_cast<size_t>(RandomIndex(0, static_cast<int>(carTemplates.size())))];
    // An empty template slot ends this tick without a car; the next tick draws again.
    if (!t) return;
    GameObject* car = rt.Instantiate(*t, p, Quat(1, 0, 0, 0));
    if (!car) return;
    TrafficCar* driver = car->GetComponent<TrafficCar>();
    if (!driver) driver = car->AddComponent<TrafficCar>();
    driver->lane = lane;
    driver->distance = s;
    // Lane speed is in km/h and car speed in m/s: 40 / 3.6 is about 11.1.
    driver->speed = lane->speed / 3.6f;
    // Place reads the lane and distance, so both must be set before it.
    driver->Place();
    cars_.push_back(car->handle());
    return;
  }
}

MD_COMPONENT(TrafficSpawner);

}  // namespace md
