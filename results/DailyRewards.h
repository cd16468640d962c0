#pragma once
// The daily-reward calendar: one reward of `rewards` becomes claimable 24 hours after the
// previous claim, in order; after the last day the cycle starts at day 1 again, and days missed
// in between do not reset it. A claim adds the day's coins to "TotalEarning" and keeps the day
// and the time of the claim in the calendar's keys ("LastReward", "LastRewardTime",
// "DebugTime", with "_" + instanceId for a calendar other than 0).
//
// Only time that has passed since the claim counts, measured between instants (a time zone
// change neither grants nor delays a reward). A clock that reads earlier than the stored claim
// offers nothing and counts down from the claim. A stored claim time that cannot be read is
// taken as a claim made now (logged, and written back so the wait is one day, once): a damaged
// key never hands out rewards, and never blocks them for more than a day.
//
// After a claim a reminder is scheduled on the "daily_reward" notification channel for when the
// next reward becomes claimable; a claim cancels the reminder still pending.

#include "platform/date_time.h"
#include "results/DailyRewardsCore.h"

#include <string>
#include <vector>

namespace md {

// One day of the reward list.
struct Reward {
  std::string unit;    // label ("COINS", "COINS + VEHICLE")
  int reward = 0;      // coins
  std::string sprite;  // picture on the card
};

template <>
struct FieldCodec<Reward> {
  static void Read(Reward& out, const Json& j, FieldContext& ctx);
  static Json Write(const Reward& r);
};

class DailyRewards : public DailyRewardsCore {
 public:
  static void Describe(ClassBuilder<DailyRewards>& c);
  static constexpr std::string_view kReminderChannel = "daily_reward";

  // --- fields, in the game's declaration order -----------------------------------------------
  std::vector<Reward> rewards;  // one per day, at least 7
  DateTime lastRewardTime = DateTime::MinValue();
  int availableReward = 0;  // the day claimable now, 0: none
  int lastReward = 0;       // the day of the last claim, 0: none
  bool keepOpen = true;     // the panel stays after its pop-ups close
  ui::ListenerList<int> onClaimPrize;  // (day), before the coins are added
  TimeSpan debugTime{};     // test offset added to `now`

  void OnCreate() override;
  void OnStart() override;
  void OnApplicationPause(bool paused) override;

  void CheckRewards();
  void ClaimPrize();
  Reward GetReward(int day) const;
  TimeSpan GetTimeDifference() const;
  void Reset();

  // The calendar's own key names.
  std::string LastRewardKey() const;
  std::string LastRewardTimeKey() const;
  std::string DebugTimeKey() const;

 protected:
  void OnTimeBase(bool error) override;

 private:
  Routine Begin();
  void ScheduleReminder();
};

}  // namespace md
