/*
 * Compares saved progress with what the game-services client holds and posts only the differences.
 * OnUpdate counts real time and calls Report once per interval; Report reads the saved keys,
 * derives totals from them and sends them through AdsLoader. No record of past posts is kept here,
 * so progress missed while signed out is picked up by a later look.
 */
#include "services/ProgressReporter.h"

#include "core/keys.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/game_services.h"
#include "services/AdsLoader.h"
#include "services/LeaderBoard.h"

#include <algorithm>

namespace md {

namespace {
constexpr int kVehiclesChecked = 32;
}

void ProgressReporter::Describe(ClassBuilder<ProgressReporter>& c) {
  c.Field("interval", &ProgressReporter::interval);
  c.Field("levelCount", &ProgressReporter::levelCount);
  c.Op("Report", &ProgressReporter::Report);
}

void ProgressReporter::OnStart() {
  if (levelCount < 1) Log::Warn("ProgressReporter: the layout gives no level count; no mission is reported");
}

void ProgressReporter::OnUpdate() {
  since_ += Time::UnscaledDelta();
  // The small tolerance lets a sum of deltas that lands just under the interval count as reached.
  // The count restarts at zero, so a stall of five seconds gives one report, not five.
  if (since_ + 1e-9 < interval) return;
  since_ = 0.0;
  Report();
}

void ProgressReporter::Report() {
  AdsLoader* hub = AdsLoader::instance;
  const GameServicesClient* client = GameServices::Client();
  if (!hub || !hub->leaderBoard || !client || !hub->leaderBoard->IsLogin()) return;

  auto post = [hub, client](const char* id, int64_t score) {
    const LeaderboardEntry* board = client->FindLeaderboard(id);
    if (score > 0 && (!board || !board->best || *board->best < score)) {
      hub->PostScoreToLeaderboard(id, static_cast<int>(score));
    }
  };
  post("total_coins", keys::kTotalEarning.Get());

  auto unlocked = [client](const char* id) {
    const AchievementEntry* a = client->FindAchievement(id);
    return a && a->unlocked;
  };
  // An UnLockLevel of 4 means three levels completed, capped at levelCount. The inner max keeps
  // clamp's upper bound from falling below its lower one if the count is negative.
  const int completed = std::clamp(keys::kUnLockLevel.Get() - 1, 0, std::max(0, levelCount));
  post("levels_cleared", completed);
  // The star record is the index of the level's last star (-1 none, 2 all three).
  int64_t stars = 0;
  bool three_stars = false;
  for (int i = 0; i < levelCount; ++i) {
    if (!keys::kLevelStar.Has(i)) continue;
    // Records of 2, 0 and -1 add 3, 1 and 0 stars.
    stars += std::clamp(keys::kLevelStar.Get(i) + 1, 0, 3);
    three_stars = three_stars || keys::kLevelStar.Get(i) >= 2;
  }
  post("stars_earned", stars);
  if (completed >= 1 && !unlocked("first_mission")) hub->PostAchievementProgress("first_mission", 100.0f);
  for (const char* id : {"five_missions", "all_missions"}) {
    const AchievementEntry* a = client->FindAchievement(id);
    const int have = a ? a->steps : 0;
    // Steps are sent as a difference: with 2 of 5 held and 7 levels completed, want is 5 and 3
    // steps are sent.
    const int want = a ? std::min(completed, a->steps_required) : completed;
    if (want > have) hub->PostAchievementIncrement(id, want - have);
  }
  if (three_stars && !unlocked("three_stars")) hub->PostAchievementProgress("three_stars", 100.0f);
  if (!unlocked("first_vehicle")) {
    for (int n = 2; n <= kVehiclesChecked; ++n) {
      if (keys::kVehicleOwned.Get(n) == 1) {
        hub->PostAchievementProgress("first_vehicle", 100.0f);
        break;
      }
    }
  }
}

MD_COMPONENT(ProgressReporter);

}  // namespace md
