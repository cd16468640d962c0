#pragma once
// Scrolls the object's first material sideways: its main texture offset is (time x
// `scrollSpeed`, 0).

#include "platform/registry.h"
#include "platform/render/assets.h"

#include <memory>
#include <string>

namespace md {

class doomoffset : public Component {
 public:
  static void Describe(ClassBuilder<doomoffset>& c);

  std::shared_ptr<Material> waterMaterial;  // null: the first material of the object's mesh
  float scrollSpeed{0.5f};
  // The offset as last set (the material takes it).
  Vec2 offset{0.0f};

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace md
