#pragma once
// Drives the shipped menu scenes headless: real layouts from content/, a memory store, the
// headless device, configuration that names the store pages, and the ad services the start-up
// scene leaves running.

#include "platform/config.h"
#include "results/OnRewardedComplete.h"
#include "services/AdsLoader.h"
#include "platform/headless/headless_device.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/platform/runtime_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace md::testing {

// The shipped scenes; a scene of the road that the build does not have yet ("Game Play" while
// the mission is being built) comes from an empty stand-in, so a screen can be left for it.
class ShippedScenes final : public SceneSource {
 public:
  std::vector<std::string> SceneNames() const override { return layouts_.SceneNames(); }
  std::unique_ptr<SceneBuild> Begin(std::string_view name) override {
    const auto names = layouts_.SceneNames();
    if (name == "Game Play" && std::find(names.begin(), names.end(), name) == names.end()) {
      stand_ins_.Add("Game Play", [] {
        std::vector<std::unique_ptr<GameObject>> roots;
        roots.push_back(std::make_unique<GameObject>("Game Play stand-in"));
        return roots;
      });
      return stand_ins_.Begin(name);
    }
    return layouts_.Begin(name);
  }

 private:
  LayoutSceneSource layouts_{MD_CONTENT_DIR};
  LambdaSceneSource stand_ins_;
};

class MenuSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.Override("store.app_link_prefix", "market://details?id=");
    config.Override("store.developer_page", "https://example.com/developer");
    config.Override("privacy.account", "account1");
    config.Override("privacy.urls.account1", "https://example.com/privacy.html");
    rt = std::make_unique<Runtime>();
    BindServices();
    rt->SetSceneSource(&source);
    // What the start-up scene leaves running for every later scene: the ad services.
    GameObject* services = rt->CreateObject("AdsLoader");
    services->AddComponent<AdsLoader>();
    services->AddComponent<OnRewardedComplete>();
  }
  void TearDown() override {
    rt.reset();
  }

  // The fixture's configuration, device and store, for `rt` (again after a new runtime).
  void BindServices() {
    Config::Bind(*rt, &config);
    Device::Bind(*rt, &device);
    Prefs::Bind(*rt, &store);
  }

  // Loads a scene as a scene change does and lets it start.
  void Open(const std::string& scene) {
    ASSERT_TRUE(rt->LoadSceneNow(scene)) << scene;
    RunFrames(*rt, 2);
  }
  GameObject* Obj(const std::string& path) {
    std::string why;
    GameObject* o = rt->Find(path, &why);
    EXPECT_NE(o, nullptr) << why;
    return o;
  }
  bool Shown(const std::string& path) {
    GameObject* o = Obj(path);
    return o && o->ActiveInHierarchy();
  }
  ui::TapResult Tap(const std::string& path) {
    auto result = ui::Tap(*rt, path);
    RunFrames(*rt, 1);
    return result;
  }
  bool Interactable(const std::string& path) {
    GameObject* o = Obj(path);
    auto* b = o ? o->GetComponent<ui::Button>() : nullptr;
    return b && b->IsInteractable();
  }
  std::string TextOf(const std::string& path) {
    GameObject* o = Obj(path);
    auto* t = o ? o->GetComponent<ui::Text>() : nullptr;
    return t ? t->text : "<no text>";
  }
  template <typename T>
  T* Screen() {
    return rt->FindObjectOfType<T>();
  }

  MemoryPrefStore store;
  HeadlessDevice device;
  ConfigStore config;
  ShippedScenes source;
  std::unique_ptr<Runtime> rt;
};

}  // namespace md::testing
