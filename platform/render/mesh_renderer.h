#pragma once
// Draws a mesh with a material at its object's transform. Renderers that share a mesh and a
// material are drawn together in one instanced call, so a per-object `color` (multiplied with
// the material's) keeps scenery varied without breaking the batch.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/assets.h"

#include <glm/glm.hpp>

#include <memory>

namespace md {

class MeshRenderer : public Component {
 public:
  static void Describe(ClassBuilder<MeshRenderer>& c);

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  Color color{1.0f};
  bool castShadows = true;
  bool receiveShadows = true;
  // Static scenery: the transform is read once, at the first draw after the renderer is shown.
  bool isStatic = false;

  const glm::mat4& WorldMatrix();

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;

 private:
  glm::mat4 world_{1.0f};
  bool world_valid_ = false;
};

}  // namespace md
