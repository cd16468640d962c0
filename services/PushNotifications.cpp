/*
 * Schedules the reminders as a chain of delayed steps. OnStart sets a timer for
 * IntilizeNotification, which fills the channel array and sets a second timer; RegisterChannels
 * hands those channels to the service and starts the SendNotifications routine. The steps share
 * the channels array, whose ids also tell a later launch which reminders are already scheduled.
 * Once the saved flag is set, the chain stops at its first step.
 */
#include "services/PushNotifications.h"

#include "core/keys.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "services/AdsLoader.h"

#include <algorithm>
#include <random>

namespace md {

namespace {
void Note(const std::string& line) {
  if (AdsLoader::instance) AdsLoader::instance->Log(line);
}
}  // namespace

void PushNotifications::Describe(ClassBuilder<PushNotifications>& c) {
  c.Op("IntilizeNotification", &PushNotifications::IntilizeNotification);
  c.Op("RegisterChannels", &PushNotifications::RegisterChannels);
}

void PushNotifications::OnStart() {
  if (game_object().IsDestroyed()) return;  // a second services object, removing itself
  // The step is named by a string, which has to stay the same as the one registered in Describe.
  Invoke("IntilizeNotification", 3.0);
}

void PushNotifications::IntilizeNotification() {
  AdsLoader* hub = AdsLoader::instance;
  if (!hub || !hub->SendNotifications) return;
  const std::string reminder =
      "Notification texts come from NotificationStrings of AdsLoader: enter all seven there";
  Log::Error("{}", reminder);  // red on the console
  Note(reminder);
  if (keys::kNotificationsSent.Get() != 0) return;
  Note("Creating Channels....");
  for (size_t i = 0; i < channels.size(); ++i) {
    NotificationChannel& ch = channels[i];
    // Starts from a fresh value, so nothing set on the channel earlier survives.
    ch = NotificationChannel{};
    ch.id = "channel_" + std::to_string(i);
    ch.name = "Default Channel";
    ch.description = "Generic notifications";
    ch.importance = 4;
    ch.lock_screen_visibility = 0;
    Note("Channels" + std::to_string(i) + " - " + ch.id + " created.");
  }
  Invoke("RegisterChannels", 2.0);
}

void PushNotifications::RegisterChannels() {
  Note("Registering Channels ");
  NotificationService* service = Notifications::Service();
  if (!service) {
    Log::Warn("PushNotifications: no notification service in this run; nothing scheduled");
    return;
  }
  for (const NotificationChannel& ch : channels) {
    service->RegisterChannel(ch);
    Note("Registered Channel " + ch.id);
  }
  StartRoutine(SendNotifications());
}

Routine PushNotifications::SendNotifications() {
  static thread_local std::mt19937 rng{std::random_device{}()};
  for (int i = 0; i < 7; ++i) {
    co_await WaitSeconds{1.0};
    // The hub and the service are looked up anew after each wait, because either may have gone
    // during that second.
    AdsLoader* hub = AdsLoader::instance;
    // Fewer than seven texts: the schedule ends here and is tried again at the next launch.
    if (!hub || i >= static_cast<int>(hub->NotificationStrings.size())) co_return;
    NotificationService* service = Notifications::Service();
    if (!service) co_return;
    const std::string& channel = channels[static_cast<size_t>(i)].id;
    // A first launch closed halfway through the schedule leaves its first reminders in the
    // service's file: this launch adds only the ones still missing.
    const auto& kept = service->notifications();
    // If an earlier launch stopped after three reminders, channel_0 to channel_2 are found here
    // and only 3 to 6 are scheduled.
    if (std::any_of(kept.begin(), kept.end(), [&](const Notification& k) { return k.channel_id == channel; })) {
      continue;
    }
    const int64_t now = service->Now();  // the device's clock
    Notification n;
    n.channel_id = channel;
    n.title = Device::Get().ProductName();
    n.text = hub->NotificationStrings[static_cast<size_t>(i)];
    n.large_icon = "icon_0";
    n.small_icon = "icon_1";
    // Both ends are included: the offset runs from 60 * 36 = 2160 to 60 * 47 = 2820 seconds in
    // steps of 60, drawn separately for each reminder.
    n.fire_time = now + 60 * std::uniform_int_distribution<int64_t>(36, 47)(rng);
    service->Schedule(std::move(n));
    Note("Notification sent: " + std::to_string(i));
  }
  // Reached only when the loop has run through; each co_return above leaves the flag as it was.
  // Reminders skipped as already kept count as done.
  keys::kNotificationsSent.Set(1);
}

MD_COMPONENT(PushNotifications);

}  // namespace md
