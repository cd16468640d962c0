#include "platform/render/light.h"

#include "platform/render/live_list.h"

namespace md {

void Light::Describe(ClassBuilder<Light>& c) {
  c.Field("color", &Light::color);
  c.Field("intensity", &Light::intensity);
  c.Field("shadows", &Light::shadows);
  c.Field("shadowStrength", &Light::shadowStrength);
}
MD_COMPONENT(Light);

// The latest light to come on wins, as with RenderSettings: a night level's moon takes over
// from the scene's sun while the level is awake.
Light* Light::Main() {
  const auto& lights = LiveList<Light>::Items();
  return lights.empty() ? nullptr : lights.back();
}

void Light::OnEnable() { LiveList<Light>::Add(this); }
void Light::OnDisable() { LiveList<Light>::Remove(this); }
Light::~Light() { LiveList<Light>::Remove(this); }

}  // namespace md
