// The twenty levels as shipped: no two are copies of each other (each has a road of its own and a
// name and description of its own), and the ones made for the night and for the copter play that
// way.

#include "core/keys.h"
#include "mission/setup/levelscript.h"
#include "platform/physics_copter.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace md {
namespace {

using Json = nlohmann::json;

Json ReadJson(const std::string& rel) {
  std::ifstream in(std::string(MD_CONTENT_DIR) + "/" + rel);
  return Json::parse(in, nullptr, false);
}

// The autopilot's route of a level file, relative to its first point.
std::vector<Vec3> Route(const Json& node) {
  for (const Json& c : node.value("components", Json::array())) {
    if (c.value("type", "") != "DrivingRoute") continue;
    std::vector<Vec3> pts;
    for (const Json& p : c["points"]) pts.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    for (size_t i = pts.size(); i-- > 0;) pts[i] -= pts[0];
    return pts;
  }
  for (const Json& child : node.value("children", Json::array())) {
    if (auto r = Route(child); !r.empty()) return r;
  }
  return {};
}

// Where a route is after `s` metres along it.
Vec3 Along(const std::vector<Vec3>& r, float s) {
  for (size_t i = 1; i < r.size(); ++i) {
    const float seg = glm::length(r[i] - r[i - 1]);
    if (s <= seg) return r[i - 1] + (r[i] - r[i - 1]) * (s / std::max(seg, 1e-3f));
    s -= seg;
  }
  return r.back();
}

float Length(const std::vector<Vec3>& r) {
  float l = 0;
  for (size_t i = 1; i < r.size(); ++i) l += glm::length(r[i] - r[i - 1]);
  return l;
}

TEST(LevelDesigns, NoTwoLevelsAreCopies) {
  const Json table = ReadJson("tables/levels.json");
  ASSERT_TRUE(table.is_array());
  ASSERT_EQ(table.size(), 20u);
  std::set<std::string> names, abouts;
  std::vector<std::vector<Vec3>> routes;
  for (size_t n = 1; n <= table.size(); ++n) {
    names.insert(table[n - 1]["name"].get<std::string>().substr(table[n - 1]["name"].get<std::string>().find(':')));
    abouts.insert(table[n - 1]["about"].get<std::string>());
    const Json level = ReadJson("levels/Level" + std::to_string(n) + ".json");
    ASSERT_TRUE(level.is_object()) << n;
    routes.push_back(Route(level));
    ASSERT_GE(routes.back().size(), 2u) << "level " << n << " has no route";
  }
  EXPECT_EQ(names.size(), table.size());
  EXPECT_EQ(abouts.size(), table.size());
  // Two roads are the same when they are as long and run through the same places (from their
  // starts) to within 15 m all the way.
  for (size_t a = 0; a < routes.size(); ++a) {
    for (size_t b = a + 1; b < routes.size(); ++b) {
      const float la = Length(routes[a]), lb = Length(routes[b]);
      float apart = std::abs(la - lb);
      for (float s = 0; s < std::min(la, lb); s += 10) {
        apart = std::max(apart, glm::length(Along(routes[a], s) - Along(routes[b], s)));
      }
      EXPECT_GT(apart, 15.0f) << "levels " << a + 1 << " and " << b + 1 << " follow the same road";
    }
  }
}

// At night the level's own sky, fog and moon are the ones drawn, over the scene's daylight look
// (which the scene creates before or after the level: the level must win either way).
TEST(LevelDesigns, NightLevelsLightTheVehicleAndDayLevelsDoNot) {
  struct Case {
    int level;
    bool night;
  };
  for (const Case k : {Case{1, false}, Case{7, true}, Case{12, true}, Case{17, true}, Case{20, true}, Case{19, false}}) {
    testing::DrivingGame g(k.level, 4);
    ASSERT_TRUE(g.started());
    g.Frames(3);
    EXPECT_EQ(keys::kDayNight.Get(), k.night ? 1 : 0) << k.level;
    EXPECT_EQ(g.Shown("Player/NightLights"), k.night) << k.level;
    const RenderSettings* look = RenderSettings::Active();
    ASSERT_NE(look, nullptr) << k.level;
    const float fog = look->fogColor.r + look->fogColor.g + look->fogColor.b;
    EXPECT_EQ(fog < 0.6f, k.night) << "level " << k.level << " fog brightness " << fog;
    ASSERT_NE(Light::Main(), nullptr) << k.level;
    EXPECT_EQ(Light::Main()->intensity < 0.6f, k.night) << "level " << k.level;
  }
}

// The opening's traffic and people leave the world with its last frame: the opening's object stays
// shown once its camera is off, and a bus parked on the far lane would stand in the player's way.
TEST(LevelDesigns, TheOpeningsMoversLeaveWhenItEnds) {
  testing::DrivingGame g(4, 1);
  ASSERT_TRUE(g.started());
  g.Seconds(3);
  EXPECT_TRUE(g.Shown("Levels/Level4/FirstCutScene/Rig/Mover0"));
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  EXPECT_TRUE(g.Shown("Levels/Level4/FirstCutScene"));
  for (const char* mover : {"Mover0", "Mover1"}) {
    EXPECT_FALSE(g.Shown(std::string("Levels/Level4/FirstCutScene/Rig/") + mover)) << mover;
  }
}

// Scrolling water moves its texture along one of the surface's own axes (doomoffset along x,
// water along z); on a long, narrow stretch that must be its length, or a river flows across
// its banks.
TEST(LevelDesigns, LongWaterFlowsAlongItsLength) {
  int checked = 0;
  std::function<void(const Json&, int)> walk = [&](const Json& node, int level) {
    std::string scroll;
    for (const Json& c : node.value("components", Json::array())) {
      const std::string type = c.value("type", "");
      if (type == "doomoffset" || type == "water") scroll = type;
    }
    for (const Json& child : node.value("children", Json::array())) {
      if (!scroll.empty() && child.contains("scale")) {
        const float x = child["scale"][0].get<float>(), z = child["scale"][2].get<float>();
        if (std::max(x, z) >= 3.0f * std::min(x, z)) {
          ++checked;
          EXPECT_EQ(scroll == "doomoffset", x > z) << "level " << level << ": " << node.value("name", "")
                                                   << " scrolls across its width (" << scroll << ", " << x
                                                   << " x " << z << ")";
        }
      }
      walk(child, level);
    }
  };
  for (int n = 1; n <= 20; ++n) walk(ReadJson("levels/Level" + std::to_string(n) + ".json"), n);
  EXPECT_GE(checked, 1);  // the forest's river at least
}

TEST(LevelDesigns, TheCopterFliesFromItsSkids) {
  testing::DrivingGame g(8, 8);
  ASSERT_TRUE(g.started());
  // On the ground through the opening, which holds the controls until it hands over.
  ASSERT_TRUE(g.RunUntil([] { return levelscript::instance && levelscript::instance->stationend; }, 30));
  auto* copter = g.Player()->GetComponent<CopterController>();
  ASSERT_NE(copter, nullptr);
  EXPECT_TRUE(copter->grounded());
  EXPECT_EQ(g.Player()->GetComponent<VehicleController>()->WheelsOnGround(), 0);  // no wheels
  CopterController::SetScriptedInput(FlightInput{1, 0, 0, 0});
  g.Seconds(3);
  CopterController::SetScriptedInput(std::nullopt);
  EXPECT_FALSE(copter->grounded());
  EXPECT_GT(copter->height_above_ground(), 5.0f);
}

}  // namespace
}  // namespace md
