#pragma once
// Our four ad networks, simulated on the device: each loads interstitials and rewarded videos
// with a configurable latency and fill rate, answers whether one is ready, and shows a loaded ad
// as a full-screen overlay in the running game. An interstitial can be closed once its close
// button appears; a rewarded video counts down and reports the reward only when it has run to its
// end, so closing it early earns nothing. Every network can also carry one banner, drawn as a UI
// element at one of seven positions.
//
// Events (loaded, failed, opened, reward earned, closed) are queued and delivered to the
// network's listener on the main loop, in the runtime's update phase, never inside the call that
// caused them: an adapter sees them the way it would see an SDK's callbacks.
//
// Timing counts unscaled time: an ad plays on while a paused mission stands at time scale 0.
// While a full-screen ad is on screen it holds the game (Runtime::SetHeld: game time, physics
// and the game's sound stand until it closes).
//
// Settings come from configuration when a network is first used (see content/config/README.md):
// ads.sim.network<N>.{latency,fill,close_delay,video_seconds}, and ads.sim.seed for the fill
// draws. Automation changes them at run time through settings().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace md {
class GameObject;
class Runtime;
}  // namespace md

namespace md::ads {

enum class AdFormat { kInterstitial, kRewarded };
std::string_view FormatName(AdFormat format);  // "interstitial", "rewarded video"

enum class AdEventKind {
  kLoaded,
  kLoadFailed,
  kOpened,
  kRewardEarned,  // a rewarded video ran to its end
  kClosed,        // `completed` tells whether a video ran to its end first
  kBannerLoaded,
  kBannerLoadFailed,
};
std::string_view EventName(AdEventKind kind);

struct AdEvent {
  AdEventKind kind = AdEventKind::kLoaded;
  AdFormat format = AdFormat::kInterstitial;
  bool completed = false;
  std::string message;  // the network's own diagnostic line
};

enum class BannerPosition { kTop, kTopLeft, kTopRight, kBottom, kBottomLeft, kBottomRight, kCenter };
std::string_view BannerPositionName(BannerPosition position);  // "Top", "TopLeft", ...

struct NetworkSettings {
  double latency = 0.5;        // seconds a load takes
  double fill = 1.0;           // chance that a load gets an ad, 0..1
  double close_delay = 2.0;    // seconds before a full-screen ad can be closed
  double video_seconds = 5.0;  // length of a rewarded video
  // Formats the network keeps loaded by itself: after set-up, after each show, after no fill.
  bool auto_load_interstitial = false;
  bool auto_load_rewarded = false;
  double retry_seconds = 5.0;  // wait after no fill before such a network loads again
};

struct BannerState {
  bool exists = false;
  bool loaded = false;
  bool visible = false;  // asked to show (drawn once loaded)
  BannerPosition position = BannerPosition::kBottom;
};

class AdNetwork {
 public:
  using Listener = std::function<void(const AdEvent&)>;

  explicit AdNetwork(int number);
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;
  ~AdNetwork();

  int number() const { return number_; }
  std::string Name() const;  // "Network 0"
  NetworkSettings& settings() { return settings_; }
  const NetworkSettings& settings() const { return settings_; }

  // Set-up with the app's id or key for this network. An empty credential is refused: the
  // network stays uninitialised and never fills.
  bool Initialize(std::string_view credential);
  bool initialized() const { return initialized_; }
  void SetListener(Listener listener) { listener_ = std::move(listener); }

  // Starts loading one ad of the format, unless one is loaded or loading already.
  void Load(AdFormat format);
  bool IsReady(AdFormat format) const;
  bool IsLoading(AdFormat format) const;
  // Forgets what is loaded or loading and loads it again now, under the current settings (what
  // the network held or keeps loaded by itself). Automation uses it after changing the fill.
  void Reload();
  // Shows the loaded ad: true when it went on screen. False when none is loaded, the network is
  // not initialised, or another full-screen ad is showing.
  bool Show(AdFormat format);

  void CreateBanner(BannerPosition position);
  void LoadBanner();
  void ShowBanner();
  void HideBanner();
  void SetBannerPosition(BannerPosition position);
  void DestroyBanner();
  const BannerState& banner() const { return banner_; }
  // Whether the banner is on screen now (exists, loaded, asked to show).
  bool BannerOnScreen() const { return banner_.exists && banner_.loaded && banner_.visible; }

  // The application's pause, handed over by the network's adapter: while paused the network's
  // clock stands (loads, retries and the banner finish that much later, a full-screen ad of
  // this network stops counting) and its events wait for the resume.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // What the network was asked to do, for the test panel and tests.
  int ShowCount(AdFormat format) const { return slot(format).shows; }
  int LoadCount(AdFormat format) const { return slot(format).loads; }

  // Platform internals: time passes, queued events go out.
  void Tick(double now);
  void Deliver();
  void Post(AdEvent event);
  void OnOverlayClosed(AdFormat format, bool completed);
  void ForgetBannerView();  // its view went with the runtime: the banner is gone

 private:
  struct Slot {
    bool loaded = false;
    bool loading = false;
    double due = 0.0;
    double retry_at = -1.0;  // auto-loading formats only; < 0: none pending
    int shows = 0;
    int loads = 0;
  };
  Slot& slot(AdFormat f) { return f == AdFormat::kInterstitial ? interstitial_ : rewarded_; }
  const Slot& slot(AdFormat f) const {
    return f == AdFormat::kInterstitial ? interstitial_ : rewarded_;
  }
  bool Draw();  // one fill draw
  bool AutoLoads(AdFormat f) const {
    return f == AdFormat::kInterstitial ? settings_.auto_load_interstitial
                                        : settings_.auto_load_rewarded;
  }
  void SyncBannerView();

  int number_;
  NetworkSettings settings_;
  bool initialized_ = false;
  Listener listener_;
  Slot interstitial_;
  Slot rewarded_;
  BannerState banner_;
  bool banner_loading_ = false;
  double banner_due_ = 0.0;
  double now_ = 0.0;
  bool paused_ = false;
  double paused_at_ = 0.0;
  std::vector<AdEvent> queue_;
  std::mt19937 rng_;
  GameObject* banner_view_ = nullptr;  // the banner's UI root while it exists
};

// The full-screen ad on screen.
struct ShowingAd {
  int network = 0;
  AdFormat format = AdFormat::kInterstitial;
  double elapsed = 0.0;    // seconds on screen
  bool completed = false;  // a video that ran to its end
  bool can_close = false;  // the close button is up
};

class AdPlatform {
 public:
  static constexpr int kNetworkCount = 4;

  // The networks of the running game; `number` must be 0..3.
  static AdNetwork& Network(int number);
  static AdNetwork& Network(Runtime& rt, int number);

  static std::optional<ShowingAd> Showing();
  // Automation and QA: runs the showing ad to its end (a video reports its reward) and closes
  // it. False when no ad is showing.
  static bool FinishShowingAd();
  // The player's close, allowed before the close button appears too (automation): a video
  // closed before its end reports no reward. False when no ad is showing.
  static bool CloseShowingAd();

  // Object names of the overlay, for taps by path: "AdOverlay/Close".
  static constexpr std::string_view kOverlayName = "AdOverlay";
  static constexpr int kOverlaySortOrder = 29000;  // above every scene, below toasts
  static constexpr int kBannerSortOrder = 28000;
};

}  // namespace md::ads
