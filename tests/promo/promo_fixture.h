#pragma once
// A promotion component's world: a runtime whose downloads go through the real HTTP client to
// the promotion server on loopback, a fresh data folder, the headless device and a fixed seed.

#include "platform/config.h"
#include "platform/curl/curl_http.h"
#include "platform/device.h"
#include "platform/headless/headless_device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "platform/services/http.h"
#include "platform/web.h"
#include "promo/FullscreenCrossPromotionHandler.h"
#include "promo/MoreAppsHandler.h"
#include "promo/NativeAdsHandler.h"
#include "promo/SelfCrossPromotionHandler.h"
#include "promo/VideoCrossPromotionHandler.h"
#include "tests/platform/temp_dir.h"
#include "tools/promo/server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace md::testing {

inline constexpr const char* kOwnId = "com.missiondrive.game";

inline promo_tool::ServerOptions SmallCatalogue() {
  promo_tool::ServerOptions o;
  o.video = {160, 96, 15, 1.0, true};
  return o;
}

class PromoFixture : public ::testing::Test {
 protected:
  PromoFixture() : server(SmallCatalogue()) {}

  void SetUp() override {
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    config.Override("app.id", kOwnId);
    config.Override("store.web_base", "https://store.example/");
    config.Override("promo.seed", "1");
    NewRun();
    Log::ClearJournal();
  }

  void TearDown() override {
    rt.reset();
  }

  // A new run of the app: a fresh runtime, and no component class has checked for updates yet.
  void NewRun() {
    rt.reset();
    rt = std::make_unique<Runtime>();
    Http::Bind(*rt, &http);
    Config::Bind(*rt, &config);
    Device::Bind(*rt, &device);
    Storage::Bind(*rt, dir.path());
    rt->AddUpdateHook([this] { http.Poll(); });
    SelfCrossPromotionHandler::_updatesChecked = false;
    NativeAdsHandler::_updatesChecked = false;
    FullscreenCrossPromotionHandler::_updatesChecked = false;
    MoreAppsHandler::_updatesChecked = false;
    VideoCrossPromotionHandler::_updatesChecked = false;
  }

  // A frame of game time; the loopback answers come in real time, so each frame also lets a
  // moment pass.
  void Frame() {
    rt->Frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until nothing has been in flight for a few frames (at most `seconds` of real time).
  void Settle(double seconds = 60.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int quiet = 0; quiet < 6 && std::chrono::steady_clock::now() < end;) {
      Frame();
      quiet = http.InFlight() == 0 ? quiet + 1 : 0;
    }
  }
  bool RunUntil(const std::function<bool()>& done, double seconds = 60.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
    }
    return true;
  }

  static int LogCount(std::string_view text) {
    const auto journal = Log::Journal();
    return static_cast<int>(std::count_if(journal.begin(), journal.end(), [&](const LogRecord& r) {
      return r.text.find(text) != std::string::npos;
    }));
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(dir.path() / name); }

  std::string Url(const std::string& path) const { return server.Url(path); }

  TempDir dir;
  ConfigStore config;
  HeadlessDevice device;
  CurlHttpClient http;
  promo_tool::PromoServer server;
  std::unique_ptr<Runtime> rt;

};

}  // namespace md::testing
