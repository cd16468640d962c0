/*
 * Redraws the map at a fixed interval by projecting world positions around the player through
 * MapOffset. The first refresh that finds a player also samples the route into points and creates
 * a limited pool of dots; later refreshes only move, show or hide those dots. Street and traffic
 * dots are handed out from the front of their pools, and the leftovers are hidden.
 */
#include "mission/hud/Minimap.h"

#include "platform/physics_vehicle.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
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
  // The floor of 1 keeps the divisions valid for a zero or negative range.
  const float r = std::max(range, 1.0f);
  const bool rim = len > r;
  if (on_rim) *on_rim = rim;
  // With range 150 and half_size 90, a point 300 m east is pulled in to 150 and lands at x = 90;
  // one at 75 m lands at 45.
  if (rim) d *= r / len;
  return d * (half_size / r);
}

void Minimap::BuildStreets() {
  // Set before the route is checked, so a level without a usable route is not searched again on
  // every refresh.
  streets_built_ = true;
  const DrivingRoute* route = Runtime::Current().FindObjectOfType<DrivingRoute>();
  if (!route || route->points.size() < 2) return;
  for (size_t i = 0; i + 1 < route->points.size(); ++i) {
    const Vec3 a = route->WorldPoint(i), b = route->WorldPoint(i + 1);
    const float len = glm::length(Vec3(b.x - a.x, 0.0f, b.z - a.z));
    // Spacing is measured on the ground. A 20 m segment gives points at 0, 8 and 16 m; its end
    // comes from the next segment's start, or from the push after the loop. A zero-length segment
    // adds nothing, so t / len never divides by zero.
    for (float t = 0.0f; t < len; t += kStreetStep) street_points_.push_back(a + (b - a) * (t / len));
  }
  street_points_.push_back(route->WorldPoint(route->points.size() - 1));
  // Enough dots for the part of the road within range; drawn first, so below every marker.
  const size_t pool = std::min<size_t>(street_points_.size(), static_cast<size_t>(2.0f * range / kStreetStep) * 3 + 8);
  // At range 150 the limit is 37 * 3 + 8 = 119 dots, however long the route.
  for (size_t i = 0; i < pool; ++i) {
    GameObject* dot = Runtime::Current().CreateObject("StreetDot" + std::to_string(i));
    dot->SetParent(&game_object());
    dot->SetSiblingIndex(i);
    auto* rect = dot->AddComponent<ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = Vec2(0.5f);
    rect->sizeDelta = Vec2(7.0f);
    auto* image = dot->AddComponent<ui::Image>();
    image->sprite = "Circle";
    image->color = Color(0.62f, 0.66f, 0.72f, 0.7f);
    image->raycastTarget = false;
    dot->SetActive(false);
    street_dots_.push_back(rect);
  }
}

void Minimap::OnLateUpdate() {
  // Ten refreshes a second read as smooth on a map this small. The player and the traffic come
  // from the runtime's tag index, so a refresh costs the cars, not the scene.
  since_refresh_ += Time::UnscaledDelta();
  if (since_refresh_ < kRefreshSeconds) return;
  since_refresh_ = 0.0;
  GameObject* player = Runtime::Current().FindWithTag("Player");
  // The timer is already reset, so a missing player is looked for again only after the next
  // interval.
  if (!player) return;
  const Vec3 centre = player->Position();
  auto* own = game_object().GetComponent<ui::RectTransform>();
  // The shorter side sets the radius, less a 10 pixel margin: 200 by 160 gives 70.
  const float half = own ? std::min(own->sizeDelta.x, own->sizeDelta.y) * 0.5f - 10.0f : 90.0f;
  if (playerMarker) {
    playerMarker->anchoredPosition = Vec2(0.0f);
    // The marker turns with the vehicle's heading (north up).
    const Vec3 f = player->Forward();
    // Positive angles turn anticlockwise on the map, hence the minus: facing east gives -90
    // degrees, a clockwise quarter turn.
    playerMarker->transform().local_rotation =
        glm::angleAxis(std::atan2(-f.x, f.z), Vec3(0, 0, 1));
  }
  if (!streets_built_) BuildStreets();
  size_t shown = 0;
  for (const Vec3& p : street_points_) {
    if (shown == street_dots_.size()) break;
    bool rim = false;
    const Vec2 at = MapOffset(centre, p, range, half, &rim);
    if (rim) continue;
    street_dots_[shown]->anchoredPosition = at;
    street_dots_[shown++]->game_object().SetActive(true);
  }
  // Dots left over from a fuller refresh would otherwise stay at their old places.
  for (size_t i = shown; i < street_dots_.size(); ++i) street_dots_[i]->game_object().SetActive(false);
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
      dot->game_object().SetActive(true);
    }
    for (size_t i = used; i < trafficMarkers.size(); ++i) {
      if (trafficMarkers[i]) trafficMarkers[i]->game_object().SetActive(false);
    }
  }
}

MD_COMPONENT(Minimap);

}  // namespace md
