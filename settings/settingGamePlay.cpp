/*
 * Switches the pause menu between its two tabs: each tab handler shows its own panel, hides the
 * other and recolours both captions through MarkActive. No field remembers the open tab; it lives
 * only in the panels and the caption colours.
 */
#include "settings/settingGamePlay.h"

#include "platform/runtime.h"
#include "platform/ui/graphic.h"

namespace md {
namespace {

void Caption(GameObject* button, const Color& colour) {
  if (!button) return;
  if (auto* text = button->GetComponentInChildren<ui::Text>(true)) text->color = colour;
}

void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void settingGamePlay::Describe(ClassBuilder<settingGamePlay>& c) {
  c.Field("general_Button", &settingGamePlay::general_Button);
  c.Field("setting_Button", &settingGamePlay::setting_Button);
  c.Field("generalPanel", &settingGamePlay::generalPanel);
  c.Field("settingPanel", &settingGamePlay::settingPanel);
  c.Op("generalButton_Clicked", &settingGamePlay::generalButton_Clicked);
  c.Op("settingButton_Clicked", &settingGamePlay::settingButton_Clicked);
  c.Op("SaveSettings_GamePlay", &settingGamePlay::SaveSettings_GamePlay);
}

// Colours the captions for the general tab but leaves the panels alone, so which one is visible at
// the start comes from the scene.
void settingGamePlay::OnCreate() {
  if (!instance) BindInstance(instance);
  MarkActive(true);
}

void settingGamePlay::MarkActive(bool general) {
  Caption(general_Button, general ? kActiveCaption : kInactiveCaption);
  Caption(setting_Button, general ? kInactiveCaption : kActiveCaption);
}

void settingGamePlay::generalButton_Clicked() {
  SetActive(generalPanel, true);
  SetActive(settingPanel, false);
  MarkActive(true);
}

void settingGamePlay::settingButton_Clicked() {
  SetActive(settingPanel, true);
  SetActive(generalPanel, false);
  MarkActive(false);
}

// Stores nothing: it sets the time scale back to 1, normal speed.
void settingGamePlay::SaveSettings_GamePlay() { Time::SetScale(1.0); }

MD_COMPONENT(settingGamePlay);

}  // namespace md
