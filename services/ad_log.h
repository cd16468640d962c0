#pragma once
// What the ad adapters share: their diagnostic lines and the hand-over of an earned reward.

#include <string>

namespace md {

// One line to the console and to the scheduler's debug log (the test panel).
void AdDiagnostic(const std::string& line);
// A network reports a rewarded video as earned: the reward dispatcher pays what "R" names.
void ReportRewardEarned(const std::string& network);

}  // namespace md
