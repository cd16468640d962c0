#include "mission/Minimap.h"

#include "platform/runtime.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace md {

void Minimap::Describe(ClassBuilder<Minimap>& c) {
  c.Field("finish", &Minimap::finish);
  c.Field("playerMarker", &Minimap::playerMarker);
  c.Field("finishMarker", &Minimap::finishMarker);
  c.Field("trafficMarkers", &Minimap::trafficMarkers);
  c.Field("range", &Minimap::range);
}

Vec2 Minimap::MapOffset(const Vec3& centre, const Vec3& point, float range, float half_size,
                        bool* on_rim) {
  Vec2 d(point.x - centre.x, point.z - centre.z);
  const float len = glm::length(d);
  const float r = std::max(range, 1.0f);
  const bool rim = len > r;
  if (on_rim) *on_rim = rim;
  if (rim) d *= r / len;
  return d * (half_size / r);
}

void Minimap::OnLateUpdate() {
  // Ten refreshes a second read as smooth on a map this small. The player and the traffic come
  // from the runtime's tag index, so a refresh costs the cars, not the scene.
  since_refresh_ += Time::UnscaledDelta();
  if (since_refresh_ < kRefreshSeconds) return;
  since_refresh_ = 0.0;
  GameObject* player = Runtime::Current().FindWithTag("Player");
  if (!player) return;
  const Vec3 centre = player->Position();
  auto* own = gameObject().GetComponent<ui::RectTransform>();
  const float half = own ? std::min(own->sizeDelta.x, own->sizeDelta.y) * 0.5f - 10.0f : 90.0f;
  if (playerMarker) {
    playerMarker->anchoredPosition = Vec2(0.0f);
    // The marker turns with the vehicle's heading (north up).
    const Vec3 f = player->Forward();
    playerMarker->transform().local_rotation =
        glm::angleAxis(std::atan2(-f.x, f.z), Vec3(0, 0, 1));
  }
  if (finishMarker && finish) {
    finishMarker->anchoredPosition = MapOffset(centre, finish->Position(), range, half);
  }
  if (!trafficMarkers.empty()) {
    const auto cars = Runtime::Current().FindObjectsWithTag("TrafficCar");
    size_t used = 0;
    for (GameObject* car : cars) {
      if (used == trafficMarkers.size()) break;
      bool rim = false;
      const Vec2 at = MapOffset(centre, car->Position(), range, half, &rim);
      if (rim) continue;  // only cars within range
      ui::RectTransform* dot = trafficMarkers[used++];
      if (!dot) continue;
      dot->anchoredPosition = at;
      dot->gameObject().SetActive(true);
    }
    for (size_t i = used; i < trafficMarkers.size(); ++i) {
      if (trafficMarkers[i]) trafficMarkers[i]->gameObject().SetActive(false);
    }
  }
}

MD_COMPONENT(Minimap);

}  // namespace md
