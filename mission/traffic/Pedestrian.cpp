/*
 * Walks an object towards points[index] in each physics step, by velocity if it has a moving body
 * and by position otherwise. Within 0.4 m on the flat, the step goes to choosing the next point
 * instead.
 */
#include "mission/traffic/Pedestrian.h"

#include "mission/object_helpers.h"
#include "platform/physics.h"

namespace md {

void Pedestrian::Describe(ClassBuilder<Pedestrian>& c) {
  c.Field("points", &Pedestrian::points);
  c.Field("speed", &Pedestrian::speed);
  c.Field("pingPong", &Pedestrian::pingPong);
  c.Field("index", &Pedestrian::index);
}

void Pedestrian::OnFixedUpdate() {
  if (points.empty()) return;
  GameObject& self = game_object();
  auto* rb = self.GetComponent<Rigidbody>();
  const int n = static_cast<int>(points.size());
  index = std::clamp(index, 0, n - 1);
  const glm::mat4 frame = self.parent() ? self.parent()->LocalToWorld() : glm::mat4(1.0f);
  const Vec3 target = Vec3(frame * glm::vec4(points[static_cast<size_t>(index)], 1.0f));
  Vec3 to = target - self.Position();
  to.y = 0;
  if (glm::length(to) < 0.4f) {
    if (n > 1) {
      if (pingPong) {
        // Turns round before stepping: with three points and index 2, step_ becomes -1 and index
        // 1.
        if (index + step_ < 0 || index + step_ >= n) step_ = -step_;
        index += step_;
      } else {
        index = (index + 1) % n;
      }
    }
    return;
  }
  const Vec3 dir = glm::normalize(to);
  const Quat facing = glm::angleAxis(glm::radians(YawDegrees(dir)), Vec3(0, 1, 0));
  if (!rb || rb->isKinematic) {
    self.SetPosition(self.Position() + dir * speed * static_cast<float>(Time::FixedStep()));
    self.SetRotation(facing);
    return;
  }
  const Vec3 v = rb->velocity();
  // Keeps the vertical speed, so gravity still acts on the body.
  rb->SetVelocity(Vec3(dir.x * speed, v.y, dir.z * speed));
  // Corrects the facing only when it is more than about 11 degrees off (cosine 0.98).
  if (glm::dot(self.Forward(), dir) < 0.98f) rb->MovePosition(self.Position(), facing);
}

MD_COMPONENT(Pedestrian);

}  // namespace md
