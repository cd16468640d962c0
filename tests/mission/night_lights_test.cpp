// Time of day: the level that is woken stores "DayNight", and a vehicle created after it keeps
// its night lights only at night; a day level after a night one puts them out again.

#include "core/keys.h"
#include "tests/mission/driving_fixture.h"

#include <gtest/gtest.h>

namespace md {
namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "NightLevel", "active": false, "children": [
    {"name": "DayNight", "components": [{"type": "DayNightSetting", "night": true}]}]},
  {"name": "DayLevel", "active": false, "children": [
    {"name": "DayNight", "components": [{"type": "DayNightSetting"}]}]},
  {"name": "Car", "active": false, "children": [
    {"name": "NightLights", "components": [{"type": "jeeplightscript"}]}]}
]})";

TEST(NightLightsTest, TheWokenLevelDecidesWhetherTheVehicleKeepsItsLights) {
  struct Case {
    std::vector<const char*> woken;  // levels woken in turn before the vehicle comes
    int day_night;
    bool lit;
  };
  const Case cases[] = {
      {{}, 0, false},  // nothing stored: day
      {{"NightLevel"}, 1, true},
      {{"DayLevel"}, 0, false},
      {{"NightLevel", "DayLevel"}, 0, false},  // the stored night does not outlast a day level
  };
  for (const Case& k : cases) {
    testing::LayoutScene s;
    ASSERT_TRUE(s.Load(kScene));
    for (const char* level : k.woken) {
      s.Find(level)->SetActive(true);
      s.Frames(1);
      s.Find(level)->SetActive(false);
    }
    EXPECT_EQ(keys::kDayNight.Get(), k.day_night);
    s.Find("Car")->SetActive(true);
    s.Frames(2);
    EXPECT_EQ(s.Find("Car/NightLights")->active_self(), k.lit) << k.woken.size();
  }
}

}  // namespace
}  // namespace md
