#pragma once
// The mission's minimap: a north-up radar centred on the player's vehicle. The finish shows as a
// marker (held on the rim, pointing the way, while it is out of range), nearby traffic as dots and
// the level's road (its route, sampled every few metres) as a faint trail beneath them.

#include "platform/registry.h"

#include <vector>

namespace md {
namespace ui { class RectTransform; }

class Minimap : public Component {
 public:
  static void Describe(ClassBuilder<Minimap>& c);

  GameObject* finish = nullptr;                   // the finish marker in the world
  ui::RectTransform* playerMarker = nullptr;
  ui::RectTransform* finishMarker = nullptr;
  std::vector<ui::RectTransform*> trafficMarkers;  // a pool; unused ones are hidden
  float range = 150.0f;                           // metres from the centre to the rim

  void OnLateUpdate() override;

  // Where a world point shows on a map of `half_size` pixels from centre to rim, relative to the
  // centre (x east, y north), for a player at `centre`. Points beyond `range` stay on the rim.
  static Vec2 MapOffset(const Vec3& centre, const Vec3& point, float range, float half_size,
                        bool* on_rim = nullptr);

 private:
  // The road's dots, made once from the level's route and laid beneath the markers.
  void BuildStreets();
  static constexpr double kRefreshSeconds = 0.1;
  static constexpr float kStreetStep = 8.0f;  // metres between the road's dots
  std::vector<Vec3> street_points_;
  std::vector<ui::RectTransform*> street_dots_;
  bool streets_built_ = false;
  double since_refresh_ = kRefreshSeconds;  // the first frame refreshes at once
};

}  // namespace md
