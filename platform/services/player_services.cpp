/*
 * Creates the remote settings, analytics, game and notification services, binds them to a runtime
 * and drives them from one update hook. In Start, remote settings come first and may hold up the
 * start for a configured time; the others are then built and bound before the hook that polls them
 * is added. Remote settings and analytics borrow the HTTP client owned here, so the destructor
 * drops them before the client goes.
 */
#include "platform/services/player_services.h"

#include "platform/config.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/toast.h"
#include "platform/wall_clock.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it passes the game's environment on to the tool
// started below.
extern char** environ;

namespace md {
namespace {

// Steady time, so a change of the device's clock cannot stretch or cut short the waits measured
// with it.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ConfigSeconds(std::string_view key, double def) {
  const std::string text = Config::GetString(key);
  if (text.empty()) return def;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The number must fill the whole text, so "5s" is refused. !(v >= 0) catches NaN as well as
  // negatives, which v < 0 would not.
  if (end != text.c_str() + text.size() || !(v >= 0)) {
    Log::Warn("config: \"{}\" is not a number of seconds; using {}", key, def);
    return def;
  }
  return v;
}

// Notification tools started but not yet collected; DesktopNotify adds to the list and
// ReapChildren removes.
std::vector<pid_t>& Children() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapChildren() {
  auto& pids = Children();
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    // WNOHANG returns at once. 0 means still running and keeps the pid; the pid itself or -1 means
    // there is nothing left to wait for. Uncollected children would stay behind as zombies.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

// The desktop's own notification tool, started directly (no shell); reaped in a later poll.
void DesktopNotify(const Notification& n) {
  // With no shell between, quotes and spaces in a title arrive unchanged. The closing null marks
  // the end of the list.
  const char* argv[] = {"notify-send", "--app-name", n.title.c_str(), n.title.c_str(), n.text.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "notify-send", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    Log::Warn("notifications: the desktop has no notification tool");
    return;
  }
  Children().push_back(pid);
}

}  // namespace

PlayerServices::PlayerServices(std::filesystem::path data_dir, std::filesystem::path content_dir,
                               std::unique_ptr<HttpClient> http)
    : data_dir_(std::move(data_dir)), content_dir_(std::move(content_dir)), http_(std::move(http)) {}

PlayerServices::~PlayerServices() {
  // A runtime that is still there forgets these services (the bindings go with it otherwise).
  if (runtime_ && Runtime::CurrentOrNull() == runtime_) {
    runtime_->RemoveUpdateHook(hook_);
    // Each binding is cleared only while it still points at the service owned here, so one bound
    // later by someone else stays.
    if (Http::Client() == http_.get()) Http::Bind(*runtime_, nullptr);
    if (runtime_->Service<RemoteSettingsStore>() == &remote_) RemoteSettings::Bind(*runtime_, nullptr);
    if (runtime_->Service<AnalyticsService>() == analytics_.get()) Analytics::Bind(*runtime_, nullptr);
    if (runtime_->Service<GameServicesClient>() == game_services_.get()) GameServices::Bind(*runtime_, nullptr);
    if (runtime_->Service<NotificationService>() == notifications_.get()) Notifications::Bind(*runtime_, nullptr);
  }
  // Services before the client: each cancels what it still has in flight.
  remote_service_.reset();
  analytics_.reset();
}

void PlayerServices::Start(Runtime& rt) {
  runtime_ = &rt;
  remote_service_ = std::make_unique<RemoteSettingsService>(remote_, data_dir_, http_.get());
  RemoteSettingsOptions ro;
  ro.url = Config::GetString("remote_settings.url");
  ro.inline_document = Config::GetString("remote_settings.document");
  remote_service_->Start(ro);
  RemoteSettings::Bind(rt, &remote_);
  const double wait = ConfigSeconds("remote_settings.wait_seconds", 2.0);
  const double until = SteadySeconds() + wait;
  // Ends when the fetch does or when the time is up, after which Start carries on regardless. A
  // wait of 0 skips the loop.
  while (remote_service_->fetching() && SteadySeconds() < until) {
    if (http_) http_->Poll();
    if (remote_service_->fetching()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  CollectorOptions co;
  co.url = Config::GetString("analytics.collector_url");
  // Raised to 1 before the cast, since -1 would turn into a huge size_t.
  co.batch_size = static_cast<size_t>(std::max(1, Config::GetInt("analytics.batch_size", 20)));
  co.flush_seconds = ConfigSeconds("analytics.flush_seconds", 10.0);
  analytics_ = std::make_unique<FileAnalytics>(data_dir_ / FileAnalytics::kFileName, http_.get(), co);
  Analytics::Bind(rt, analytics_.get());

  // Only the exact word "fail" makes sign-in fail; other values let it succeed.
  game_services_ = std::make_unique<GameServicesClient>(
      data_dir_ / GameServicesClient::kFileName, content_dir_ / "config" / "game_services.json",
      Config::GetString("game_services.sign_in", "succeed") != "fail");
  GameServices::Bind(rt, game_services_.get());

  const bool desktop = Config::GetBool("notifications.desktop", false);
  notifications_ = std::make_unique<NotificationService>(
      data_dir_ / NotificationService::kFileName, [desktop](const Notification& n) {
        Log::Info("notification: {}: {}", n.title, n.text);
        if (Runtime::CurrentOrNull()) ui::Toast::Show(n.title + ": " + n.text, 4.0);
        if (desktop) DesktopNotify(n);
      },
      [] { return WallClock::Get().Now().UnixSeconds(); });  // the device's clock, as QA moves it
  Notifications::Bind(rt, notifications_.get());

  // The hook captures this, so its id is kept for the destructor to remove it.
  hook_ = rt.AddUpdateHook([this] { Poll(); });
  // Components that ask a service themselves (the time service, downloads) use this client.
  Http::Bind(rt, http_.get());
}

void PlayerServices::Poll() {
  // The client goes first, so callbacks of finished requests run before the services take their
  // turn.
  if (http_) http_->Poll();
  if (analytics_) analytics_->Poll(SteadySeconds());
  if (game_services_) game_services_->Poll();
  if (notifications_) notifications_->Poll();
  if (!Children().empty()) ReapChildren();
}

}  // namespace md
