#pragma once
// A directional light (the sun): it shines along its object's forward axis.

#include "platform/object.h"
#include "platform/registry.h"

namespace md {

class Light : public Component {
 public:
  static void Describe(ClassBuilder<Light>& c);

  Color color{1.0f, 0.97f, 0.9f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;          // casts shadows while the shadow mode is on
  float shadowStrength = 0.75f;  // 0: no darkening, 1: shadowed areas get ambient light only

  // The most recently enabled live light; nullptr when the scene has none.
  static Light* Main();
  Vec3 Direction() const { return game_object().Forward(); }

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
};

}  // namespace md
