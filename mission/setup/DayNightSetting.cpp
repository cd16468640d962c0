#include "mission/setup/DayNightSetting.h"

#include "core/keys.h"

namespace md {

void DayNightSetting::Describe(ClassBuilder<DayNightSetting>& c) { c.Field("night", &DayNightSetting::night); }

// Created with its level, which the mission set-up wakes before it creates the vehicle.
void DayNightSetting::OnCreate() { keys::kDayNight.Set(night ? 1 : 0); }

MD_COMPONENT(DayNightSetting);

}  // namespace md
