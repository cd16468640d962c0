/*
 * Turns an object's pose and the lens fields into left-handed view and projection matrices, and
 * picks cameras from a shared live list. Enabling and disabling a camera maintain that list, which
 * main and AllInOrder read.
 */
#include "platform/render/camera.h"

#include "platform/render/live_list.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace md {

void Camera::Describe(ClassBuilder<Camera>& c) {
  c.Field("fieldOfView", &Camera::fieldOfView);
  c.Field("nearClipPlane", &Camera::nearClipPlane);
  c.Field("farClipPlane", &Camera::farClipPlane);
  c.Field("clearFlags", &Camera::clearFlags);
  c.Field("backgroundColor", &Camera::backgroundColor);
  c.Field("depth", &Camera::depth);
}
MD_COMPONENT(Camera);

void Camera::OnEnable() { LiveList<Camera>::Add(this); }
void Camera::OnDisable() { LiveList<Camera>::Remove(this); }
// Removes again, so a camera destroyed while still listed leaves no dangling pointer.
Camera::~Camera() { LiveList<Camera>::Remove(this); }

std::vector<Camera*> Camera::AllInOrder() {
  std::vector<Camera*> cams = LiveList<Camera>::Items();
  // Sorts a copy, and stably: cameras of equal depth keep their list order.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cams;
}

Camera* Camera::main() {
  const auto& cams = LiveList<Camera>::Items();
  for (Camera* c : cams) {
    if (c->game_object().CompareTag("MainCamera")) return c;
  }
  Camera* best = nullptr;
  for (Camera* c : cams) {
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

glm::mat4 Camera::View() const {
  const GameObject& o = game_object();
  const Vec3 eye = o.Position();
  return glm::lookAtLH(eye, eye + o.Forward(), o.Up());
}

glm::mat4 Camera::Projection(float aspect) const {
  // The clamps keep the matrix finite for odd field values: near 0.3 with far 0.1 gives a far
  // plane of 0.303.
  const float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
  const float n = std::max(nearClipPlane, 0.001f);
  const float f = std::max(farClipPlane, n * 1.01f);
  return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-3f), n, f);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screen_size) const {
  const glm::vec4 view = View() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = Projection(screen_size.x / std::max(screen_size.y, 1.0f)) * view;
  // On the camera's own plane w is near zero and the division below would blow up.
  if (std::abs(clip.w) < 1e-6f) return Vec3(0, 0, view.z);
  const Vec3 ndc = Vec3(clip) / clip.w;
  // Maps -1..1 to pixels: x 0.5 on an 800 wide screen gives 600.
  return Vec3((ndc.x * 0.5f + 0.5f) * screen_size.x, (ndc.y * 0.5f + 0.5f) * screen_size.y, view.z);
}

}  // namespace md
