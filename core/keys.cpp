/*
 * Builds composite key names and, in the other direction, finds the value type of a given name.
 * Both directions must agree on the format: TypeOfKey accepts a built name only in the exact form
 * NumberedKey or DailyKey would write. The lookups run over three constant tables of fixed names,
 * number prefixes and daily bases, which Catalogue also exposes as spans. The coin helpers at the
 * end keep the stored balance within the non-negative int32 range.
 */
#include "core/keys.h"

#include <algorithm>
#include <array>
#include <limits>

namespace md::keys {
namespace {

template <typename K>
constexpr KeyInfo Plain(const K& k) {
  return {k.name, K::kType};
}
template <typename K>
constexpr KeyInfo Numbered(const K& k) {
  return {k.prefix, K::kType};
}
template <typename K>
constexpr KeyInfo Daily(const K& k) {
  return {k.base, K::kType};
}

// A key differing only in its reader's default appears once.
constexpr std::array kPlainKeys = {
    Plain(kCurrentLevel), Plain(kUnLockLevel),
    Plain(kGameOver), Plain(kHitOver), Plain(kStars), Plain(kEarning), Plain(kTime),
    Plain(kTotalEarning), Plain(kDailyRewardD),
    Plain(kVehicle), Plain(kActivecheck), Plain(kFirstTime),
    Plain(kR), Plain(kFreeCash), Plain(kIsFreeCash),
    Plain(kSound), Plain(kMusic), Plain(kSenstivity), Plain(kQuality), Plain(kShadow),
    Plain(kControls), Plain(kControlLeftRight), Plain(kParticels), Plain(kDayNight),
    Plain(kLogin), Plain(kPlayerName), Plain(kUserAvatar),
    Plain(kPrivacyPanel), Plain(kNotificationsSent), Plain(kRateUs), Plain(kRatePref),
    Plain(kRatePrefCount), Plain(kProps),
    Plain(kDayCounter),
    Plain(kPrivacy), Plain(kWasUserLogin),
};
constexpr std::array kNumberedKeys = {
    Numbered(kLevelStar), Numbered(kYourLevelTime), Numbered(kLevelEarnedCoins),
    Numbered(kEarnedXP),  Numbered(kVehicleOwned),
};
constexpr std::array kDailyKeys = {Daily(kLastReward), Daily(kLastRewardTime), Daily(kDebugTime)};

// The number a built key ends with, when `digits` is exactly how NumberedKey writes one.
std::optional<int32_t> CanonicalNumber(std::string_view digits) {
  // Eleven characters is the length of "-2147483648", the longest int32 text; the cap also keeps n
  // far from overflowing int64.
  if (digits.empty() || digits.size() > 11) return std::nullopt;
  int64_t n = 0;
  const bool negative = digits.front() == '-';
  for (char c : digits.substr(negative ? 1 : 0)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (negative) n = -n;
  // Converting back and comparing rejects spellings that NumberedKey never writes: "007" gives
  // "7", "-0" gives "0", and a lone "-" gives "0".
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max() ||
      std::to_string(n) != digits) {
    return std::nullopt;
  }
  return static_cast<int32_t>(n);
}

}  // namespace

std::string NumberedKey(std::string_view prefix, int32_t n) {
  return std::string(prefix) + std::to_string(n);
}

std::string DailyKey(std::string_view base, int32_t instance) {
  if (instance == 0) return std::string(base);
  return std::string(base) + "_" + std::to_string(instance);
}

std::string VehicleOwnedKey(int32_t vehicle) { return kVehicleOwned.Name(vehicle); }
std::string LevelStarKey(int32_t i) { return kLevelStar.Name(i); }
std::string YourLevelTimeKey(int32_t level_index) { return kYourLevelTime.Name(level_index); }
std::string LevelEarnedCoinsKey(int32_t level_index) {
  return kLevelEarnedCoins.Name(level_index);
}
std::string EarnedXPKey(int32_t level_index) { return kEarnedXP.Name(level_index); }

const KeyCatalogue& Catalogue() {
  // The spans point into the constant tables above, so they stay valid for the whole run.
  static const KeyCatalogue catalogue{kPlainKeys, kNumberedKeys, kDailyKeys};
  return catalogue;
}

std::optional<PrefType> TypeOfKey(std::string_view name) {
  // Fixed names go first, so "Vehicle" matches here while "Vehicle7" falls through to the numbered
  // families.
  for (const KeyInfo& k : kPlainKeys) {
    if (k.name == name) return k.type;
  }
  for (const KeyInfo& k : kDailyKeys) {
    if (name == k.name) return k.type;  // instance 0
    // The underscore test keeps "LastRewardTime" from being taken as an instance of "LastReward";
    // the size test comes first so that the index is in range and a number can follow.
    if (name.size() > k.name.size() + 1 && name.starts_with(k.name) && name[k.name.size()] == '_') {
      const std::optional<int32_t> instance = CanonicalNumber(name.substr(k.name.size() + 1));
      // Instance 0 is written as the bare base name, so "LastReward_0" is not a key.
      if (instance && *instance != 0) return k.type;
    }
  }
  for (const KeyInfo& k : kNumberedKeys) {
    if (name.starts_with(k.name) && CanonicalNumber(name.substr(k.name.size()))) return k.type;
  }
  return std::nullopt;
}

int32_t SaturatedCoins(int64_t coins) {
  return static_cast<int32_t>(std::clamp<int64_t>(coins, 0, std::numeric_limits<int32_t>::max()));
}

int32_t AddToBalance(int64_t coins) {
  // The sum is made in 64 bits before clamping: 2147483000 + 1000 stores 2147483647 instead of
  // wrapping, and 200 - 500 stores 0.
  const int32_t balance = SaturatedCoins(int64_t{kTotalEarning.Get()} + coins);
  kTotalEarning.Set(balance);
  return balance;
}

}  // namespace md::keys
