#pragma once
// Scrolls the object's first material upwards: its main texture offset is (0, time x
// `scrollSpeed`).

#include "platform/registry.h"
#include "platform/render/assets.h"

#include <memory>
#include <string>

namespace md {

class water : public Component {
 public:
  static void Describe(ClassBuilder<water>& c);

  std::shared_ptr<Material> waterMaterial;  // null: the first material of the object's mesh
  float scrollSpeed{1.0f};
  // The offset as last set (the material takes it).
  Vec2 offset{0.0f};

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace md
