/*
 * Registers the scene-look fields and tracks enabled settings in a live list, from which Active
 * picks the one in force.
 */
#include "platform/render/render_settings.h"

#include "platform/render/live_list.h"

namespace md {

void RenderSettings::Describe(ClassBuilder<RenderSettings>& c) {
  c.Field("fog", &RenderSettings::fog);
  c.Field("fogColor", &RenderSettings::fogColor);
  c.Field("fogMode", &RenderSettings::fogMode);
  c.Field("fogDensity", &RenderSettings::fogDensity);
  c.Field("fogStartDistance", &RenderSettings::fogStartDistance);
  c.Field("fogEndDistance", &RenderSettings::fogEndDistance);
  c.Field("ambientSkyColor", &RenderSettings::ambientSkyColor);
  c.Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
  c.Field("skybox", &RenderSettings::skybox);
}
MD_COMPONENT(RenderSettings);

RenderSettings* RenderSettings::Active() {
  const auto& all = LiveList<RenderSettings>::Items();
  // With several enabled, the last in the list wins; disabling it hands over to the one before.
  return all.empty() ? nullptr : all.back();
}

void RenderSettings::OnEnable() { LiveList<RenderSettings>::Add(this); }
void RenderSettings::OnDisable() { LiveList<RenderSettings>::Remove(this); }
// Removes the pointer even if OnDisable did not run first, so Active cannot return a destroyed
// object.
RenderSettings::~RenderSettings() { LiveList<RenderSettings>::Remove(this); }

}  // namespace md
