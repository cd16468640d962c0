/*
 * Scrolls the object's material sideways as time passes.
 */
#include "mission/doomoffset.h"

#include "mission/scene_math.h"

namespace md {

void doomoffset::Describe(ClassBuilder<doomoffset>& c) {
  c.Field("waterMaterial", &doomoffset::waterMaterial);
  c.Field("scrollSpeed", &doomoffset::scrollSpeed);
}

void doomoffset::OnStart() {
  if (waterMaterial.empty()) waterMaterial = FirstMaterialName(gameObject());
}

void doomoffset::OnUpdate() {
  const float t = static_cast<float>(Time::Now());
  // Derived from the current time, not summed per frame, so uneven frames add no drift: 10 s at
  // speed 0.5 gives 5.
  offset = Vec2(t * scrollSpeed, 0.0f);
  SetMaterialOffset(gameObject(), offset);
}

MD_COMPONENT(doomoffset);

}  // namespace md
