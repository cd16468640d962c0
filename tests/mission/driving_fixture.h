#pragma once
// Runs one scene written inline as layout JSON (with optional shared templates) in a fresh
// runtime with in-memory preferences, at 60 frames a second.

#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace md::testing {

class LayoutScene {
 public:
  LayoutScene() {
    std::random_device seed;
    dir_ = std::filesystem::temp_directory_path() /
           ("md_driving_" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
  }
  ~LayoutScene() {
    rt_.reset();
    source_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Template(const std::string& name, const std::string& json) {
    std::ofstream(dir_ / "templates" / (name + ".json")) << json;
  }
  // Loads the scene; false (with the log saying why) when the layout is bad.
  bool Load(const std::string& scene_json) {
    std::ofstream(dir_ / "scenes" / "build.json")
        << R"({"scenes": [{"name": "Test", "file": "test.json"}]})";
    std::ofstream(dir_ / "scenes" / "test.json") << scene_json;
    rt_ = std::make_unique<Runtime>();
    Prefs::Bind(*rt_, &prefs_);
    source_ = std::make_unique<LayoutSceneSource>(dir_);
    rt_->SetSceneSource(source_.get());
    return rt_->LoadSceneNow("Test");
  }

  Runtime& rt() { return *rt_; }
  MemoryPrefStore& prefs() { return prefs_; }
  GameObject* Find(std::string_view path) { return rt_->Find(path); }
  template <typename T>
  T* Get(std::string_view path) {
    GameObject* o = rt_->Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt_->Frame(1.0 / 60);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

 private:
  MemoryPrefStore prefs_;
  std::filesystem::path dir_;
  std::unique_ptr<LayoutSceneSource> source_;
  std::unique_ptr<Runtime> rt_;
};

}  // namespace md::testing
