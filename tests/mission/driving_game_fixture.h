/*
 * Lets a test start a mission at a chosen level and vehicle, step it frame by frame and look into
 * its scene. Time passes only through Frames, Seconds and RunUntil, each frame being 1/60 s.
 */
#pragma once
// Plays the shipped "Game Play" scene in-process, as the game binary does headless: the real
// content, the SQLite store in a temporary folder, the headless device and the Bullet world.

#include "app/game.h"
#include "platform/headless/headless_device.h"
#include "platform/physics_vehicle.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace md::testing {

class DrivingGame {
 public:
  DrivingGame(int level, int vehicle, int traffic_seed = 1) {
    const std::string seed = (dir_.path() / "seed.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts.
    std::ofstream(seed) << "{\"int\": {\"PrivacyPanel\": 1, \"CurrentLevel\": " << level
                        << ", \"UnLockLevel\": " << level << ", \"Vehicle\": " << vehicle << "}}";
    AppOptions o;
    o.headless = true;
    o.data_dir = dir_.path().string();
    o.content_dir = MD_CONTENT_DIR;
    o.scene = "Game Play";
    o.seed_prefs = seed;
    o.config_overrides.push_back("mission.seed=" + std::to_string(traffic_seed));  // the same traffic every run
    game_ = std::make_unique<Game>(o);
    started_ = game_->Start();
    // A constructor cannot use ASSERT, so a failed start is only recorded; tests check started()
    // before going on.
    EXPECT_TRUE(started_) << game_->error();
  }
  ~DrivingGame() {
    // These settings are static and would outlast this game, so they are cleared for the next
    // test.
    VehicleController::SetScriptedInput(std::nullopt);
    VehicleController::SetHumanDriver(std::nullopt);
  }

  bool started() const { return started_; }
  Runtime& rt() { return game_->runtime(); }
  PrefStore& prefs() { return game_->prefs(); }
  HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(Device::Get()); }
  GameObject* Find(std::string_view path) { return rt().Find(path); }
  GameObject* Player() { return rt().Find("Player"); }
  bool Shown(std::string_view path) {
    GameObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game_->Frame(1.0 / 60);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Tests the condition before each frame, so one that already holds costs no frame, and once more
  // after the last.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) + 1; ++i) {
      if (done()) return true;
      game_->Frame(1.0 / 60);
    }
    return done();
  }
  double Now() { return rt().time().time; }
  Game& game() { return *game_; }

 private:
  // Declared before game_ and so destroyed after it: the folder outlives the game that keeps its
  // data there.
  TempDir dir_;
  std::unique_ptr<Game> game_;
  bool started_ = false;
};

}  // namespace md::testing
