#pragma once
// The local-notification service: channels and notifications scheduled for a date and time.
// The schedule is kept in the data folder (notifications.json, written whole after each change)
// so it survives the game closing; while the game runs, Poll shows the notifications that have
// come due, once each, through the presenter (an in-game notice, and the desktop's own
// notification tool when configuration "notifications.desktop" is on).
//
// A notification is accepted only for a registered channel id.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace md {

class Runtime;

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // 4 = high
  bool can_bypass_dnd = false;
  bool can_show_badge = false;
  bool enable_lights = false;
  bool enable_vibration = false;
  int lock_screen_visibility = 0;
  std::vector<int> vibration_pattern;
};

struct Notification {
  int id = 0;
  std::string channel_id;
  std::string title;
  std::string text;
  std::string small_icon;
  std::string large_icon;
  int64_t fire_time = 0;  // seconds since 1970 (UTC)
  bool delivered = false;
};

class NotificationService {
 public:
  static constexpr std::string_view kFileName = "notifications.json";
  using Presenter = std::function<void(const Notification&)>;
  using Clock = std::function<int64_t()>;

  // Reads the schedule kept in `file`, if any.
  explicit NotificationService(std::filesystem::path file, Presenter presenter = {}, Clock clock = {});

  void RegisterChannel(const NotificationChannel& channel);
  bool HasChannel(std::string_view id) const;
  // The new notification's id, or -1 (logged) when its channel is not registered.
  int Schedule(Notification notification);
  // Drops the notifications of a channel that have not been shown yet; returns how many.
  int CancelPending(std::string_view channel_id);
  // Shows what has come due; returns how many.
  int Poll();
  int64_t Now() const;

  const std::vector<NotificationChannel>& channels() const { return channels_; }
  const std::vector<Notification>& notifications() const { return notifications_; }

 private:
  void Load();
  void Save();

  std::filesystem::path file_;
  Presenter presenter_;
  Clock clock_;
  std::vector<NotificationChannel> channels_;
  std::vector<Notification> notifications_;
  int next_id_ = 1;
};

class Notifications {
 public:
  // The service of the game `runtime` runs; Service() is the current runtime's (or null).
  static void Bind(Runtime& runtime, NotificationService* service);
  static NotificationService* Service();
};

}  // namespace md
