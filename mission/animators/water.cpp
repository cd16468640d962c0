/*
 * Derives the offset directly from the clock, so it does not depend on the frame rate; only the
 * second texture coordinate moves.
 */
#include "mission/animators/water.h"

#include "mission/object_helpers.h"

namespace md {

void water::Describe(ClassBuilder<water>& c) {
  c.Field("waterMaterial", &water::waterMaterial);
  c.Field("scrollSpeed", &water::scrollSpeed);
}

void water::OnStart() {
  // A material set in the layout wins over the mesh's own.
  if (!waterMaterial) waterMaterial = FirstMaterial(game_object());
}

void water::OnUpdate() {
  const float t = static_cast<float>(Time::Now());
  offset = Vec2(0.0f, t * scrollSpeed);
  if (waterMaterial) waterMaterial->mainTextureOffset = offset;
}

MD_COMPONENT(water);

}  // namespace md
