// The application's pause played by a headless script: the runtime's listeners, the ad networks
// (network 3 through its adapter too), and the sound.

#include "app/game.h"
#include "app/runner.h"
#include "platform/ads/ad_network.h"
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace md {
namespace {

namespace fs = std::filesystem;

// Drives the pause through runner scripts against a throwaway content folder with one scene, whose
// only object carries FilesAdsManager.
TEST(AppPause, ScriptStepPausesListenersAndSoundAndResumesThem) {
  // The random suffix keeps runs at the same time from sharing a folder.
  const fs::path root = fs::temp_directory_path() / ("md-pause-" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "content" / "scenes");
  fs::create_directories(root / "content" / "config");
  std::ofstream(root / "content/scenes/build.json") << R"({"scenes": [{"name": "One", "file": "one.json"}]})";
  std::ofstream(root / "content/scenes/one.json")
      << R"({"objects": [{"name": "Ads", "components": [{"type": "FilesAdsManager"}]}]})";
  {
    AppOptions o;
    o.headless = true;
    o.content_dir = (root / "content").string();
    o.data_dir = (root / "data").string();
    Game game(o);
    ASSERT_TRUE(game.Start()) << game.error();
    Runner runner(game);
    ads::AdNetwork& net = ads::AdPlatform::Network(game.runtime(), 3);

    // Two frames run before the pause so that the scene and its FilesAdsManager are up when it
    // arrives.
    auto report = runner.Run(R"({"steps": [{"frames": 2}, {"app_pause": true}]})");
    ASSERT_TRUE(report["passed"].get<bool>()) << report.dump(2);
    EXPECT_TRUE(game.runtime().ApplicationPaused());
    EXPECT_TRUE(net.paused()) << "FilesAdsManager hands the pause to its network";
    // Networks 0 to 2 are checked here; network 3 is the one held in `net` above.
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(ads::AdPlatform::Network(game.runtime(), n).paused()) << n;
    EXPECT_TRUE(Audio::Mixer().InBackground());

    report = runner.Run(R"({"steps": [{"app_pause": false}]})");
    ASSERT_TRUE(report["passed"].get<bool>()) << report.dump(2);
    EXPECT_FALSE(game.runtime().ApplicationPaused());
    // Now the loop runs to 3, so the resume is checked on all four networks.
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(ads::AdPlatform::Network(game.runtime(), n).paused()) << n;
    EXPECT_FALSE(Audio::Mixer().InBackground());

    // A string in place of a boolean must give this message in the step's report.
    report = runner.Run(R"({"steps": [{"app_pause": "yes"}]})");
    EXPECT_EQ(report["steps"][0]["message"], "app_pause takes true or false");
  }
  // Runs after the inner block has destroyed the runner and the game, which used the folder.
  fs::remove_all(root);
}

}  // namespace
}  // namespace md
