/*
 * Turns a finished mission into per-level bests: the input is checked first, then one helper
 * writes each value only where it beats what is stored.
 */
#include "results/LevelRecords.h"

#include "core/keys.h"
#include "platform/log.h"

#include <algorithm>

namespace md {

// Three stars with 42 seconds left give 342; the clamps keep out-of-range input from lowering or
// inflating the score.
int32_t ExperienceFor(const MissionRecord& m) {
  return 100 * std::clamp(m.stars, 0, 3) + std::max(0, m.seconds_left);
}

void RecordCompletedMission(const MissionRecord& m, int32_t level_count) {
  if (m.level < 1 || m.level > level_count || m.stars < 1 || m.stars > 3) {
    Log::Warn("records: level {} with {} stars is not a mission record; nothing stored", m.level, m.stars);
    return;
  }
  const int32_t i = m.level - 1;
  auto improve = [i](const keys::NumberedKeys<int32_t>& key, int32_t value) {
    // The Has test lets a first result of 0 be stored, such as star index 0 for one star.
    if (!key.Has(i) || key.Get(i) < value) key.Set(i, value);
  };
  improve(keys::kYourLevelTime, std::max(0, m.seconds_left));
  improve(keys::kLevelEarnedCoins, std::max(0, m.coins));
  improve(keys::kEarnedXP, ExperienceFor(m));
  // The star record is the index of the last star (-1 none, 2 all three).
  improve(keys::kLevelStar, m.stars - 1);
}

}  // namespace md
