#pragma once
// The settings screen of a scene (menus and the mission's pause menu). (Being built up: for now
// the save that the mission's pause menu calls.)

#include "platform/registry.h"

namespace md {

class settingScript : public Component {
 public:
  static inline settingScript* instance = nullptr;
  static void Describe(ClassBuilder<settingScript>& c);

  void OnCreate() override;
  // Stores the settings now in effect under their keys.
  void saveButtonClicked();

  int saves = 0;
};

}  // namespace md
