/*
 * Scrolls a material along y. The offset comes from the clock, not from added steps, so frame rate
 * cannot make it drift.
 */
#include "mission/water.h"

#include "mission/scene_math.h"

namespace md {

void water::Describe(ClassBuilder<water>& c) {
  c.Field("waterMaterial", &water::waterMaterial);
  c.Field("scrollSpeed", &water::scrollSpeed);
}

void water::OnStart() {
  // Only an empty name is filled in; a configured one stays.
  if (waterMaterial.empty()) waterMaterial = FirstMaterialName(gameObject());
}

void water::OnUpdate() {
  const float t = static_cast<float>(Time::Now());
  offset = Vec2(0.0f, t * scrollSpeed);
  SetMaterialOffset(gameObject(), offset);
}

MD_COMPONENT(water);

}  // namespace md
