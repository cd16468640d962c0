/*
 * Drives a car along its lane by one number, the distance travelled. Each physics step picks a
 * wanted speed from the lane and the road ahead, eases towards it, advances the distance, and
 * Place turns that into a position and heading.
 */
#include "mission/TrafficCar.h"

#include "mission/TrafficLane.h"
#include "mission/scene_math.h"
#include "platform/physics.h"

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
  gameObject().SetPosition(p);
  // A direction with no horizontal part has no heading, so the car keeps its last rotation.
  if (glm::length(Vec3(dir.x, 0, dir.z)) > 1e-4f) {
    gameObject().SetRotation(glm::angleAxis(glm::radians(YawDegrees(dir)), Vec3(0, 1, 0)));
  }
}

void TrafficCar::OnFixedUpdate() {
  if (!lane || lane->IsDestroyed() || !lane->IsActiveAndEnabled()) return;
  const float dt = static_cast<float>(Time::FixedStep());
  // From km/h to metres per second: 40 becomes about 11.1.
  float wanted = lane->speed / 3.6f;
  GameObject& self = gameObject();
  const Vec3 fwd = self.Forward();
  RaycastHit hit;
  const Vec3 nose = self.Position() + Vec3(0, 0.8f, 0) + fwd * halfLength;
  // With a lookAhead of 15, a hit at 9 m gives (9 - 3) / (15 - 3), half the wanted speed.
  // lookAhead has to be greater than 3.
  if (Physics::Raycast(nose, fwd, lookAhead, &hit, self.GetComponent<Rigidbody>())) {
    // Stop 3 m short of it; ease off from the edge of sight.
    wanted *= std::clamp((hit.distance - 3.0f) / (lookAhead - 3.0f), 0.0f, 1.0f);
  }
  // Gains at most 3 m/s each second but sheds up to 9, so braking is three times as strong.
  const float rate = wanted > speed ? 3.0f : 9.0f;
  speed += std::clamp(wanted - speed, -rate * dt, rate * dt);
  distance += speed * dt;
  // On a looping lane the distance just keeps growing, and PointAt wraps it.
  if (!lane->loop && distance >= lane->Length()) {
    Destroy(&self);
    return;
  }
  Place();
}

MD_COMPONENT(TrafficCar);

}  // namespace md
