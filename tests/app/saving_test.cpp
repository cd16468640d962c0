// A game whose progress cannot be saved plays on with what it could read, and tells the player
// once, on screen, why.

#include "app/game.h"
#include "app/runner.h"
#include "platform/sqlite/sqlite_prefs.h"
#include "platform/ui/toast.h"
#include "tests/platform/small_fs.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace md {
namespace {

namespace fs = std::filesystem;

// Each test plays a headless game over a minimal content tree, one scene holding a bare canvas,
// with a data folder the test controls. Play returns the toasts about saving and leaves the final
// balance in balance_, so a test can compare what the player was told with what the game held.
class Saving : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(content_ / "scenes");
    fs::create_directories(content_ / "config");
    std::ofstream(content_ / "scenes" / "build.json") << R"({"scenes": [{"name": "One", "file": "one.json"}]})";
    std::ofstream(content_ / "scenes" / "one.json")
        << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]}]})";
  }

  // Toasts about saving seen while `frames` frames run.
  std::vector<std::string> Play(const fs::path& data, int frames, const std::function<void(Game&)>& midway = {}) {
    AppOptions o;
    o.headless = true;
    o.content_dir = content_.string();
    o.data_dir = data.string();
    Game game(o);
    // EXPECT, since ASSERT returns without a value and so cannot stand in a function that returns
    // a vector.
    EXPECT_TRUE(game.Start()) << game.error();
    for (int i = 0; i < frames; ++i) {
      // Runs once, before the middle frame: with 600 frames that is i == 300, five game seconds
      // in, leaving as long again for later toasts.
      if (midway && i == frames / 2) midway(game);
      game.Frame(1.0 / 60);
    }
    std::vector<std::string> seen;
    // The word "saved" picks out both the failure toasts and "Progress is saved again".
    for (const auto& t : ui::Toast::History(game.runtime())) {
      if (t.text.find("saved") != std::string::npos) seen.push_back(t.text);
    }
    balance_ = game.prefs().GetInt("TotalEarning");
    return seen;
  }

  // Must stay above content_, whose initialiser reads it.
  testing::TempDir root_;
  fs::path content_ = root_ / "content";
  int balance_ = 0;
};

TEST_F(Saving, AReadOnlyFolderIsPlayedFromWhatItHoldsAndThePlayerIsToldOnce) {
  testing::SmallFs fs(1 << 20);
  if (!fs.Unavailable().empty()) GTEST_SKIP() << fs.Unavailable();
  // Written while the folder still takes writes; 4321 differs from the later 9000, so the balance
  // shows which value the game held.
  SqlitePrefStore::Open(fs.path())->SetInt("TotalEarning", 4321);
  ASSERT_TRUE(fs.SetReadOnly(true));
  const auto seen = Play(fs.path(), 600, [](Game& game) { game.prefs().SetInt("TotalEarning", 9000); });
  EXPECT_EQ(seen, std::vector<std::string>{"Progress not saved: data folder is read-only"});
  EXPECT_EQ(balance_, 9000);  // played on from memory
}

TEST_F(Saving, AFolderThatBecomesWritableGetsTheProgressMadeMeanwhile) {
  for (const bool had_a_save : {true, false}) {
    SCOPED_TRACE(had_a_save ? "a save was there" : "a first start");
    testing::SmallFs fs(1 << 20);
    if (!fs.Unavailable().empty()) GTEST_SKIP() << fs.Unavailable();
    // The block ends the store's scope before the folder turns read-only.
    if (had_a_save) {
      auto store = SqlitePrefStore::Open(fs.path());
      store->SetInt("TotalEarning", 4321);
      store->SetInt("LevelReached", 3);
      store->SetString("Garage", "old");
    }
    ASSERT_TRUE(fs.SetReadOnly(true));
    // Both changes come before the folder is writable again, so they reach the disk only if the
    // game kept them and tries again.
    const auto seen = Play(fs.path(), 600, [&](Game& game) {
      game.prefs().SetInt("TotalEarning", 9000);
      game.prefs().DeleteKey("Garage");
      ASSERT_TRUE(fs.SetReadOnly(false));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Progress not saved: data folder is read-only",
                                              "Progress is saved again"}));
    // Play's game is gone by now, so this reads what reached the folder.
    auto saved = SqlitePrefStore::Open(fs.path());
    EXPECT_EQ(saved->GetInt("TotalEarning"), 9000);
    EXPECT_EQ(saved->GetInt("LevelReached"), had_a_save ? 3 : 0) << "what was not changed stays as it was";
    EXPECT_FALSE(saved->HasKey("Garage")) << "a deletion counts as a change";
  }
}

TEST_F(Saving, AFullDiskIsToldOnceAndRetriedUntilSpaceReturns) {
  testing::SmallFs fs(256 << 10);
  if (!fs.Unavailable().empty()) GTEST_SKIP() << fs.Unavailable();
  const fs::path data = fs.path() / "data";
  const auto seen = Play(data, 1200, [&](Game& game) {
    // Filling comes first, so both writes below meet a full disk.
    testing::SmallFs::Fill(fs.path() / "filler");
    game.prefs().SetString("Garage", std::string(64 << 10, 'g'));
    game.prefs().SetInt("TotalEarning", 777);
    fs::remove(fs.path() / "filler");  // space returns; no further write comes to bring it back
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"Progress not saved: device is full",
                                            "Progress is saved again"}));
  // 777 was set only while the disk was full, so finding it here shows a later retry wrote it.
  EXPECT_EQ(SqlitePrefStore::Open(data)->GetInt("TotalEarning"), 777);
}

}  // namespace
}  // namespace md
