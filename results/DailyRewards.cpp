/*
 * Decides which day of a reward list can be claimed and pays it out. Once the time base is
 * settled, OnTimeBase loads the debug offset and CheckRewards works out availableReward from the
 * stored day and time; ClaimPrize pays that day, stores the claim and runs CheckRewards again. The
 * stored keys are the lasting record from which the fields are recomputed. Claim times are stored
 * with debugTime included, so they must be compared with now plus debugTime, not with now alone.
 */
#include "results/DailyRewards.h"

#include "core/keys.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/services/notifications.h"

#include <cmath>

namespace md {

void FieldCodec<Reward>::Read(Reward& out, const Json& j, FieldContext& ctx) {
  if (!j.is_object()) {
    ctx.Fail("expected a reward object {\"unit\": .., \"reward\": .., \"sprite\": ..}");
    return;
  }
  // A member missing from the object leaves the value already in out. A number such as 1.5 is not
  // an integer and ends in the failure branch.
  for (const auto& [key, v] : j.items()) {
    if (key == "unit" && v.is_string()) out.unit = v.get<std::string>();
    else if (key == "reward" && v.is_number_integer()) out.reward = v.get<int>();
    else if (key == "sprite" && v.is_string()) out.sprite = v.get<std::string>();
    else ctx.Fail("reward member \"" + key + "\" is unknown or not of its type: " + v.dump());
  }
}

Json FieldCodec<Reward>::Write(const Reward& r) {
  return Json{{"unit", r.unit}, {"reward", r.reward}, {"sprite", r.sprite}};
}

void DailyRewards::Describe(ClassBuilder<DailyRewards>& c) {
  DescribeCore(c);
  c.Field("rewards", &DailyRewards::rewards);
  c.Field("lastRewardTime", &DailyRewards::lastRewardTime);
  c.Field("availableReward", &DailyRewards::availableReward);
  c.Field("lastReward", &DailyRewards::lastReward);
  c.Field("keepOpen", &DailyRewards::keepOpen);
  c.Field("debugTime", &DailyRewards::debugTime);
  c.Op("CheckRewards", &DailyRewards::CheckRewards);
  c.Op("ClaimPrize", &DailyRewards::ClaimPrize);
  c.Op("Reset", &DailyRewards::Reset);
}

std::string DailyRewards::LastRewardKey() const { return keys::kLastReward.Name(instanceId); }
std::string DailyRewards::LastRewardTimeKey() const { return keys::kLastRewardTime.Name(instanceId); }
std::string DailyRewards::DebugTimeKey() const { return keys::kDebugTime.Name(instanceId); }

void DailyRewards::OnCreate() {
  if (!KeepSingleton()) return;
  if (rewards.empty()) Log::Error("DailyRewards: the reward list is empty; nothing can be claimed");
}

void DailyRewards::OnStart() {
  if (game_object().IsDestroyed()) return;  // a second calendar, removing itself
  StartRoutine(Begin());
}

Routine DailyRewards::Begin() {
  Routine settle = InitializeDate();
  co_await settle;
}

void DailyRewards::OnTimeBase(bool error) {
  if (error) {
    onInitialize.Call("DailyRewards.onInitialize", true, errorMessage);
    return;
  }
  // The offset has to be in place before CheckRewards, which adds it to now. Listeners are called
  // last so that they find availableReward already worked out.
  debugTime = TimeSpan::FromHours(keys::kDebugTime.Get(instanceId));
  CheckRewards();
  onInitialize.Call("DailyRewards.onInitialize", false, std::string());
}

void DailyRewards::OnApplicationPause(bool paused) {
  // Before initialisation there is no time to refresh, and OnTimeBase makes the first check
  // itself.
  if (paused || !isInitialized) return;
  RefreshTime();
  CheckRewards();
}

void DailyRewards::CheckRewards() {
  const int days_in_cycle = static_cast<int>(rewards.size());
  lastReward = keys::kLastReward.Get(instanceId);
  if (lastReward < 0 || lastReward > days_in_cycle) {
    // Only a damaged key or a shorter list than the one claimed from: start the cycle again.
    Log::Warn("DailyRewards: \"{}\" = {} is outside 0..{}; the cycle starts again", LastRewardKey(),
              lastReward, days_in_cycle);
    // Taking the last day as claimed makes day 1 the next one due: with 7 rewards a stored 9
    // becomes 7. The wait since the stored claim time still applies, so this does not bring a
    // reward forward.
    lastReward = days_in_cycle;
  }
  if (!isInitialized) {
    availableReward = 0;  // no time to count with yet
    return;
  }
  const std::string stored = keys::kLastRewardTime.Get(instanceId);
  if (stored.empty()) {
    availableReward = days_in_cycle > 0 ? 1 : 0;  // first run
    return;
  }
  const DateTime calendar_now = now + debugTime;
  if (auto t = ParseRoundTrip(stored)) {
    lastRewardTime = *t;
  } else {
    lastRewardTime = calendar_now;
    keys::kLastRewardTime.Set(instanceId, FormatRoundTrip(lastRewardTime));
    Log::Error("DailyRewards: \"{}\" holds \"{}\", not a time; taken as a claim made now ({})",
               LastRewardTimeKey(), stored, FormatRoundTrip(lastRewardTime));
  }
  const TimeSpan since = calendar_now - lastRewardTime;
  Log::Debug("DailyRewards: {:.2f} hours since the last claim", since.TotalHours());
  if (since.ticks < 0) {
    Log::Warn("DailyRewards: the clock ({}) is behind the last claim ({}); nothing to claim",
              FormatRoundTrip(calendar_now), FormatRoundTrip(lastRewardTime));
    availableReward = 0;
    return;
  }
  // Integer division counts full 24-hour spans, not calendar dates: 23 h 59 min gives 0 and 50
  // hours give 2. A count above 0 offers a single day, so missed days do not add up.
  const int64_t days = since.ticks / TimeSpan::kTicksPerDay;
  if (days == 0) {
    availableReward = 0;
  } else if (lastReward >= days_in_cycle) {
    availableReward = days_in_cycle > 0 ? 1 : 0;  // the last day was claimed: a new cycle
    // Only the field goes back to 0; the stored key keeps the last day until day 1 is claimed, and
    // a repeated check comes to the same result.
    lastReward = 0;
  } else {
    availableReward = lastReward + 1;
  }
}

void DailyRewards::ClaimPrize() {
  const int day = availableReward;
  if (day >= 1 && day <= static_cast<int>(rewards.size())) {
    const DateTime claimed_at = now + debugTime;
    // One claim, one commit: the pop-up's vehicle unlocks, the coins and the claim land
    // together or not at all, so a crash can neither pay a day twice nor lose it.
    {
      PrefTransaction tx;
      onClaimPrize.Call("DailyRewards.onClaimPrize", day);
      keys::kTotalEarning.Set(keys::kTotalEarning.Get() + rewards[static_cast<size_t>(day - 1)].reward);
      keys::kLastReward.Set(instanceId, day);
      keys::kLastRewardTime.Set(instanceId, FormatRoundTrip(claimed_at));
      keys::kDebugTime.Set(instanceId, static_cast<int32_t>(debugTime.WholeHours()));
    }
    ScheduleReminder();
  } else {
    Log::Error("Error! The player is trying to claim the same reward twice.");
  }
  // Reads back what was just stored: no full day has passed since the claim, so availableReward
  // becomes 0 and a second call ends in the error branch.
  CheckRewards();
}

Reward DailyRewards::GetReward(int day) const {
  // Days count from 1, so day 1 is rewards[0]; a day outside the list yields an empty Reward.
  if (day < 1 || day > static_cast<int>(rewards.size())) return {};
  return rewards[static_cast<size_t>(day - 1)];
}

TimeSpan DailyRewards::GetTimeDifference() const {
  // Zero or negative once a full day has passed since the claim. A claim at 10:00 seen at 15:30
  // the same day leaves 18:30:00.
  return (lastRewardTime + TimeSpan::FromDays(1)) - (now + debugTime);
}

void DailyRewards::Reset() {
  // Only stored keys change here; lastReward and availableReward keep their values until
  // CheckRewards runs again, which then finds no claim time and treats it as a first run.
  PrefTransaction tx;
  keys::kLastReward.Delete(instanceId);
  keys::kLastRewardTime.Delete(instanceId);
  keys::kDebugTime.Delete(instanceId);
  keys::kDayCounter.Set(0);
  if (NotificationService* service = Notifications::Service()) service->CancelPending(kReminderChannel);
}

void DailyRewards::ScheduleReminder() {
  NotificationService* service = Notifications::Service();
  if (!service) return;
  service->CancelPending(kReminderChannel);
  if (!service->HasChannel(kReminderChannel)) {
    NotificationChannel ch;
    ch.id = std::string(kReminderChannel);
    ch.name = "Daily reward";
    ch.description = "Tells you when the next daily reward can be claimed";
    ch.importance = 3;
    service->RegisterChannel(ch);
  }
  // Right after a claim the next reward is a day away; the reminder counts that day on the
  // device's clock, whatever the calendar's time base.
  const TimeSpan wait = TimeSpan::FromDays(1);
  Notification n;
  n.channel_id = std::string(kReminderChannel);
  n.title = Device::Get().ProductName();
  n.text = "Your next daily reward is ready. Come and claim it!";
  n.small_icon = "icon_1";
  n.large_icon = "icon_0";
  // The service's clock is taken in whole seconds, so one day adds 86400.
  n.fire_time = service->Now() + static_cast<int64_t>(std::ceil(wait.TotalSeconds()));
  service->Schedule(std::move(n));
}

MD_COMPONENT(DailyRewards);

}  // namespace md
