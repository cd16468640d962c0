/*
 * Gives networks 1 and 2 each its own calling style on top of the shared AdNetwork: text events
 * for the first, zones with one final result per show for the second. Each keeps its extra state
 * in the current runtime, reached through N1() and N2(), whose first call also installs that
 * network's listener. Calls go straight to the AdNetwork; answers come back later, when it
 * delivers its queued events to that listener. A call that can cause events must therefore pass
 * through N1() or N2() first.
 */
#include "platform/ads/network_sdks.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace md::ads {
namespace {

struct Network1State {
  std::string key;
  std::string user_name;
  std::function<void(const std::string&)> listener;
  bool hooked = false;
};

struct Network2State {
  bool initialized = false;
  bool test_mode = false;
  std::function<void(ShowResult)> pending;  // the show on screen
  std::optional<AdFormat> pending_format;
  bool hooked = false;
};

// A rewarded video that has loaded reads "REWARDED_LOADED". The hidden text is the same whether or
// not the video was completed, so a listener learns of the reward only from the separate
// REWARDAPPROVEDINFO text.
std::string Network1Text(const AdEvent& e) {
  const char* f = e.format == AdFormat::kInterstitial ? "INTERSTITIAL" : "REWARDED";
  switch (e.kind) {
    case AdEventKind::kLoaded: return fmt::format("{}_LOADED", f);
    case AdEventKind::kLoadFailed: return fmt::format("{}_LOAD_FAILED", f);
    case AdEventKind::kOpened: return fmt::format("{}_SHOWN", f);
    case AdEventKind::kRewardEarned: return "REWARDAPPROVEDINFO amount=1";
    case AdEventKind::kClosed: return fmt::format("{}_HIDDEN", f);
    case AdEventKind::kBannerLoaded: return "BANNER_LOADED";
    case AdEventKind::kBannerLoadFailed: return "BANNER_LOAD_FAILED";
  }
  return "UNKNOWN";
}

Network1State& N1() {
  Network1State& s = Runtime::Current().ModuleState<Network1State>();
  if (!s.hooked) {
    s.hooked = true;
    AdPlatform::Network(Network1Sdk::kNumber).SetListener([](const AdEvent& e) {
      // The state is looked up at each event instead of being captured, so a listener set after
      // the hook was installed is the one that gets called.
      Network1State& st = Runtime::Current().ModuleState<Network1State>();
      if (st.listener) st.listener(Network1Text(e));
    });
  }
  return s;
}

Network2State& N2() {
  Network2State& s = Runtime::Current().ModuleState<Network2State>();
  if (!s.hooked) {
    s.hooked = true;
    AdPlatform::Network(Network2Sdk::kNumber).SetListener([](const AdEvent& e) {
      Network2State& st = Runtime::Current().ModuleState<Network2State>();
      // Only the close ends a show. Loaded, opened and reward events are dropped here, as is a
      // close with no callback waiting.
      if (e.kind != AdEventKind::kClosed || !st.pending) return;
      // An interstitial zone has no end to reach: closing it is watching it.
      const ShowResult result = e.format == AdFormat::kRewarded && !e.completed
                                    ? ShowResult::kSkipped
                                    : ShowResult::kFinished;
      // The callback is taken out and the slot cleared before the call, because `done` may itself
      // start the next show. Clearing afterwards would wipe the callback that show had just
      // stored.
      auto done = std::move(st.pending);
      st.pending = nullptr;
      st.pending_format.reset();
      done(result);
    });
  }
  return s;
}

// The match is exact, case included. Any other zone gives nullopt, which IsReady and Show turn
// into false.
std::optional<AdFormat> ZoneFormat(std::string_view zone) {
  if (zone == Network2Sdk::kVideoZone) return AdFormat::kInterstitial;
  if (zone == Network2Sdk::kRewardedZone) return AdFormat::kRewarded;
  return std::nullopt;
}

}  // namespace

// --- network 1 -----------------------------------------------------------------------------------

bool Network1Sdk::ValidKey(std::string_view key) {
  return key.size() == kKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
           // std::isalnum is undefined for negative char values, hence the cast; the 0x80 bound
           // keeps out bytes that some locales count as letters.
           const auto u = static_cast<unsigned char>(c);
           return (u < 0x80 && std::isalnum(u)) || c == '-' || c == '_';
         });
}

bool Network1Sdk::SetSdkKey(std::string_view key) {
  if (!ValidKey(key)) {
    // The key itself never goes into a log line, not even a malformed one.
    Log::Error("ads: Network 1 refused its SDK key ({} characters; it takes {} letters, digits, "
               "\"-\" and \"_\")",
               key.size(), kKeyLength);
    return false;
  }
  // Reached only by a well-formed key, so a refused one leaves an earlier key in place, and
  // Initialize needs to test only for an empty string.
  N1().key = std::string(key);
  return true;
}

bool Network1Sdk::Initialize() {
  Network1State& s = N1();
  if (s.key.empty()) {
    Log::Error("ads: Network 1 cannot start without an SDK key");
    return false;
  }
  return AdPlatform::Network(kNumber).Initialize(s.key);
}

bool Network1Sdk::IsInitialized() { return AdPlatform::Network(kNumber).initialized(); }

void Network1Sdk::SetEventListener(std::function<void(const std::string&)> listener) {
  N1().listener = std::move(listener);
}

void Network1Sdk::SetRewardedUserName(std::string name) { N1().user_name = std::move(name); }
const std::string& Network1Sdk::RewardedUserName() { return N1().user_name; }

void Network1Sdk::PreloadInterstitial() {
  // Called only for its side effect: the listener has to be hooked before the load, or its events
  // would find nobody to report to.
  N1();
  AdPlatform::Network(kNumber).Load(AdFormat::kInterstitial);
}
bool Network1Sdk::IsInterstitialPreloaded() {
  return AdPlatform::Network(kNumber).IsReady(AdFormat::kInterstitial);
}
bool Network1Sdk::ShowInterstitial() {
  N1();
  return AdPlatform::Network(kNumber).Show(AdFormat::kInterstitial);
}
void Network1Sdk::LoadRewarded() {
  N1();
  AdPlatform::Network(kNumber).Load(AdFormat::kRewarded);
}
bool Network1Sdk::IsRewardedReady() { return AdPlatform::Network(kNumber).IsReady(AdFormat::kRewarded); }
bool Network1Sdk::ShowRewarded() {
  N1();
  return AdPlatform::Network(kNumber).Show(AdFormat::kRewarded);
}

void Network1Sdk::ShowBanner() {
  N1();
  AdNetwork& net = AdPlatform::Network(kNumber);
  // Only the first call creates and loads; later ones just put the banner back at the bottom and
  // make it visible. Showing it before the load is done is fine, since it is drawn once loaded.
  if (!net.banner().exists) {
    net.CreateBanner(BannerPosition::kBottom);
    net.LoadBanner();
  }
  net.SetBannerPosition(BannerPosition::kBottom);
  net.ShowBanner();
}

void Network1Sdk::HideBanner() { AdPlatform::Network(kNumber).HideBanner(); }

// --- network 2 -----------------------------------------------------------------------------------

std::string_view ShowResultName(ShowResult result) {
  switch (result) {
    case ShowResult::kFinished: return "Finished";
    case ShowResult::kSkipped: return "Skipped";
    case ShowResult::kFailed: return "Failed";
  }
  return "Failed";
}

bool Network2Sdk::IsInitialized() { return N2().initialized; }

bool Network2Sdk::Initialize(std::string_view game_id, bool test_mode) {
  Network2State& s = N2();
  AdNetwork& net = AdPlatform::Network(kNumber);
  // Set before the network's own Initialize, because it starts keeping these formats loaded from
  // set-up on.
  net.settings().auto_load_interstitial = true;
  net.settings().auto_load_rewarded = true;
  if (!net.Initialize(game_id)) return false;
  s.initialized = true;
  s.test_mode = test_mode;
  return true;
}

bool Network2Sdk::TestMode() { return N2().test_mode; }

bool Network2Sdk::IsReady(std::string_view zone) {
  const auto format = ZoneFormat(zone);
  // The order matters: the format is dereferenced only once it is known to hold a value.
  return format && N2().initialized && AdPlatform::Network(kNumber).IsReady(*format);
}

bool Network2Sdk::Show(std::string_view zone, std::function<void(ShowResult)> done) {
  Network2State& s = N2();
  const auto format = ZoneFormat(zone);
  if (!format || !s.initialized || !AdPlatform::Network(kNumber).Show(*format)) return false;
  // Storing the callback after the show has started loses nothing, since events are queued and
  // never delivered inside the call. When the show is refused, `done` is dropped and whatever was
  // pending stays.
  s.pending = std::move(done);
  s.pending_format = format;
  return true;
}

}  // namespace md::ads
