#pragma once
// Plays the shipped scenes in-process: the real layouts from content/, a preference store that
// remembers the order (and frame) of its writes, the headless device and the shipped
// configuration.

#include "platform/config.h"
#include "platform/device.h"
#include "platform/services/remote_settings.h"
#include "platform/headless/headless_device.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace md::testing {

class RecordingPrefStore final : public PrefStore {
 public:
  struct Write {
    std::string key;
    uint64_t frame;
  };
  std::vector<Write> writes;

  std::vector<std::string> KeysWritten() const {
    std::vector<std::string> keys;
    for (const auto& w : writes) keys.push_back(w.key);
    return keys;
  }
  // The frame of the last write of `key`, or 0.
  uint64_t FrameOf(const std::string& key) const {
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
      if (it->key == key) return it->frame;
    }
    return 0;
  }

 protected:
  void Persist(std::string_view key, const PrefValue&) override {
    const Runtime* rt = Runtime::CurrentOrNull();
    writes.push_back({std::string(key), rt ? rt->time().frame : 0});
  }
  void Erase(std::string_view) override {}
};

class GameSceneTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    config.Load(std::filesystem::path(MD_CONTENT_DIR) / "config");
    remote.SetInt("AdsAmount", 1);  // banners on, as the live remote settings have them
    rt = std::make_unique<Runtime>();
    Config::Bind(*rt, &config);
    Device::Bind(*rt, &device);
    Prefs::Bind(*rt, &store);
    RemoteSettings::Bind(*rt, &remote);
    source = std::make_unique<LayoutSceneSource>(MD_CONTENT_DIR);
    rt->SetSceneSource(source.get());
  }

  void TearDown() override {
    rt.reset();
    source.reset();
  }

  // Starts the game as a returning player does (one frame of the start-up scene, which makes the
  // ad services that live for the whole run), then loads `scene` directly.
  void Load(const std::string& scene) {
    if (!started_) {
      store.SetInt("PrivacyPanel", 1);
      ASSERT_TRUE(rt->LoadSceneNow(rt->SceneNameAt(0)));
      rt->Frame(kFrame);
      started_ = true;
      store.writes.clear();
    }
    ASSERT_TRUE(rt->LoadSceneNow(scene)) << scene;
  }

  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) rt->Frame(dt);
  }
  void Seconds(double seconds, double dt = kFrame) {
    Frames(static_cast<int>(seconds / dt + 0.5), dt);
  }
  // Frames until `done` holds; false after `seconds` of frames.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10.0, double dt = kFrame) {
    for (int i = 0; i < static_cast<int>(seconds / dt) + 1; ++i) {
      if (done()) return true;
      rt->Frame(dt);
    }
    return done();
  }

  GameObject* Find(const std::string& path) {
    std::string error;
    GameObject* o = rt->Find(path, &error);
    EXPECT_NE(o, nullptr) << error;
    return o;
  }
  bool Shown(const std::string& path) {
    GameObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }

  RecordingPrefStore store;
  ConfigStore config;
  HeadlessDevice device;
  RemoteSettingsStore remote;
  std::unique_ptr<LayoutSceneSource> source;
  std::unique_ptr<Runtime> rt;

 private:
  bool started_ = false;
};

}  // namespace md::testing
