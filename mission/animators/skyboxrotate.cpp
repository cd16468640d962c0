#include "mission/animators/skyboxrotate.h"

#include "mission/object_helpers.h"

namespace md {

void skyboxrotate::Describe(ClassBuilder<skyboxrotate>& c) {
  (void)c;
}

// The rotation lives in the sky material itself, so nothing outlives the scene.
void skyboxrotate::OnUpdate() { SetSkyMaterialFloat("_Rotation", static_cast<float>(Time::Now())); }

MD_COMPONENT(skyboxrotate);

}  // namespace md
