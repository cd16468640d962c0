#pragma once
// The outside services of one run, on the device: remote settings, analytics, the game-services
// client and local notifications, each bound to the runtime of that run while this object lives,
// with their files in the data folder. HTTP (remote settings, the analytics collector) goes through the
// client handed in; the app gives it the real one.
//
// Configuration read at Start (content/config/README.md):
//   remote_settings.url, remote_settings.document, remote_settings.wait_seconds
//   analytics.collector_url, analytics.batch_size, analytics.flush_seconds
//   game_services.sign_in ("succeed" or "fail")
//   notifications.desktop (also hand due notifications to the desktop's notification tool)
//
// Everything is polled once per frame on the main loop of the runtime it started in. Let it go
// while that runtime is current, or after the runtime has gone.

#include "platform/services/analytics.h"
#include "platform/services/game_services.h"
#include "platform/services/http.h"
#include "platform/services/notifications.h"
#include "platform/services/remote_settings.h"
#include "platform/services/remote_settings_service.h"

#include <filesystem>
#include <memory>

namespace md {

class Runtime;

class PlayerServices {
 public:
  PlayerServices(std::filesystem::path data_dir, std::filesystem::path content_dir,
                 std::unique_ptr<HttpClient> http);
  ~PlayerServices();
  PlayerServices(const PlayerServices&) = delete;
  PlayerServices& operator=(const PlayerServices&) = delete;

  // Builds the services from configuration (the runtime's) and binds them to `rt`. Remote
  // settings load from the data folder or the cache at once; a fetch is awaited up to
  // "remote_settings.wait_seconds" (default 2) so a first launch can start with fresh values.
  void Start(Runtime& rt);
  // One round of polling (what the per-frame hook does).
  void Poll();

  RemoteSettingsStore& remote_settings() { return remote_; }
  RemoteSettingsService& remote_settings_service() { return *remote_service_; }
  FileAnalytics& analytics() { return *analytics_; }
  GameServicesClient& game_services() { return *game_services_; }
  NotificationService& notifications() { return *notifications_; }
  HttpClient* http() { return http_.get(); }

 private:
  std::filesystem::path data_dir_;
  std::filesystem::path content_dir_;
  std::unique_ptr<HttpClient> http_;
  RemoteSettingsStore remote_;
  std::unique_ptr<RemoteSettingsService> remote_service_;
  std::unique_ptr<FileAnalytics> analytics_;
  std::unique_ptr<GameServicesClient> game_services_;
  std::unique_ptr<NotificationService> notifications_;
  Runtime* runtime_ = nullptr;
  uint64_t hook_ = 0;
};

}  // namespace md
