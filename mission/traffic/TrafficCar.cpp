#include "mission/traffic/TrafficCar.h"

#include "mission/traffic/TrafficLane.h"
#include "mission/object_helpers.h"
#include "platform/physics.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>

namespace md {

void TrafficCar::Describe(ClassBuilder<TrafficCar>& c) {
  c.Field("lane", &TrafficCar::lane);
  c.Field("distance", &TrafficCar::distance);
  c.Field("speed", &TrafficCar::speed);
  c.Field("lookAhead", &TrafficCar::lookAhead);
  c.Field("halfLength", &TrafficCar::halfLength);
}

void TrafficCar::Place() {
  if (!lane) return;
  Vec3 dir;
  const Vec3 p = lane->PointAt(distance, &dir);
  game_object().SetPosition(p);
  if (glm::length(Vec3(dir.x, 0, dir.z)) > 1e-4f) {
    game_object().SetRotation(glm::angleAxis(glm::radians(YawDegrees(dir)), Vec3(0, 1, 0)));
  }
}

std::optional<float> TrafficCar::PlayerAhead() const {
  if (!lane) return std::nullopt;
  const GameObject* player = Runtime::Current().FindWithTag("Player");
  if (!player) return std::nullopt;
  const GameObject& self = game_object();
  if (half_width_ < 0.0f) {
    const auto box = SolidBoxBounds(self);
    half_width_ = box ? std::max(std::abs(box->min.x), std::abs(box->max.x)) : 1.0f;
  }
  const auto player_box = SolidBoxBounds(*player);
  const Vec3 lo = player_box ? player_box->min : Vec3(-1.0f, 0.0f, -2.2f);
  const Vec3 hi = player_box ? player_box->max : Vec3(1.0f, 1.5f, 2.2f);
  const Quat inv = glm::inverse(player->Rotation());
  // Quick out: too far to matter.
  const float reach = halfLength + lookAhead;
  const float extent = glm::length(Vec3(std::max(-lo.x, hi.x), 0.0f, std::max(-lo.z, hi.z)));
  Vec3 d = player->Position() - self.Position();
  d.y = 0.0f;
  if (glm::length(d) > reach + extent + half_width_) return std::nullopt;
  // Walk the lane ahead in 1 m steps; the first point whose car-wide strip touches the player's
  // box (in the player's frame, height left out) is where this car must stop.
  const float clearance = half_width_ + 0.4f;
  for (float s = 0.0f; s <= reach; s += 1.0f) {
    const Vec3 local = inv * (lane->PointAt(distance + s) - player->Position());
    const float dx = std::max({lo.x - local.x, 0.0f, local.x - hi.x});
    const float dz = std::max({lo.z - local.z, 0.0f, local.z - hi.z});
    if (dx * dx + dz * dz <= clearance * clearance) return std::max(0.0f, s - halfLength);
  }
  return std::nullopt;
}

void TrafficCar::OnFixedUpdate() {
  if (!lane || lane->IsDestroyed() || !lane->IsActiveAndEnabled()) return;
  const float dt = static_cast<float>(Time::FixedStep());
  float wanted = lane->speed / 3.6f;
  GameObject& self = game_object();
  const Vec3 fwd = self.Forward();
  RaycastHit hit;
  const Vec3 nose = self.Position() + Vec3(0, 0.8f, 0) + fwd * halfLength;
  if (Physics::Raycast(nose, fwd, lookAhead, &hit, self.GetComponent<Rigidbody>())) {
    // Stop 3 m short of it; ease off from the edge of sight.
    wanted *= std::clamp((hit.distance - 3.0f) / (lookAhead - 3.0f), 0.0f, 1.0f);
  }
  // The player has the right of way: a standing or slow vehicle on or beside the lane is waited
  // for, also round a bend where the straight look above misses it.
  if (const auto gap = PlayerAhead()) {
    wanted = std::min(wanted, lane->speed / 3.6f * std::clamp((*gap - 3.0f) / (lookAhead - 3.0f), 0.0f, 1.0f));
  }
  const float rate = wanted > speed ? 3.0f : 9.0f;
  speed += std::clamp(wanted - speed, -rate * dt, rate * dt);
  distance += speed * dt;
  if (!lane->loop && distance >= lane->Length()) {
    Destroy(&self);
    return;
  }
  Place();
}

MD_COMPONENT(TrafficCar);

}  // namespace md
