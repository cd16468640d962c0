#pragma once
// A camera: where the 3D view is drawn from. Cameras draw in order of `depth`; the first one
// clears as its clear flags say, later ones draw over it.

#include "platform/object.h"
#include "platform/registry.h"

#include <glm/glm.hpp>

#include <vector>

namespace md {

enum class CameraClear { kSkybox, kSolidColor, kDepth };
template <>
struct EnumNames<CameraClear> {
  static constexpr std::string_view kNames[] = {"Skybox", "SolidColor", "Depth"};
};

class Camera : public Component {
 public:
  static void Describe(ClassBuilder<Camera>& c);

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClear clearFlags = CameraClear::kSkybox;
  Color backgroundColor{0.38f, 0.55f, 0.75f, 1.0f};
  float depth = 0.0f;

  // The camera tagged "MainCamera", else the live camera with the lowest depth; nullptr if none.
  static Camera* main();
  // Live cameras in drawing order.
  static std::vector<Camera*> AllInOrder();

  glm::mat4 View() const;
  glm::mat4 Projection(float aspect) const;
  // A point in the world to screen pixels (origin bottom left) and its distance ahead of the
  // camera (negative: behind it).
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screen_size) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
};

}  // namespace md
