#pragma once
// Every preference key the game reads or writes, with its type and the default its readers pass.
//
//   keys::kTotalEarning.Get()                 reads through Prefs, absent -> 0
//   keys::kTotalEarning.Set(balance - price)
//   keys::kVehicleOwned.Set(7, 1)             built key "Vehicle7"
//   keys::kLastRewardTime.Get(instance)       daily-reward key of calendar `instance`
//
// Identifiers are k + the key name with its first letter raised, odd spellings kept
// ("Senstivity" -> kSenstivity), so a search for the key finds its constant. Where readers of one
// key pass different defaults, each reader's default has its own constant on the same name
// (kUnLockLevel / kUnLockLevelOnLevelSelection): pick the one of the screen you are writing.
// Components never cache values: call Get() each time the value is needed.

#include "platform/prefs.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace md::keys {

namespace detail {

// How each value type goes through the store.
template <typename T>
struct Io;
template <>
struct Io<int32_t> {
  using Default = int32_t;
  using Arg = int32_t;
  static constexpr PrefType kType = PrefType::kInt;
  static int32_t Get(std::string_view k, int32_t d) { return Prefs::GetInt(k, d); }
  static void Set(std::string_view k, int32_t v) { Prefs::SetInt(k, v); }
};
template <>
struct Io<float> {
  using Default = float;
  using Arg = float;
  static constexpr PrefType kType = PrefType::kFloat;
  static float Get(std::string_view k, float d) { return Prefs::GetFloat(k, d); }
  static void Set(std::string_view k, float v) { Prefs::SetFloat(k, v); }
};
template <>
struct Io<std::string> {
  using Default = std::string_view;
  using Arg = std::string_view;
  static constexpr PrefType kType = PrefType::kString;
  static std::string Get(std::string_view k, std::string_view d) { return Prefs::GetString(k, d); }
  static void Set(std::string_view k, std::string_view v) { Prefs::SetString(k, v); }
};

}  // namespace detail

// "Vehicle" + 7 -> "Vehicle7": prefix and decimal number, no separator, no leading zeros.
std::string NumberedKey(std::string_view prefix, int32_t n);
// The daily-reward calendar's keys: the base name itself for instance 0, else "{0}_{1}" of base
// name and instance ("LastReward_2").
std::string DailyKey(std::string_view base, int32_t instance);

std::string VehicleOwnedKey(int32_t vehicle);     // "Vehicle" + vehicle number (1-based)
std::string LevelStarKey(int32_t i);              // "LevelStar" + i, i = 0..29
std::string YourLevelTimeKey(int32_t level_index);     // "YourLevelTime" + level index (0-based)
std::string LevelEarnedCoinsKey(int32_t level_index);  // "LevelEarnedCoins" + level index
std::string EarnedXPKey(int32_t level_index);          // "EarnedXP" + level index

// A key with a fixed name.
template <typename T>
struct Key {
  using Io = detail::Io<T>;
  static constexpr PrefType kType = Io::kType;

  std::string_view name;
  typename Io::Default def{};

  T Get() const { return Io::Get(name, def); }
  void Set(typename Io::Arg v) const { Io::Set(name, v); }
  bool Has() const { return Prefs::HasKey(name); }
};

// A family of keys built from a prefix and a number ("Vehicle" + n).
template <typename T>
struct NumberedKeys {
  using Io = detail::Io<T>;
  static constexpr PrefType kType = Io::kType;

  std::string_view prefix;
  typename Io::Default def{};

  std::string Name(int32_t n) const { return NumberedKey(prefix, n); }
  T Get(int32_t n) const { return Io::Get(Name(n), def); }
  void Set(int32_t n, typename Io::Arg v) const { Io::Set(Name(n), v); }
  bool Has(int32_t n) const { return Prefs::HasKey(Name(n)); }
};

// A daily-reward key, one per calendar instance. The only keys the game ever deletes.
template <typename T>
struct DailyKeys {
  using Io = detail::Io<T>;
  static constexpr PrefType kType = Io::kType;

  std::string_view base;
  typename Io::Default def{};

  std::string Name(int32_t instance) const { return DailyKey(base, instance); }
  T Get(int32_t instance) const { return Io::Get(Name(instance), def); }
  void Set(int32_t instance, typename Io::Arg v) const { Io::Set(Name(instance), v); }
  void Delete(int32_t instance) const { Prefs::DeleteKey(Name(instance)); }
};

using IntKey = Key<int32_t>;
using FloatKey = Key<float>;
using StringKey = Key<std::string>;

inline constexpr int32_t kLevelStarRecords = 30;

// Progress. Level numbers are 1..20; the per-level records are indexed by level number - 1 and
// have no writer, so they read 0.
inline constexpr IntKey kCurrentLevel{"CurrentLevel", 0};
inline constexpr IntKey kCurrentLevelOnLevelPick{"CurrentLevel", 1};  // level button, Play
inline constexpr IntKey kUnLockLevel{"UnLockLevel", 0};
inline constexpr IntKey kUnLockLevelOnLevelSelection{"UnLockLevel", 1};  // its start, stores 1
inline constexpr NumberedKeys<int32_t> kLevelStar{"LevelStar", 0};       // -1 = no record
inline constexpr int32_t kNoStarRecord = -1;
inline constexpr NumberedKeys<int32_t> kYourLevelTime{"YourLevelTime", 0};
inline constexpr NumberedKeys<int32_t> kLevelEarnedCoins{"LevelEarnedCoins", 0};
inline constexpr NumberedKeys<int32_t> kEarnedXP{"EarnedXP", 0};

// The mission outcome record, written by the mission HUD just before "Game Over" loads.
// "HitOver" is written on a crash only and otherwise keeps the last failed mission's value.
inline constexpr StringKey kGameOver{"GameOver", ""};
inline constexpr std::string_view kLevelCompleted = "LevelCompleted";
inline constexpr std::string_view kCrash = "Crash";
inline constexpr StringKey kHitOver{"HitOver", ""};
inline constexpr std::string_view kHitsOver = "Over";        // the car-hit allowance ran out
inline constexpr std::string_view kHitsNotOver = "NotOver";  // time ran out or vehicle wrecked
inline constexpr IntKey kStars{"Stars", 0};
inline constexpr IntKey kEarning{"Earning", 0};
inline constexpr IntKey kTime{"Time", 0};

// Economy: whole coins.
inline constexpr IntKey kTotalEarning{"TotalEarning", 0};
inline constexpr IntKey kDailyRewardD{"dailyRewardD", 0};
// Coins as a balance can hold them: 0 .. the int range, never wrapped.
int32_t SaturatedCoins(int64_t coins);
// "TotalEarning" + coins (coins may be negative), saturated; returns the new balance.
int32_t AddToBalance(int64_t coins);

// Vehicles. "Vehicle" is the chosen vehicle number; "Vehicle" + n is ownership of vehicle n.
inline constexpr IntKey kVehicle{"Vehicle", 0};
inline constexpr IntKey kActivecheck{"activecheck", 0};
inline constexpr NumberedKeys<int32_t> kVehicleOwned{"Vehicle", 0};
inline constexpr IntKey kFirstTime{"FirstTime", 0};

// Rewarded video: "R" names the reward a finished video grants; "FreeCash" and "R" are the
// handshake between the screen that asks for a video and the reward dispatcher.
inline constexpr StringKey kR{"R", ""};
namespace reward {
inline constexpr std::string_view kSingle = "Single";          // 100 coins; also the reset value
inline constexpr std::string_view kSingle1000 = "Single1000";  // 1000 coins
inline constexpr std::string_view kComDoubleReward = "ComDoubleReward";
inline constexpr std::string_view kSkipMission = "SkipMission";
inline constexpr std::string_view kDailyDouble = "DailyDouble";
inline constexpr std::string_view kUnlockCar = "UnlockCar";
inline constexpr std::string_view kNo = "No";                  // no reward
inline constexpr std::string_view kCompDouble = "CompDouble";  // no reward
}  // namespace reward
inline constexpr IntKey kFreeCash{"FreeCash", 0};
inline constexpr StringKey kIsFreeCash{"IsFreeCash", ""};
inline constexpr std::string_view kIsFreeCashYes = "Yes";

// Settings. Volumes are decibels of attenuation (0 = full level); the settings screen stores -20
// for both on its first start, until then readers get 0.
inline constexpr FloatKey kSound{"Sound", 0.0f};
inline constexpr FloatKey kMusic{"Music", 0.0f};
inline constexpr FloatKey kSenstivity{"Senstivity", 0.5f};
inline constexpr IntKey kQuality{"Quality", 1};             // 0 LOW, 1 MEDIUM, 2 HIGH
inline constexpr IntKey kShadow{"Shadow", 0};
inline constexpr IntKey kControls{"Controls", 2};           // 0 tilt, 1 wheel, 2 buttons
inline constexpr IntKey kControlLeftRight{"ControlLeftRight", 0};  // 0 right hand, 1 left
inline constexpr IntKey kParticels{"Particels", 0};         // music track; no writer
inline constexpr IntKey kDayNight{"DayNight", 0};           // written by a level's DayNightSetting
// Driving assists (1 on, 0 off); absent reads as what a new player needs: the steering and
// braking help on, driving on by itself off.
inline constexpr IntKey kAssistAccelerate{"AssistAccelerate", 0};
inline constexpr IntKey kAssistSteering{"AssistSteering", 1};
inline constexpr IntKey kAssistBraking{"AssistBraking", 1};
// The world's edge: 0 a vehicle over the rim comes back on the road, 1 walls round the ground.
inline constexpr int kWorldEdgeRespawn = 0;
inline constexpr int kWorldEdgeBarriers = 1;
inline constexpr IntKey kWorldEdge{"WorldEdge", kWorldEdgeRespawn};

// Display (the desktop window and the frame pacing; a phone keeps the frame cap only).
// kShowFps absent: the configuration's "debug.show_fps" decides.
inline constexpr IntKey kShowFps{"ShowFps", 0};
inline constexpr IntKey kFullscreen{"Fullscreen", 0};
inline constexpr IntKey kVSync{"VSync", 1};
inline constexpr IntKey kFrameCap{"FrameCap", 0};            // frames a second: 30, 60, 0 unlimited
inline constexpr IntKey kWindowWidth{"WindowWidth", 1280};
inline constexpr IntKey kWindowHeight{"WindowHeight", 720};
// The performance overlay (real frame rate and frame times), 1 shown.
inline constexpr IntKey kPerfOverlay{"PerfOverlay", 0};
// 1 once the player has seen (and closed, or driven past) the controls hint of the first mission.
inline constexpr IntKey kControlsHintSeen{"ControlsHintSeen", 0};
// The language the texts show in ("en", "es": content/lang/<code>.json); absent: the
// configuration's "app.language".
inline constexpr StringKey kLanguage{"Language", ""};

// Player profile. The profile dialog and the profile badge pass different defaults.
inline constexpr IntKey kLogin{"login", 0};
inline constexpr StringKey kPlayerName{"playerName", ""};
inline constexpr StringKey kPlayerNameOnBadge{"playerName", "You"};
inline constexpr IntKey kUserAvatar{"userAvatar", 0};
inline constexpr IntKey kUserAvatarOnBadge{"userAvatar", 1};

// Services and one-shot flags (1 = yes).
inline constexpr IntKey kPrivacyPanel{"PrivacyPanel", 0};
inline constexpr IntKey kNotificationsSent{"NotificationsSent", 0};
inline constexpr IntKey kRateUs{"RateUs", 0};
inline constexpr IntKey kRatePref{"RatePref", 0};
inline constexpr IntKey kRatePrefCount{"RatePrefCount", 0};
// Completed missions since the rate dialog last opened by itself after one.
inline constexpr IntKey kRateAskCount{"RateAskCount", 0};
inline constexpr IntKey kProps{"Props", 0};

// Daily-reward calendar, per calendar instance (0 unless the layout sets one). "DayCounter" is
// a plain key.
inline constexpr DailyKeys<int32_t> kLastReward{"LastReward", 0};
inline constexpr DailyKeys<std::string> kLastRewardTime{"LastRewardTime", ""};  // ISO 8601 "O"
inline constexpr DailyKeys<int32_t> kDebugTime{"DebugTime", 0};
inline constexpr IntKey kDayCounter{"DayCounter", 0};

// Written for the record, never read.
inline constexpr IntKey kPrivacy{"Privacy", 0};
inline constexpr IntKey kWasUserLogin{"wasUserLogin", 0};

// The catalogue as data, for tools that handle keys by name. A key added above goes into the
// tables in keys.cpp too.
struct KeyInfo {
  std::string_view name;  // the key, or the prefix / base name of a family
  PrefType type;
};
struct KeyCatalogue {
  std::span<const KeyInfo> plain;
  std::span<const KeyInfo> numbered;
  std::span<const KeyInfo> daily;
};
const KeyCatalogue& Catalogue();

// The type of a key the game uses, plain or built ("Vehicle7", "LastReward_2"); nullopt for a
// name no catalogue entry produces. Seeding and checking prefs from text (scenario scripts, the
// automation report) use it to pick GetInt/GetFloat/GetString.
std::optional<PrefType> TypeOfKey(std::string_view name);

}  // namespace md::keys
