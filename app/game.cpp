#include "app/game.h"

#include "platform/config.h"
#include "platform/data_dir.h"
#include "core/keys.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/headless/headless_device.h"
#include "platform/instance_lock.h"
#include "platform/input.h"
#include "platform/ads/ad_network.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/log.h"
#include "platform/render/assets.h"
#include "platform/render/perf_overlay.h"
#include "platform/scene_loader.h"
#include "platform/services/player_services.h"
#include "platform/ui/toast.h"
#include "platform/wall_clock.h"
#include "results/WorldClockBuilder.h"
#include "platform/storage.h"
#include "platform/web.h"
#include "platform/ui/strings.h"
#include "platform/services/http.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace md {

struct Game::Services {
  ConfigStore config;
  HeadlessDevice device;
  std::unique_ptr<LayoutSceneSource> scenes;
  std::unique_ptr<PlayerServices> player;  // remote settings, analytics, game services, notifications
};

Game::Game(AppOptions options, GameBackends backends)
    : options_(std::move(options)), backends_(std::move(backends)), services_(std::make_unique<Services>()) {}

Game::~Game() { Stop(); }

void Game::Stop() {
  runtime_.reset();  // components may still talk to the services while they are destroyed
  prefs_.reset();
  instance_lock_.reset();  // the data folder is free for the next game
  services_ = std::make_unique<Services>();
}

void Game::UseDevice(Device* device) {
  device_ = device;
  if (!runtime_) return;
  Device& next = device ? *device : static_cast<Device&>(services_->device);
  if (const Device* was = runtime_->Service<Device>()) next.SetPlatform(was->Platform());
  Device::Bind(*runtime_, &next);
}

bool Game::Restart(std::optional<std::string> scene) {
  Stop();
  // A new start of the app on the same data folder: what was saved is what it finds.
  options_.seed_prefs.reset();
  options_.scene = std::move(scene);
  error_.clear();
  return Start();
}

bool Game::SeedPrefs(PrefStore& store, const std::string& json_text, std::string* error) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::exception& e) {
    *error = std::string("bad preferences: ") + e.what();
    return false;
  }
  if (!j.is_object()) {
    *error = "bad preferences: expected {\"int\": {...}, \"float\": {...}, \"string\": {...}}";
    return false;
  }
  // Check everything before storing anything, so a bad seed leaves the store as it was.
  for (const auto& [kind, values] : j.items()) {
    if (kind != "int" && kind != "float" && kind != "string") {
      *error = "bad preferences: unknown type \"" + kind + "\" (int, float or string)";
      return false;
    }
    if (!values.is_object()) {
      *error = "bad preferences: \"" + kind + "\" must map keys to values";
      return false;
    }
    for (const auto& [key, v] : values.items()) {
      const bool fits =
          (kind == "int" && v.is_number_integer() &&
           v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           v.get<int64_t>() <= std::numeric_limits<int32_t>::max()) ||
          (kind == "float" && v.is_number()) || (kind == "string" && v.is_string());
      if (!fits) {
        *error = "bad preferences: \"" + key + "\" is not of type " + kind + " (" + v.dump() + ")";
        return false;
      }
    }
  }
  for (const auto& [kind, values] : j.items()) {
    for (const auto& [key, v] : values.items()) {
      if (kind == "int") store.SetInt(key, static_cast<int32_t>(v.get<int64_t>()));
      else if (kind == "float") store.SetFloat(key, v.get<float>());
      else store.SetString(key, v.get<std::string>());
    }
  }
  return true;
}

bool Game::ClaimDataFolder() {
  if (instance_lock_) return true;
  taken_by_ = -1;
  const std::filesystem::path content = options_.content_dir;

  // Configuration: files, then the environment, then --config.
  services_->config.Load(content / "config");
  for (const auto& assignment : options_.config_overrides) {
    std::string why;
    if (!services_->config.OverrideAssignment(assignment, &why)) {
      error_ = "bad --config " + assignment + ": " + why;
      return false;
    }
  }

  data_dir_ = options_.data_dir ? std::filesystem::path(*options_.data_dir)
                                : DefaultDataDir(services_->config.GetString("app.id", kDefaultAppId));
  // One game per data folder: a second copy would keep its own coins and overwrite the first's.
  instance_lock_ = InstanceLock::Acquire(data_dir_);
  if (instance_lock_->status() == InstanceLock::Status::kHeld) {
    taken_by_ = instance_lock_->holder();
    error_ = "the game is already running on the data folder " + data_dir_.string() +
             (taken_by_ > 0 ? " (process " + std::to_string(taken_by_) + ")" : std::string()) +
             "; close it first, or start this one with another --data-dir";
    instance_lock_.reset();
    return false;
  }
  if (instance_lock_->status() == InstanceLock::Status::kUnavailable) {
    Log::Warn("data dir: cannot lock {} ({}); another copy of the game would not be noticed",
              data_dir_.string(), instance_lock_->error());
  }
  return true;
}

bool Game::Start() {
  const std::filesystem::path content = options_.content_dir;
  if (!ClaimDataFolder()) return false;

  std::string why;
  auto platform = ParsePlatform(options_.platform, &why);
  if (!platform) {
    error_ = why;
    return false;
  }
  // The runtime first: every service of this game is bound to it, and goes with it.
  auto runtime = std::make_unique<Runtime>();
  runtime->on_end = [this](LogJournal& journal) { earlier_runs_log_.TakeOver(journal); };
  Config::Bind(*runtime, &services_->config);
  Device& device = device_ ? *device_ : static_cast<Device&>(services_->device);
  device.SetPlatform(*platform);
  Device::Bind(*runtime, &device);
  WorldClockBuilder::Reset();  // a new run asks the time service again

  prefs_ = backends_.open_prefs(data_dir_);
  Prefs::Bind(*runtime, prefs_.get());

  if (options_.seed_prefs) {
    std::ifstream in(*options_.seed_prefs);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || !SeedPrefs(*prefs_, text.str(), &why)) {
      error_ = "--seed-prefs " + *options_.seed_prefs + ": " + (in ? why : "cannot read the file");
      return false;
    }
  }

  services_->player = std::make_unique<PlayerServices>(data_dir_, content, backends_.make_http());
  services_->player->Start(*runtime);
  // Downloads of game code (the promotion catalogue) keep their cache in the data folder.
  Storage::Bind(*runtime, data_dir_);

  runtime_ = std::move(runtime);
  // A full-screen ad or promotion holds the game's sound with its time; the listener's pause
  // stays the game's own, so a pause menu opened under the ad is still silent when it closes.
  runtime_->on_hold = [](bool held) { Audio::Mixer().SetSuspended(held); };
  // Meshes, pictures, fonts and sounds named by layouts live under the content folder too; the
  // caches that hold them are the runtime's and go with it.
  Assets::SetRoot(content);
  AudioClips::SetRoot(content);
  // The player's language, else the configuration's; a missing table leaves the English.
  std::string language = Prefs::GetString("Language");
  if (language.empty()) language = Config::GetString("app.language", std::string(Strings::kSourceLanguage));
  if (!Strings::Use(*runtime_, content / "lang", language, &why))
    Log::Warn("Language \"{}\": {}; the texts stay in English", language, why);
  // The stored display settings; a window loop puts in what its window really has.
  WindowSettings& display = DisplayControl::Of(*runtime_).current;
  display.size = {keys::kWindowWidth.Get(), keys::kWindowHeight.Get()};
  display.fullscreen = keys::kFullscreen.Get() == 1;
  display.vsync = keys::kVSync.Get() != 0;
  display.frame_cap = keys::kFrameCap.Get();
  PerfOverlay::Of(*runtime_).shown = keys::kPerfOverlay.Get() == 1;
  services_->scenes = std::make_unique<LayoutSceneSource>(content);
  runtime_->SetSceneSource(services_->scenes.get());
  const std::string first = runtime_->SceneNameAt(0);
  if (first.empty()) {
    error_ = "the build has no scenes (" + (content / "scenes" / "build.json").string() + ")";
    return false;
  }
  if (!runtime_->LoadSceneNow(first)) {
    error_ = "the start-up scene \"" + first + "\" failed to load (see the log)";
    return false;
  }
  if (options_.scene) {
    Frame(options_.frame_step);  // what the start-up scene keeps across loads now exists
    if (!runtime_->LoadSceneNow(*options_.scene)) {
      error_ = "scene \"" + *options_.scene + "\" failed to load (see the log)";
      return false;
    }
  }
  return true;
}

void Game::Frame(double dt) {
  runtime_->Frame(dt);
  Input::EndFrame();
  WatchSaving(dt);
  // A copy started since the last frame on this folder waits to hear whether we came forward.
  if (instance_lock_) instance_lock_->AnswerRequests(show_window_);
}

void Game::WatchSaving(double dt) {
  if (!prefs_) return;
  // The player hears of it once when it starts and once when it ends; the log has the details.
  const std::string& problem = prefs_->SaveProblem();
  if (problem != shown_save_problem_) {
    if (!problem.empty()) ui::Toast::Show("Progress not saved: " + problem, 5.0);
    else ui::Toast::Show("Progress is saved again", 3.0);
    shown_save_problem_ = problem;
    save_retry_in_ = kSaveRetrySeconds;
  }
  if (problem.empty()) return;
  // Space may come back (a download finished, a file deleted): try again now and then, not
  // every frame.
  save_retry_in_ -= dt;
  if (save_retry_in_ <= 0.0) {
    save_retry_in_ = kSaveRetrySeconds;
    // A folder that could not be locked at start is locked before anything is written to it: a
    // copy started meanwhile that holds it keeps it, and this one goes on unsaved.
    if (instance_lock_ && instance_lock_->status() == InstanceLock::Status::kUnavailable) {
      auto lock = InstanceLock::Acquire(data_dir_);
      if (lock->status() == InstanceLock::Status::kHeld) {
        if (!told_folder_taken_) Log::Error("data dir: another copy of the game took {} meanwhile; this one saves nothing", data_dir_.string());
        told_folder_taken_ = true;
        return;
      }
      if (lock->status() == InstanceLock::Status::kAcquired) instance_lock_ = std::move(lock);
    }
    prefs_->RetrySaving();
  }
}

}  // namespace md
