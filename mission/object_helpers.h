#pragma once
// Small helpers the mission's cameras and animators share: angles, look-at, orbiting, random
// draws, and the seam to the graphics settings they touch (camera field of view, material
// offsets and floats, the sky).

#include "core/keys.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/render/material.h"
#include "platform/tween.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace md {

inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Yaw of a direction in degrees: 0 along +z, positive turning towards +x.
inline float YawDegrees(const Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

// Interpolates between two angles in degrees along the shorter arc.
inline float LerpAngle(float from, float to, float t) {
  const float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return from + d * std::clamp(t, 0.0f, 1.0f);
}

// Turns the object so its forward (+z) points at `point`, keeping the world's up.
void LookAt(GameObject& o, const Vec3& point);
// Turns the object about the axis through `point` by `degrees`, position and rotation alike.
void RotateAround(GameObject& o, const Vec3& point, const Vec3& axis, float degrees);

float RandomRange(float lo, float hi);       // uniform in [lo, hi]
int RandomIndex(int lo, int hi_exclusive);   // uniform integer in [lo, hi); lo when empty
Vec3 RandomInUnitSphere();

// Graphics settings the scene pieces change; they take effect when a renderer draws them.
void SetMainCameraFieldOfView(float degrees);
float MainCameraFieldOfView();
void SetSkyMaterialFloat(std::string_view property, float value);
float SkyMaterialFloat(std::string_view property);
// The material the object's mesh renderer draws with (nullptr without one).
std::shared_ptr<Material> FirstMaterial(const GameObject& o);

}  // namespace md

namespace md {
// Moves an object under a new parent (nullptr: a root) and keeps where it is in the world.
void SetParentKeepWorld(GameObject& o, GameObject* parent);
// The first component of type T on the object or its ancestors.
template <typename T>
T* GetComponentInParents(GameObject& o) {
  for (GameObject* p = &o; p; p = p->parent()) {
    if (T* t = p->GetComponent<T>()) return t;
  }
  return nullptr;
}
}  // namespace md
