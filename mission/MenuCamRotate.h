#pragma once
// Orbits the camera around its target while enabled (switched on when a mission's finish
// cutscene hands the camera over).

#include "platform/registry.h"

namespace md {

class MenuCamRotate : public Component {
 public:
  static void Describe(ClassBuilder<MenuCamRotate>& c);

  GameObject* target = nullptr;
  float speed = 20.0f;  // degrees per second
  float distance = 8.0f;
  float height = 3.0f;

  void OnUpdate() override;

 private:
  float angle_ = 0.0f;
};

}  // namespace md
