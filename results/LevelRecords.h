#pragma once
// The per-level records the level-selection screen and its star displays read: the best seconds
// left at the finish, the best coins earned, the experience and the best star, each kept under the
// level's 0-based index. A record only ever improves; a failed mission leaves them as they are.

#include <cstdint>

namespace md {

struct MissionRecord {
  int32_t level = 0;         // 1..the number of levels
  int32_t seconds_left = 0;  // whole seconds left on the clock at the finish
  int32_t coins = 0;         // coins the mission earned (level earnings and time reward)
  int32_t stars = 0;         // 1..3
};

// Experience for a completed mission: a hundred points a star and one a second left.
int32_t ExperienceFor(const MissionRecord& m);

// Stores what `m` improves on; a level outside 1..`level_count` (the level table's rows) or a star
// count outside 1..3 records nothing.
void RecordCompletedMission(const MissionRecord& m, int32_t level_count);

}  // namespace md
