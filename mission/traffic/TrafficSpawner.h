#pragma once
// Keeps road traffic around itself (it rides on the player's camera rig once the player drives):
// up to `maxCars` cars from the templates on the active level's lanes, created out of the way
// between `minSpawnDistance` and `spawnRadius` from here and removed beyond `despawnRadius`.

#include "platform/registry.h"

#include <vector>

namespace md {

class TrafficSpawner : public Component {
 public:
  static void Describe(ClassBuilder<TrafficSpawner>& c);

  std::vector<const Template*> carTemplates;
  int maxCars = 6;
  float spawnRadius = 110.0f;
  float minSpawnDistance = 35.0f;
  float despawnRadius = 150.0f;
  float spawnInterval = 0.5f;
  float spacing = 16.0f;  // metres between cars at spawning

  size_t CarCount() const { return cars_.size(); }

  void OnStart() override;
  void OnDestroy() override;
  void Tick();

 private:
  std::vector<ObjectHandle> cars_;
};

}  // namespace md
