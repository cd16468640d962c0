#pragma once
// A level's time of day: when the level is woken it stores "DayNight" (1 night, 0 day) so the
// vehicle's night lights (jeeplightscript) know whether to stay on.

#include "platform/registry.h"

namespace md {

class DayNightSetting : public Component {
 public:
  static void Describe(ClassBuilder<DayNightSetting>& c);

  bool night = false;  // level data

  void OnCreate() override;
};

}  // namespace md
