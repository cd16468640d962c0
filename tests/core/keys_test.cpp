#include "core/keys.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace md::keys {
namespace {

// Each test gets an empty store behind the Prefs facade.
class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::Bind(rt_, &store_); }
  MemoryPrefStore store_;
  Runtime rt_;
};

TEST(Keys, BuiltNames) {
  const std::pair<std::string, std::string> cases[] = {
      {VehicleOwnedKey(1), "Vehicle1"},
      {VehicleOwnedKey(10), "Vehicle10"},
      {LevelStarKey(0), "LevelStar0"},
      {LevelStarKey(29), "LevelStar29"},
      {YourLevelTimeKey(19), "YourLevelTime19"},
      {LevelEarnedCoinsKey(0), "LevelEarnedCoins0"},
      {EarnedXPKey(7), "EarnedXP7"},
      {DailyKey("LastReward", 0), "LastReward"},
      {DailyKey("LastRewardTime", 3), "LastRewardTime_3"},
      {DailyKey("DebugTime", 12), "DebugTime_12"},
      {kLastReward.Name(-1), "LastReward_-1"},
  };
  for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

TEST_F(KeysTest, BuiltKeysNeverCollideWithPlainKeys) {
  // Every name the catalogue can produce, with the family that produced it.
  std::map<std::string, std::string> owner;
  auto claim = [&](const std::string& name, std::string_view family, PrefType type) {
    auto [it, fresh] = owner.emplace(name, family);
    EXPECT_TRUE(fresh) << name << " is produced by both " << it->second << " and " << family;
    EXPECT_EQ(TypeOfKey(name), type) << name;
  };
  const KeyCatalogue& c = Catalogue();
  for (const KeyInfo& k : c.plain) claim(std::string(k.name), "plain", k.type);
  for (const KeyInfo& k : c.numbered) {
    for (int32_t n = -1; n <= 40; ++n) claim(NumberedKey(k.name, n), k.name, k.type);
  }
  for (const KeyInfo& k : c.daily) {
    for (int32_t i = -2; i <= 5; ++i) claim(DailyKey(k.name, i), k.name, k.type);
  }

  // Names that only look like built keys.
  for (std::string_view name : {"Vehicle01", "Vehicle-0", "Vehicle7 ", "vehicle7", "LevelStar",
                                "LastReward_0", "LastReward_", "LastReward7", "DayCounter_1",
                                "Vehicle99999999999"}) {
    EXPECT_EQ(TypeOfKey(name), std::nullopt) << name;
  }

  // In the store: the chosen vehicle and the ownership of vehicle 1 are separate keys, and so
  // are the daily keys of two calendars.
  kVehicle.Set(3);
  kVehicleOwned.Set(1, 1);
  EXPECT_EQ(kVehicle.Get(), 3);
  EXPECT_EQ(kVehicleOwned.Get(3), 0);
  kLastReward.Set(0, 4);
  kLastReward.Set(2, 6);
  kLastReward.Delete(2);
  EXPECT_EQ(kLastReward.Get(0), 4);
  EXPECT_EQ(kLastReward.Get(2), 0);
}

TEST_F(KeysTest, EachReaderGetsItsOwnDefaultUntilTheKeyIsStored) {
  EXPECT_EQ(kUnLockLevel.Get(), 0);
  EXPECT_EQ(kUnLockLevelOnLevelSelection.Get(), 1);
  EXPECT_EQ(kCurrentLevel.Get(), 0);
  EXPECT_EQ(kCurrentLevelOnLevelPick.Get(), 1);
  EXPECT_EQ(kUserAvatar.Get(), 0);
  EXPECT_EQ(kUserAvatarOnBadge.Get(), 1);
  EXPECT_EQ(kPlayerName.Get(), "");
  EXPECT_EQ(kPlayerNameOnBadge.Get(), "You");
  // Before the settings screen first stores -20, the sound manager plays at full level.
  EXPECT_EQ(kSound.Get(), 0.0f);
  EXPECT_EQ(kMusic.Get(), 0.0f);
  EXPECT_EQ(kSenstivity.Get(), 0.5f);
  EXPECT_EQ(kQuality.Get(), 1);
  EXPECT_EQ(kControls.Get(), 2);
  EXPECT_FALSE(kSound.Has());
  EXPECT_FALSE(kLevelStar.Has(0));

  // Once stored, every reader sees the stored value, whatever default it passes.
  kUserAvatar.Set(0);
  kPlayerName.Set("Ada");
  kUnLockLevel.Set(5);
  EXPECT_EQ(kUserAvatarOnBadge.Get(), 0);
  EXPECT_EQ(kPlayerNameOnBadge.Get(), "Ada");
  EXPECT_EQ(kUnLockLevelOnLevelSelection.Get(), 5);
  EXPECT_EQ(store_.GetInt("UnLockLevel"), 5);
}

TEST_F(KeysTest, TheBalanceSaturatesInsteadOfWrapping) {
  struct Case {
    int32_t balance;
    int64_t coins;
    int32_t expected;
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  for (const Case& c : {Case{kMax - 50, 100, kMax}, Case{kMax, 3400, kMax}, Case{500, -800, 0},
                        Case{1000, 625, 1625}, Case{0, int64_t{kMax} * 4, kMax}}) {
    SCOPED_TRACE(c.balance);
    kTotalEarning.Set(c.balance);
    EXPECT_EQ(AddToBalance(c.coins), c.expected);
    EXPECT_EQ(kTotalEarning.Get(), c.expected);
  }
}

}  // namespace
}  // namespace md::keys
