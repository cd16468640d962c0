/*
 * Turns the sky by writing the clock's seconds to its rotation each frame, and keeps the last
 * value for SkyRotation.
 */
#include "mission/skyboxrotate.h"

#include "mission/scene_math.h"

namespace md {

void skyboxrotate::Describe(ClassBuilder<skyboxrotate>& c) {
  (void)c;
}

namespace {
float g_sky_rotation = 0.0f;
}

float skyboxrotate::SkyRotation() { return g_sky_rotation; }

void skyboxrotate::OnUpdate() {
  g_sky_rotation = static_cast<float>(Time::Now());
  SetSkyMaterialFloat("_Rotation", g_sky_rotation);
}

MD_COMPONENT(skyboxrotate);

}  // namespace md
