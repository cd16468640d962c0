#pragma once
// The game as one object: the runtime with its services wired to the backends chosen for this
// run (headless for tests and the automation runner).

#include "app/options.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/runtime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace md {

class Device;
class InstanceLock;
class HttpClient;

// Where the saved state and the network come from. The native build opens SQLite and libcurl
// (app/native_backends.cpp); the browser build has its own (app/web/).
struct GameBackends {
  std::function<std::unique_ptr<PrefStore>(const std::filesystem::path& data_dir)> open_prefs;
  std::function<std::unique_ptr<HttpClient>()> make_http;
};
GameBackends NativeBackends();

class Game {
 public:
  explicit Game(AppOptions options, GameBackends backends = NativeBackends());
  ~Game();

  // Opens the saved state, seeds preferences, and loads build position 0 (or --scene after one
  // frame of the start-up scene). False with `error()` set when the game cannot start.
  bool Start();
  // The first part of Start, for a window run to do before its window opens: reads the
  // configuration and takes the data folder. False with `error()` set when the configuration is
  // bad or another copy holds the folder (then `taken_by()` is not -1).
  bool ClaimDataFolder();
  // The process holding the data folder after a refused claim: its id, 0 when it is not known,
  // -1 when the folder was not taken.
  long taken_by() const { return taken_by_; }
  // What the game does when a copy started later on its data folder asks it to come forward:
  // bring the window to the front and say whether there is one (none: the copy is told so).
  void OnShowRequest(std::function<bool()> show) { show_window_ = std::move(show); }
  // The window build's device (before Start); without one the game runs on the headless device.
  // nullptr hands a running game back to the headless device (its window is going away).
  void UseDevice(Device* device);
  // One frame of `dt` real seconds, with the per-frame input bookkeeping around it.
  void Frame(double dt);
  // Ends the game as quitting the app would: the scene goes, the saved state is closed.
  void Stop();
  // Stops and starts again on the same data folder, without seeding preferences, at build
  // position 0 or `scene`. False with `error()` set when the new start fails.
  bool Restart(std::optional<std::string> scene = std::nullopt);
  bool running() const { return runtime_ != nullptr; }
  // What the runs before this one logged (a restart begins a new run with a journal of its own).
  const LogJournal& earlier_runs_log() const { return earlier_runs_log_; }

  Runtime& runtime() { return *runtime_; }
  PrefStore& prefs() { return *prefs_; }
  const AppOptions& options() const { return options_; }
  const GameBackends& backends() const { return backends_; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Stores the values of a set_pref object: {"int": {...}, "float": {...}, "string": {...}}.
  // False with a message on a malformed object (nothing is stored then).
  static bool SeedPrefs(PrefStore& store, const std::string& json_text, std::string* error);

 private:
  struct Services;
  static constexpr double kSaveRetrySeconds = 3.0;

  void WatchSaving(double dt);

  AppOptions options_;
  // Declared first, so it is let go of last: after the store and the services have closed.
  std::unique_ptr<InstanceLock> instance_lock_;
  GameBackends backends_;
  LogJournal earlier_runs_log_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<Services> services_;
  std::filesystem::path data_dir_;
  std::string error_;
  Device* device_ = nullptr;
  std::string shown_save_problem_;  // what the player was last told about saving
  double save_retry_in_ = 0.0;
  long taken_by_ = -1;
  bool told_folder_taken_ = false;
  std::function<bool()> show_window_;
};

}  // namespace md
