#include "settings/settingScript.h"

#include "core/keys.h"

namespace md {

void settingScript::Describe(ClassBuilder<settingScript>& c) {
  c.Op("saveButtonClicked", &settingScript::saveButtonClicked);
  c.Field("saves", &settingScript::saves);
}

void settingScript::OnCreate() {
  BindInstance(instance);
  // First run: both volumes start at -20 dB.
  if (!keys::kSound.Has()) {
    keys::kSound.Set(-20.0f);
    keys::kMusic.Set(-20.0f);
  }
}

void settingScript::saveButtonClicked() {
  // No panel controls exist yet, so the values in effect are the stored ones: write them back
  // so every key the save promises is present.
  keys::kSound.Set(keys::kSound.Get());
  keys::kMusic.Set(keys::kMusic.Get());
  keys::kSenstivity.Set(keys::kSenstivity.Get());
  keys::kQuality.Set(keys::kQuality.Get());
  keys::kShadow.Set(keys::kShadow.Get());
  keys::kControls.Set(keys::kControls.Get());
  keys::kControlLeftRight.Set(keys::kControlLeftRight.Get());
  ++saves;
}

MD_COMPONENT(settingScript);

}  // namespace md
