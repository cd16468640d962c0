#pragma once
// Reports the player's progress to the leaderboards and achievements, from the saved state the
// screens already write, so no screen has to know about game services:
//   leaderboard "total_coins"       the balance "TotalEarning", whenever it rises
//   "first_mission"                 a level completed ("UnLockLevel" above 1)
//   "five_missions", "all_missions" one step per level completed (incremental)
//   "three_stars"                   three stars on any level (a "LevelStar" record of 2, the
//                                   index of the third star)
//   "first_vehicle"                 a vehicle beyond the first owned
// It looks once a second of real time, and only while the player is signed in; what the
// game-services client already holds is not reported again.

#include "platform/registry.h"

namespace md {

class ProgressReporter : public Component {
 public:
  static void Describe(ClassBuilder<ProgressReporter>& c);

  float interval = 1.0f;  // seconds between looks
  int32_t levelCount = 0;  // the level table's rows, from the layout

  void OnStart() override;
  void OnUpdate() override;
  void Report();

 private:
  double since_ = 0.0;
};

}  // namespace md
