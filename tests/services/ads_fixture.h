/*
 * Test base that binds in-memory preferences, configuration, a headless device and remote settings
 * to one Runtime, and builds the ad services object when asked. SetUp does the binding, and a test
 * can still change the stores before StartHub creates the components and runs their first frames.
 * From there the test steps the runtime with Frames or Seconds and reads the outcome from the ad
 * platform, the component fields or the log journal.
 */
#pragma once
// A run with the ad services object as the first scene has it: the scheduler, the reward
// dispatcher, the ids and the four network adapters, over the simulated networks.

#include "core/keys.h"
#include "platform/ads/ad_network.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/headless/headless_device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/services/remote_settings.h"
#include "results/OnRewardedComplete.h"
#include "services/AdIds.h"
#include "services/AdNetwork0Script.h"
#include "services/AdNetwork1Controller.h"
#include "services/AdNetwork2Helper.h"
#include "services/AdsLoader.h"
#include "services/FilesAdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace md::testing {

inline constexpr double kFrame = 1.0 / 60.0;
// 86 characters of the kind network 1 takes.
inline const std::string kNetwork1Key =
    "sim-key_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789-abcd";

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here makes gtest skip the test body, so a mistyped key is reported as such
    // and not as an odd network 1 result.
    ASSERT_EQ(kNetwork1Key.size(), 86u);
    Prefs::Bind(rt, &prefs);
    config.Override("ads.ids.Network0AppId", "app0");
    config.Override("ads.ids.Network0BannerId", "banner0");
    config.Override("ads.ids.Network0InterstitialId", "inter0");
    config.Override("ads.ids.Network0RewardedVideoId", "video0");
    config.Override("ads.ids.Network2GameId", "game2");
    config.Override("ads.keys.Network3AppKey", "key3-secret-value");
    // Read during SetUp, so a derived fixture that wants another key must assign network1_key
    // before it calls this SetUp.
    config.Override("ads.keys.Network1SdkKey", network1_key);
    for (int n = 0; n < 4; ++n) {
      config.Override("ads.sim.network" + std::to_string(n) + ".latency", "0");
      config.Override("ads.sim.network" + std::to_string(n) + ".close_delay", "1");
      config.Override("ads.sim.network" + std::to_string(n) + ".video_seconds", "3");
    }
    Config::Bind(rt, &config);
    device.SetPlatform(PlatformKind::kAndroid);
    Device::Bind(rt, &device);
    RemoteSettings::Bind(rt, &remote);
    Log::ClearJournal();
  }
  void TearDown() override {
    // The runtime was given raw pointers to members, so they are cleared here while the members
    // still exist.
    RemoteSettings::Bind(rt, nullptr);
    Device::Bind(rt, nullptr);
    Config::Bind(rt, nullptr);
    Prefs::Bind(rt, nullptr);
  }

  // Builds the services object and lets the networks load what they load at start.
  void StartHub(double fill = 1.0, bool with_network1 = true) {
    for (int n = 0; n < 4; ++n) {
      // Written to the configuration before the components exist; SetFill changes the live network
      // settings instead. std::to_string gives six decimals, so 1.0 is stored as 1.000000.
      config.Override("ads.sim.network" + std::to_string(n) + ".fill", std::to_string(fill));
    }
    hub = rt.CreateObject("AdServices");
    ads = hub->AddComponent<AdsLoader>();
    hub->AddComponent<OnRewardedComplete>();
    hub->AddComponent<AdIds>();
    hub->AddComponent<AdNetwork0Script>();
    if (with_network1) hub->AddComponent<AdNetwork1Controller>();
    hub->AddComponent<AdNetwork2Helper>();
    hub->AddComponent<FilesAdsManager>();
    Frames(3);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number loses none:
  // 0.5 s gives 30 frames, 11.5 s gives 690.
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

  ads::AdNetwork& Net(int n) { return ads::AdPlatform::Network(rt, n); }
  // Fill for every network from now on.
  void SetFill(double fill) {
    for (int n = 0; n < 4; ++n) Net(n).settings().fill = fill;
  }
  int ShowingNetwork() {
    auto s = ads::AdPlatform::Showing();
    // With no ad up the answer is -1, which matches none of the networks 0 to 3.
    return s ? s->network : -1;
  }
  bool LogHas(const std::string& text) {
    for (const auto& r : Log::Journal()) {
      // The whole text must match, not a part of it. SetUp empties the journal, so entries from an
      // earlier test do not count.
      if (r.text == text) return true;
    }
    return false;
  }

  std::string network1_key = kNetwork1Key;
  MemoryPrefStore prefs;
  ConfigStore config;
  HeadlessDevice device;
  RemoteSettingsStore remote;
  // Declared after the stores, so it is destroyed before them.
  Runtime rt;
  GameObject* hub = nullptr;
  AdsLoader* ads = nullptr;
};

}  // namespace md::testing
