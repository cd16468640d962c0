// The scenario steps that report physics events, against the shipped "Game Play" scene: the
// event arrives in a fixed step, and a step that cannot be done says why.

#include "app/game.h"
#include "app/runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace md {
namespace {

namespace fs = std::filesystem;

class PhysicsStepsTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(data); }

  nlohmann::ordered_json Run(const std::string& script) {
    fs::create_directories(data);
    const fs::path seed = data / "seed.json";
    std::ofstream(seed) << R"({"int": {"CurrentLevel": 1, "PrivacyPanel": 1}})";
    AppOptions o;
    o.seed_prefs = seed.string();
    o.headless = true;
    o.content_dir = MD_CONTENT_DIR;
    o.data_dir = data.string();
    o.scene = "Game Play";
    Game game(o);
    EXPECT_TRUE(game.Start()) << game.error();
    Runner runner(game);
    return runner.Run(script);
  }
  static std::string Message(const nlohmann::ordered_json& report, size_t i) {
    return report["steps"][i]["message"].get<std::string>();
  }

  fs::path data = fs::temp_directory_path() / ("md-physics-" + std::to_string(std::random_device{}()));
};

TEST_F(PhysicsStepsTest, ContactsAndTriggerEntriesArriveLikeRealOnes) {
  // The first contact comes in the scene's very first fixed step, before the HUD's first frame;
  // the wreck is judged once the opening no longer holds the mission.
  auto report = Run(R"({"steps": [
    {"contact": "Player", "with_tag": "ItsGirl"},
    {"expect": {"field": "UIManager.carhit", "equals": 4}},
    {"trigger": "Player/Sensor", "with": "Levels/Level1/Ground"},
    {"expect": {"text": "VEHICLE WRECKED!"}},
    {"until": {"scene": "Game Over"}, "timeout": 20},
    {"expect_not": {"scene": "Game Play"}}
  ]})");
  EXPECT_TRUE(report["passed"].get<bool>()) << report.dump(2);
  EXPECT_EQ(Message(report, 0), "contact of Player and Levels/Level1/Girl");
  EXPECT_EQ(Message(report, 2), "trigger entry of Player/Sensor and Levels/Level1/Ground");
}

struct Failure {
  const char* step;
  const char* message_part;
};

class PhysicsStepFailures : public PhysicsStepsTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(PhysicsStepFailures, SayWhy) {
  auto report = Run(std::string(R"({"steps": [{"frames": 1}, {"call": "UIManager.PauseBtnFun"}, )") +
                    GetParam().step + "]}");
  ASSERT_TRUE(report["steps"][1]["ok"].get<bool>()) << report.dump(2);
  EXPECT_FALSE(report["passed"].get<bool>());
  EXPECT_NE(Message(report, 2).find(GetParam().message_part), std::string::npos)
      << Message(report, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PhysicsStepFailures,
    ::testing::Values(
        Failure{R"({"contact": "Nobody", "with_tag": "TrafficCar"})", "contact \"Nobody\""},
        Failure{R"({"contact": "Player", "with_tag": "Ghost"})", "no active object is tagged \"Ghost\""},
        Failure{R"({"trigger": "Player"})", "name the other object"},
        Failure{R"({"trigger": "Player", "with": "Player"})", "cannot touch itself"},
        // The pause menu runs the game at 0.001: no fixed step within half a second.
        Failure{R"({"contact": "Player", "with_tag": "ItsGirl", "timeout": 0.5})",
                "no fixed step ran within 0.5 s"},
        Failure{R"({"expect_not": {"text": "PAUSED"}})", "but it holds"},
        Failure{R"({"expect_not": {"colour": "red"}})", "bad condition"}));

}  // namespace
}  // namespace md
