/*
 * Holds channels and scheduled notifications in two lists, saves both after a change and hands due
 * entries to a presenter. The file is read once, at construction; from then on the lists in memory
 * lead and each save rewrites the file whole. A channel has to be registered before Schedule
 * accepts a notification for it. Poll compares fire times with the clock and marks what it shows,
 * so delivered entries stay in the list but are not shown again.
 */
#include "platform/services/notifications.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/atomic_file.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <system_error>

namespace md {

namespace {
using Json = nlohmann::json;
}

NotificationService::NotificationService(std::filesystem::path file, Presenter presenter, Clock clock)
    : file_(std::move(file)), presenter_(std::move(presenter)), clock_(std::move(clock)) {
  Load();
}

int64_t NotificationService::Now() const {
  // A clock passed in replaces the system clock and must also count seconds since 1970, because
  // fire times are compared with it.
  if (clock_) return clock_();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void NotificationService::Load() {
  std::string text;
  if (!ReadWholeFile(file_, text)) return;
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    std::error_code ec;
    // Moved aside so that the next Save does not write over it.
    std::filesystem::rename(file_, file_.string() + ".damaged", ec);
    Log::Error("notifications: {} is damaged; kept aside as .damaged", file_.string());
    return;
  }
  // One bad entry rejects the whole file: at throws when id or fire_time is missing, value throws
  // on a wrong type, and the handler then empties both lists. Other fields may be missing and take
  // their defaults.
  try {
    for (const Json& c : j.value("channels", Json::array())) {
      NotificationChannel ch;
      ch.id = c.at("id").get<std::string>();
      ch.name = c.value("name", "");
      ch.description = c.value("description", "");
      ch.importance = c.value("importance", 3);
      ch.can_bypass_dnd = c.value("can_bypass_dnd", false);
      ch.can_show_badge = c.value("can_show_badge", false);
      ch.enable_lights = c.value("enable_lights", false);
      ch.enable_vibration = c.value("enable_vibration", false);
      ch.lock_screen_visibility = c.value("lock_screen_visibility", 0);
      ch.vibration_pattern = c.value("vibration_pattern", std::vector<int>{});
      channels_.push_back(std::move(ch));
    }
    for (const Json& n : j.value("notifications", Json::array())) {
      Notification x;
      x.id = n.at("id").get<int>();
      x.channel_id = n.value("channel", "");
      x.title = n.value("title", "");
      x.text = n.value("text", "");
      x.small_icon = n.value("small_icon", "");
      x.large_icon = n.value("large_icon", "");
      x.fire_time = n.at("fire_time").get<int64_t>();
      x.delivered = n.value("delivered", false);
      // Keeps new ids above the loaded ones: with 3 and 7 in the file, the next is 8.
      next_id_ = std::max(next_id_, x.id + 1);
      notifications_.push_back(std::move(x));
    }
  } catch (const Json::exception& e) {
    channels_.clear();
    notifications_.clear();
    Log::Error("notifications: {} has a bad entry ({}); starting from an empty schedule",
               file_.string(), e.what());
  }
}

void NotificationService::Save() {
  nlohmann::ordered_json j;
  j["channels"] = nlohmann::ordered_json::array();
  for (const auto& c : channels_) {
    j["channels"].push_back({{"id", c.id},
                             {"name", c.name},
                             {"description", c.description},
                             {"importance", c.importance},
                             {"can_bypass_dnd", c.can_bypass_dnd},
                             {"can_show_badge", c.can_show_badge},
                             {"enable_lights", c.enable_lights},
                             {"enable_vibration", c.enable_vibration},
                             {"lock_screen_visibility", c.lock_screen_visibility},
                             {"vibration_pattern", c.vibration_pattern}});
  }
  j["notifications"] = nlohmann::ordered_json::array();
  for (const auto& n : notifications_) {
    j["notifications"].push_back({{"id", n.id},
                                  {"channel", n.channel_id},
                                  {"title", n.title},
                                  {"text", n.text},
                                  {"small_icon", n.small_icon},
                                  {"large_icon", n.large_icon},
                                  {"fire_time", n.fire_time},
                                  {"delivered", n.delivered}});
  }
  std::string error;
  // Invalid UTF-8 in a title or text becomes a replacement character; the default handler would
  // throw.
  const std::string text = j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  // A failed write is only logged. The lists keep the change, and the next save writes them in
  // full again.
  if (!WriteFileAtomically(file_, text, &error)) Log::Error("notifications: {}", error);
}

void NotificationService::RegisterChannel(const NotificationChannel& channel) {
  for (auto& c : channels_) {
    if (c.id == channel.id) {
      // The record is replaced in place, which keeps channel ids unique.
      c = channel;  // registering again updates it
      Save();
      return;
    }
  }
  channels_.push_back(channel);
  Save();
}

bool NotificationService::HasChannel(std::string_view id) const {
  for (const auto& c : channels_) {
    if (c.id == id) return true;
  }
  return false;
}

int NotificationService::Schedule(Notification notification) {
  if (!HasChannel(notification.channel_id)) {
    Log::Error("notifications: channel \"{}\" is not registered; notification dropped",
               notification.channel_id);
    return -1;
  }
  // An id or delivered mark set by the caller is overwritten.
  notification.id = next_id_++;
  notification.delivered = false;
  notifications_.push_back(std::move(notification));
  Save();
  // Read back from the list, since the argument itself was moved from.
  return notifications_.back().id;
}

int NotificationService::CancelPending(std::string_view channel_id) {
  // Delivered entries stay, and the file is written only if something was removed.
  const size_t removed = std::erase_if(notifications_, [channel_id](const Notification& n) {
    return !n.delivered && n.channel_id == channel_id;
  });
  if (removed) Save();
  return static_cast<int>(removed);
}

int NotificationService::Poll() {
  const int64_t now = Now();
  int shown = 0;
  for (auto& n : notifications_) {
    // Overdue entries count as well, so what fell due while the game was closed appears at the
    // first Poll. With now at 100, fire times 40 and 100 are due and 101 waits.
    if (n.delivered || n.fire_time > now) continue;
    n.delivered = true;
    ++shown;
    // Runs in the middle of the loop over the list, so a presenter must not schedule or cancel
    // notifications.
    if (presenter_) presenter_(n);
  }
  // One write covers the whole batch.
  if (shown) Save();
  return shown;
}

void Notifications::Bind(Runtime& runtime, NotificationService* service) { runtime.BindService(service); }

NotificationService* Notifications::Service() { return Runtime::CurrentService<NotificationService>(); }

}  // namespace md
