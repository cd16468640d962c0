#pragma once
// A vehicle's night lights: hidden unless "DayNight" asks for night (a night level stores it
// through its DayNightSetting).

#include "platform/registry.h"

namespace md {

class jeeplightscript : public Component {
 public:
  static void Describe(ClassBuilder<jeeplightscript>& c);

  void OnStart() override;
};

}  // namespace md
