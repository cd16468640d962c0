/*
 * Keeps enabled renderers in a live list and supplies their world matrices, cached for static
 * ones.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/live_list.h"

namespace md {

void MeshRenderer::Describe(ClassBuilder<MeshRenderer>& c) {
  c.Field("mesh", &MeshRenderer::mesh);
  c.Field("material", &MeshRenderer::material);
  c.Field("color", &MeshRenderer::color);
  c.Field("castShadows", &MeshRenderer::castShadows);
  c.Field("receiveShadows", &MeshRenderer::receiveShadows);
  c.Field("isStatic", &MeshRenderer::isStatic);
}
MD_COMPONENT(MeshRenderer);

void MeshRenderer::OnEnable() {
  // Dropping the cached matrix here lets a static object that moved while disabled have its new
  // transform read by the next WorldMatrix call.
  world_valid_ = false;
  LiveList<MeshRenderer>::Add(this);
}
void MeshRenderer::OnDisable() { LiveList<MeshRenderer>::Remove(this); }
MeshRenderer::~MeshRenderer() { LiveList<MeshRenderer>::Remove(this); }

const glm::mat4& MeshRenderer::WorldMatrix() {
  if (!isStatic || !world_valid_) {
    world_ = game_object().LocalToWorld();
    world_valid_ = true;
  }
  return world_;
}

}  // namespace md
