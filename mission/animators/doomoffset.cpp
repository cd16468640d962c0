/*
 * Works the offset out afresh from the clock each frame instead of adding to it, so the frame rate
 * does not change the scroll speed.
 */
#include "mission/animators/doomoffset.h"

#include "mission/object_helpers.h"

namespace md {

void doomoffset::Describe(ClassBuilder<doomoffset>& c) {
  c.Field("waterMaterial", &doomoffset::waterMaterial);
  c.Field("scrollSpeed", &doomoffset::scrollSpeed);
}

void doomoffset::OnStart() {
  if (!waterMaterial) waterMaterial = FirstMaterial(game_object());
}

void doomoffset::OnUpdate() {
  const float t = static_cast<float>(Time::Now());
  // At 0.5, ten seconds give an offset of 5.
  offset = Vec2(t * scrollSpeed, 0.0f);
  if (waterMaterial) waterMaterial->mainTextureOffset = offset;
}

MD_COMPONENT(doomoffset);

}  // namespace md
