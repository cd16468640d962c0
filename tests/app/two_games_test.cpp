// Two games in one process, each on its own data folder with its own configuration: game code
// reaches the services of the game that runs (the one stepped last) and never the other's.

#include "app/game.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/headless/headless_device.h"
#include "platform/prefs.h"
#include "platform/services/analytics.h"
#include "platform/services/game_services.h"
#include "platform/services/notifications.h"
#include "platform/services/remote_settings.h"
#include "platform/storage.h"
#include "platform/wall_clock.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace md {
namespace {

namespace fs = std::filesystem;

// What one game's code sees of its services.
struct Seen {
  std::string who;
  int32_t coins = 0;
  fs::path folder;
  const Device* device = nullptr;
  const RemoteSettingsStore* remote = nullptr;
  const GameServicesClient* game_services = nullptr;
  const NotificationService* notifications = nullptr;
  bool analytics = false;
  int vibrations = 0;
  double clock_hours_ahead = 0.0;
};

// Reads everything through the static facades and takes no game as a parameter, so the result
// depends on which game is running at the moment of the call. Callers step the game they mean with
// Frame first, then call this.
Seen Look() {
  Seen s;
  s.who = Config::GetString("test.who");
  s.coins = Prefs::GetInt("TotalEarning");
  s.folder = Storage::PersistentDataPath();
  s.device = &Device::Get();
  // Only the headless device counts vibrations; with another device the count stays 0.
  if (const auto* headless = dynamic_cast<const HeadlessDevice*>(s.device)) s.vibrations = headless->vibrations();
  s.remote = &RemoteSettings::Store();
  s.game_services = GameServices::Client();
  s.notifications = Notifications::Service();
  s.analytics = Analytics::Initialized();
  // Game clock minus real clock, in hours: an unshifted game reads about 0, and one shifted by 48
  // hours reads about 48.
  s.clock_hours_ahead = static_cast<double>(WallClock::Get().Now().UnixSeconds() - std::time(nullptr)) / 3600.0;
  return s;
}

class TwoGames : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(content_ / "scenes");
    fs::create_directories(content_ / "config");
    std::ofstream(content_ / "scenes" / "build.json") << R"({"scenes": [{"name": "One", "file": "one.json"}]})";
    std::ofstream(content_ / "scenes" / "one.json")
        << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]}]})";
    // The shared file says "nobody", so a game reads its own name only if its override wins over
    // the file.
    std::ofstream(content_ / "config" / "app.json") << R"({"test": {"who": "nobody"}})";
  }
  // Both games share one content folder and differ only in data folder and override. The game is
  // returned unstarted; the caller must call Start.
  std::unique_ptr<Game> Make(const std::string& who) {
    AppOptions o;
    o.headless = true;
    o.content_dir = content_.string();
    o.data_dir = (root_ / who).string();
    o.config_overrides = {"test.who=" + who};
    return std::make_unique<Game>(o);
  }

  // Must stay declared before content_, whose initializer uses it.
  testing::TempDir root_;
  fs::path content_ = root_ / "content";
};

TEST_F(TwoGames, EachReachesOnlyItsOwnServices) {
  auto a = Make("a");
  ASSERT_TRUE(a->Start()) << a->error();
  // Only a exists here, so these three changes can land nowhere but in its services.
  Prefs::SetInt("TotalEarning", 111);
  Device::Get().Vibrate();
  WallClock::Get().Shift(TimeSpan::FromHours(48));

  auto b = Make("b");
  ASSERT_TRUE(b->Start()) << b->error();
  const Seen fresh = Look();  // b starts from nothing a did
  EXPECT_EQ(fresh.who, "b");
  EXPECT_EQ(fresh.coins, 0);
  EXPECT_EQ(fresh.vibrations, 0);
  EXPECT_LT(std::abs(fresh.clock_hours_ahead), 1.0);
  Prefs::SetInt("TotalEarning", 222);

  // Stepping a makes it the running game again after b's start, so the Look that follows must come
  // before b's frame.
  a->Frame(1.0 / 60);
  const Seen in_a = Look();
  b->Frame(1.0 / 60);
  const Seen in_b = Look();

  EXPECT_EQ(in_a.who, "a");
  EXPECT_EQ(in_b.who, "b");
  EXPECT_EQ(in_a.coins, 111);
  EXPECT_EQ(in_b.coins, 222);
  EXPECT_EQ(a->prefs().GetInt("TotalEarning"), 111);  // each write went to its own store
  EXPECT_EQ(b->prefs().GetInt("TotalEarning"), 222);
  EXPECT_EQ(in_a.folder, root_ / "a");
  EXPECT_EQ(in_b.folder, root_ / "b");
  EXPECT_EQ(in_a.vibrations, 1);
  EXPECT_EQ(in_b.vibrations, 0);
  // The 48-hour shift belongs to a's clock alone; the one-hour tolerance leaves room for the real
  // time that passes during the test.
  EXPECT_NEAR(in_a.clock_hours_ahead, 48.0, 1.0);
  EXPECT_LT(std::abs(in_b.clock_hours_ahead), 1.0);
  EXPECT_NE(in_a.device, in_b.device);
  EXPECT_NE(in_a.remote, in_b.remote);
  // Checked for null first, because the inequality below would also hold if just one of the two
  // were null.
  ASSERT_NE(in_a.game_services, nullptr);
  ASSERT_NE(in_a.notifications, nullptr);
  EXPECT_NE(in_a.game_services, in_b.game_services);
  EXPECT_NE(in_a.notifications, in_b.notifications);
  EXPECT_TRUE(in_a.analytics && in_b.analytics);

  // The second game ends; the first plays on with all of its own.
  b.reset();
  // b was the last game stepped, so a needs a frame of its own before the facades are read again.
  a->Frame(1.0 / 60);
  const Seen after = Look();
  EXPECT_EQ(after.who, "a");
  EXPECT_EQ(after.coins, 111);
  EXPECT_EQ(after.game_services, in_a.game_services);
  EXPECT_EQ(after.notifications, in_a.notifications);

  // With no game left, nothing of either answers.
  a.reset();
  EXPECT_EQ(Config::GetString("test.who"), "");
  EXPECT_EQ(GameServices::Client(), nullptr);
  EXPECT_EQ(Notifications::Service(), nullptr);
  EXPECT_FALSE(Analytics::Initialized());
  // The path falls back to the current directory instead of keeping the folder of the last game.
  EXPECT_EQ(Storage::PersistentDataPath(), fs::path("."));
}

}  // namespace
}  // namespace md
