/*
 * Simulates ad networks inside the game: an ad loads after a delay, may get no fill, and is drawn
 * with ordinary UI objects. The state kept with the runtime holds the networks, made on first use,
 * and the one full-screen ad that may be open. A per-frame hook first ticks every network's
 * timers, then delivers queued events, so listeners hear results from the hook and not from inside
 * the call that caused them. A full-screen ad goes from Load through Tick to Show, then the
 * overlay counts time until Close reports back and an auto-loading format loads again.
 */
#include "platform/ads/ad_network.h"

#include "platform/config.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/navigation.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace md::ads {
namespace {

// The game's palette (content/scenes/README.md), so an ad looks like part of the same app.
constexpr Color kBackdrop{0.07f, 0.09f, 0.14f, 1.0f};  // screen background; the ad covers all
constexpr Color kPanel{0.12f, 0.15f, 0.21f, 0.96f};
constexpr Color kSecondary{0.20f, 0.35f, 0.70f, 1.0f};
constexpr Color kReward{1.00f, 0.78f, 0.20f, 1.0f};
constexpr Color kMuted{0.70f, 0.75f, 0.82f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kInk{0.07f, 0.09f, 0.14f, 1.0f};  // text on a reward-coloured face
// A phone banner (320 x 50 points) at 1.75 reference pixels a point: it fits beside the HUD's
// clock at the top right of a 1280 x 720 screen.
constexpr Vec2 kBannerSize{560.0f, 88.0f};
constexpr Vec2 kCardSize{880.0f, 440.0f};

class AdOverlayView;

// Holds one set per runtime. The overlay pointer does not own the view, so Close and OnDestroy
// both clear it before the view goes.
struct AdPlatformState {
  std::array<std::unique_ptr<AdNetwork>, AdPlatform::kNetworkCount> networks;
  AdOverlayView* overlay = nullptr;
  bool hooked = false;
};

AdPlatformState& State(Runtime& rt);

// Returns the default for a missing key and for text that is not wholly a finite number of at
// least 0: "1.5" is taken, while "1.5s" and "-2" are refused with a warning.
double ConfigNumber(const std::string& key, double def) {
  if (!Config::Has(key)) return def;
  const std::string text = Config::GetString(key);
  double v = def;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v) || v < 0) {
    Log::Warn("ads: configuration \"{}\" is \"{}\", not a number of at least 0; using {}", key,
              Config::Redacted(key), def);
    return def;
  }
  return v;
}

// --- the full-screen ad ------------------------------------------------------------------------

GameObject* AddUi(Runtime& rt, GameObject* parent, std::string name) {
  auto o = std::make_unique<GameObject>(std::move(name));
  o->AddComponent<ui::RectTransform>();
  // Ownership moves to the runtime's object tree; the returned pointer only refers to it.
  return rt.Adopt(std::move(o), parent);
}

ui::Image* AddImage(Runtime& rt, GameObject* parent, std::string name, Vec2 anchor, Vec2 size,
                    Vec2 offset, Vec2 pivot, Color color, const char* sprite = "") {
  GameObject* o = AddUi(rt, parent, std::move(name));
  o->GetComponent<ui::RectTransform>()->Place(anchor, size, offset, pivot);
  auto* image = o->AddComponent<ui::Image>();
  image->color = color;
  image->sprite = sprite;
  // Decoration takes no taps. The backdrop and CLOSE make their images directly instead of through
  // this helper, because they must catch them.
  image->raycastTarget = false;
  return image;
}

ui::Text* AddText(Runtime& rt, GameObject* parent, std::string name, Vec2 anchor, Vec2 size,
                  Vec2 offset, int font_size, Color color, std::string text,
                  ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter, Vec2 pivot = {0.5f, 0.5f}) {
  GameObject* o = AddUi(rt, parent, std::move(name));
  o->GetComponent<ui::RectTransform>()->Place(anchor, size, offset, pivot);
  auto* t = o->AddComponent<ui::Text>();
  t->fontSize = font_size;
  t->color = color;
  t->alignment = alignment;
  t->text = std::move(text);
  return t;
}

// The "AD" mark every ad carries, as the stores ask.
void AddBadge(Runtime& rt, GameObject* parent, Vec2 anchor, Vec2 offset, Vec2 pivot) {
  ui::Image* badge = AddImage(rt, parent, "Badge", anchor, {64.0f, 36.0f}, offset, pivot, kReward, "Rounded");
  AddText(rt, &badge->game_object(), "Label", {0.5f, 0.5f}, {64.0f, 36.0f}, {0.0f, 0.0f}, 22, kInk, "AD");
}

// Runs one open ad: it counts the time, updates the texts, releases CLOSE and reports the end.
// BuildOverlay must set its UI pointers before the first Advance, which uses them without a null
// check.
class AdOverlayView final : public Component {
 public:
  int network = 0;
  AdFormat format = AdFormat::kInterstitial;
  double elapsed = 0.0;
  bool completed = false;
  // Set by the first Close; later calls to Close or Advance then do nothing, so one ad posts one
  // closed event.
  bool closing = false;
  GameObject* close_button = nullptr;
  ui::Text* countdown = nullptr;
  ui::Text* body = nullptr;
  ui::Image* progress = nullptr;

  void OnUpdate() override {
    // A paused network freezes its ad, so time spent away earns no reward and does not shorten the
    // wait for CLOSE.
    if (!AdPlatform::Network(network).paused()) Advance(Time::UnscaledDelta());
  }

  void Advance(double dt) {
    if (closing) return;
    elapsed += dt;
    AdNetwork& net = AdPlatform::Network(network);
    const double close_delay = net.settings().close_delay;
    // The small tolerance stops a sum of frame times that lands just under the limit from costing
    // one more frame.
    const bool can_close = elapsed + 1e-6 >= close_delay;
    if (format == AdFormat::kRewarded) {
      const double length = std::max(net.settings().video_seconds, 0.0);
      // The completed flag makes the reward a one-time event. It is queued here, ahead of the
      // closed event that Close adds later, so a listener hears about the reward first.
      if (!completed && elapsed + 1e-6 >= length) {
        completed = true;
        net.Post({AdEventKind::kRewardEarned, format, true, net.Name() + ": reward earned"});
      }
      // A zero-length video shows a full bar instead of dividing by zero.
      progress->fillAmount = length > 0 ? static_cast<float>(std::min(elapsed / length, 1.0)) : 1.0f;
      // Seconds are rounded up: with 1.8 s left the text says 2, and it does not reach 0 while
      // time remains.
      countdown->color = completed ? kReward : kWhite;
      countdown->text = completed ? "Reward earned!"
                                  : fmt::format("Reward in {} s", static_cast<int>(
                                                                      std::ceil(length - elapsed)));
      // Once the player may leave early, say what leaving costs.
      body->text = completed    ? "Close the video to collect your reward."
                   : can_close ? "Closing the video now earns no reward."
                               : "Watch to the end to earn your reward.";
    } else {
      const double left = close_delay - elapsed;
      countdown->text = left > 0 ? fmt::format("You can close this ad in {} s",
                                               static_cast<int>(std::ceil(left)))
                                 : std::string("Tap CLOSE to return to the game");
    }
    // Whichever comes first brings out CLOSE. A 3 s video with a 5 s close delay can be closed
    // after 3 s, since its reward is already earned.
    if (can_close || completed) close_button->SetActive(true);
  }

  void Close() {
    if (closing) return;
    closing = true;
    Runtime& rt = Runtime::Current();
    AdPlatformState& s = State(rt);
    // Cleared before the object is destroyed, so OnDestroy finds that this ad is no longer the
    // current one and does not release the hold a second time.
    if (s.overlay == this) s.overlay = nullptr;
    rt.SetHeld(this, false);
    md::Destroy(&game_object());
    AdPlatform::Network(network).OnOverlayClosed(format, completed);
  }

  void OnDestroy() override {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return;
    AdPlatformState& s = State(*rt);
    // True only when the view goes without Close having run. The comparison also protects a newer
    // ad that may have taken the slot.
    if (s.overlay == this) {
      // Torn down from outside (the runtime ends): the ad still counts as closed.
      s.overlay = nullptr;
      rt->SetHeld(this, false);
    }
  }
};

// The full-screen ad, at the reference size of every screen (1280 x 720):
//   an opaque backdrop that takes every tap, a card with the "AD" mark and the network, the
//   ad's own picture (headline and line), the countdown and, for a video, its progress bar;
//   CLOSE in the top right corner, where the game keeps its own back-style buttons.
AdOverlayView* BuildOverlay(Runtime& rt, const AdNetwork& net, AdFormat format) {
  const bool video = format == AdFormat::kRewarded;
  auto root_owned = std::make_unique<GameObject>(std::string(AdPlatform::kOverlayName));
  root_owned->AddComponent<ui::Canvas>()->sortOrder = AdPlatform::kOverlaySortOrder;
  auto* view = root_owned->AddComponent<AdOverlayView>();
  view->network = net.number();
  view->format = format;
  GameObject* root = rt.Adopt(std::move(root_owned));
  // Keeps the ad and its pending report alive if the game changes scene underneath it.
  rt.DontDestroyOnLoad(root);

  GameObject* backdrop = AddUi(rt, root, "Backdrop");
  backdrop->GetComponent<ui::RectTransform>()->Stretch();
  backdrop->AddComponent<ui::Image>()->color = kBackdrop;  // takes every tap under the ad

  GameObject* card =
      &AddImage(rt, root, "Card", {0.5f, 0.5f}, kCardSize, {0.0f, 0.0f}, {0.5f, 0.5f}, kPanel, "Rounded")
           ->game_object();
  AddBadge(rt, card, {0.0f, 1.0f}, {32.0f, -28.0f}, {0.0f, 1.0f});
  AddText(rt, card, "Sponsor", {0.0f, 1.0f}, {600.0f, 36.0f}, {112.0f, -28.0f}, 22, kMuted,
          "Sponsored \u00b7 " + net.Name(), ui::TextAnchor::MiddleLeft, {0.0f, 1.0f});

  GameObject* creative = &AddImage(rt, card, "Creative", {0.5f, 1.0f}, {816.0f, 212.0f},
                                   {0.0f, -88.0f}, {0.5f, 1.0f}, kBackdrop, "Rounded")
                              ->game_object();
  AddText(rt, creative, "Headline", {0.5f, 0.5f}, {760.0f, 64.0f}, {0.0f, 28.0f}, 44, kWhite,
          video ? "Sample rewarded video" : "Sample interstitial");
  view->body = AddText(rt, creative, "Line", {0.5f, 0.5f}, {760.0f, 44.0f}, {0.0f, -36.0f}, 28,
                       kMuted, video ? "" : "A simulated ad between two screens of the game.");

  view->countdown = AddText(rt, card, "Countdown", {0.5f, 0.0f}, {816.0f, 40.0f},
                            {0.0f, video ? 60.0f : 44.0f}, 28, kWhite, "", ui::TextAnchor::MiddleCenter,
                            {0.5f, 0.0f});
  ui::Image* track = AddImage(rt, card, "Track", {0.5f, 0.0f}, {816.0f, 16.0f}, {0.0f, 32.0f},
                              {0.5f, 0.0f}, kBackdrop, "Rounded");
  view->progress = AddImage(rt, &track->game_object(), "Progress", {0.5f, 0.5f}, {816.0f, 16.0f},
                            {0.0f, 0.0f}, {0.5f, 0.5f}, kReward, "Rounded");
  // Filled draws only a fraction of the image, so Advance moves the bar through fillAmount and
  // leaves its size alone.
  view->progress->type = ui::ImageType::Filled;
  view->progress->fillAmount = 0.0f;
  // The track is built for both formats and merely hidden for an interstitial, whose branch of
  // Advance never touches it.
  track->game_object().SetActive(video);

  GameObject* close = AddUi(rt, root, "Close");
  close->GetComponent<ui::RectTransform>()->Place({1.0f, 1.0f}, {200.0f, 96.0f},
                                                  {-32.0f, -32.0f}, {1.0f, 1.0f});
  close->AddComponent<ui::Image>()->color = kSecondary;
  // The listener holds a plain pointer to the view. The button sits under the view's own root
  // object, so the two go together.
  close->AddComponent<ui::Button>()->AddListener([view] { view->Close(); });
  AddText(rt, close, "Label", {0.5f, 0.5f}, {200.0f, 96.0f}, {0.0f, 0.0f}, 36, kWhite, "CLOSE");
  close->SetActive(false);
  view->close_button = close;
  // The back key closes the ad once CLOSE is out, and until then goes nowhere: the screen
  // under the ad never hears it.
  auto* back = root->AddComponent<ui::BackKeyTarget>();
  back->button = close;
  back->modal = true;
  // A step of zero time writes the first texts and applies a zero close delay at once. It has to
  // stay last, after all the view's pointers are set.
  view->Advance(0.0);
  return view;
}

// --- banners -------------------------------------------------------------------------------------

class BannerView final : public Component {
 public:
  // Not owned. DestroyBanner sets it to null to tell OnDestroy that the network already knows.
  AdNetwork* network = nullptr;
  GameObject* panel = nullptr;
  void OnDestroy() override;
};

void Position(ui::RectTransform& rect, BannerPosition p) {
  Vec2 anchor{0.5f, 0.5f};
  switch (p) {
    case BannerPosition::kTop: anchor = {0.5f, 1.0f}; break;
    case BannerPosition::kTopLeft: anchor = {0.0f, 1.0f}; break;
    case BannerPosition::kTopRight: anchor = {1.0f, 1.0f}; break;
    case BannerPosition::kBottom: anchor = {0.5f, 0.0f}; break;
    case BannerPosition::kBottomLeft: anchor = {0.0f, 0.0f}; break;
    case BannerPosition::kBottomRight: anchor = {1.0f, 0.0f}; break;
    case BannerPosition::kCenter: anchor = {0.5f, 0.5f}; break;
  }
  // Using the anchor as pivot too puts the matching corner of the banner on that corner of the
  // screen: top right is (1, 1) for both, with no offset.
  rect.Place(anchor, kBannerSize, {0.0f, 0.0f}, anchor);  // flush with its edges, as on a phone
}

// The way into the shared state for the code here. The first call for a runtime also installs the
// frame hook, and the flag keeps later calls from adding a second one, which would tick and
// deliver twice a frame.
AdPlatformState& State(Runtime& rt) {
  AdPlatformState& s = rt.ModuleState<AdPlatformState>();
  if (!s.hooked) {
    s.hooked = true;
    Runtime* r = &rt;
    rt.AddUpdateHook([r] {
      AdPlatformState& st = r->ModuleState<AdPlatformState>();
      const double now = r->time().unscaled_time;
      // All networks tick before any listener runs, so a listener that asks about another network
      // sees this frame's state. The array has a fixed size, so a listener may create a network
      // during the loop.
      for (auto& n : st.networks) {
        if (n) n->Tick(now);
      }
      for (auto& n : st.networks) {
        if (n) n->Deliver();
      }
    });
  }
  return s;
}

}  // namespace

void BannerView::OnDestroy() {
  // The network outlives its views (module state goes after the scene).
  if (network) network->ForgetBannerView();
}

std::string_view FormatName(AdFormat format) {
  return format == AdFormat::kInterstitial ? "interstitial" : "rewarded video";
}

std::string_view EventName(AdEventKind kind) {
  switch (kind) {
    case AdEventKind::kLoaded: return "loaded";
    case AdEventKind::kLoadFailed: return "load failed";
    case AdEventKind::kOpened: return "opened";
    case AdEventKind::kRewardEarned: return "reward earned";
    case AdEventKind::kClosed: return "closed";
    case AdEventKind::kBannerLoaded: return "banner loaded";
    case AdEventKind::kBannerLoadFailed: return "banner load failed";
  }
  return "?";
}

std::string_view BannerPositionName(BannerPosition position) {
  static constexpr std::array<std::string_view, 7> kNames{
      "Top", "TopLeft", "TopRight", "Bottom", "BottomLeft", "BottomRight", "Center"};
  // Indexed by the enum's value: the names must stay in the enum's order and number.
  return kNames[static_cast<size_t>(position)];
}

// --- AdNetwork -----------------------------------------------------------------------------------

AdNetwork::AdNetwork(int number) : number_(number) {
  const std::string base = fmt::format("ads.sim.network{}.", number);
  // The built-in setting doubles as the default, so each key overrides just its own value and a
  // bad one leaves the rest alone.
  settings_.latency = ConfigNumber(base + "latency", settings_.latency);
  settings_.fill = std::clamp(ConfigNumber(base + "fill", settings_.fill), 0.0, 1.0);
  settings_.close_delay = ConfigNumber(base + "close_delay", settings_.close_delay);
  settings_.video_seconds = ConfigNumber(base + "video_seconds", settings_.video_seconds);
  settings_.retry_seconds = ConfigNumber(base + "retry_seconds", settings_.retry_seconds);
  const int seed = Config::GetInt("ads.sim.seed", 1);
  // Mixing in the number gives networks different sequences, while the same seed repeats a run's
  // fills. Seed 1 gives network 2 the value 7921.
  rng_.seed(static_cast<uint32_t>(seed) * 7919u + static_cast<uint32_t>(number));
  // Starts from the runtime's clock, so a load requested before the first Tick is timed from the
  // present and not from zero.
  if (Runtime* rt = Runtime::CurrentOrNull()) now_ = rt->time().unscaled_time;
}

AdNetwork::~AdNetwork() = default;

std::string AdNetwork::Name() const { return fmt::format("Network {}", number_); }

// Only an empty id is refused; the text itself is not used further. Calling again does not disturb
// ads already loaded or loading, because Load skips them.
bool AdNetwork::Initialize(std::string_view credential) {
  if (credential.empty()) {
    Log::Warn("ads: {} refused set-up without an id", Name());
    return false;
  }
  initialized_ = true;
  for (AdFormat f : {AdFormat::kInterstitial, AdFormat::kRewarded}) {
    if (AutoLoads(f)) Load(f);
  }
  return true;
}

bool AdNetwork::Draw() {
  // The two extremes answer without drawing a random number, so they leave the sequence where it
  // was.
  if (settings_.fill >= 1.0) return true;
  if (settings_.fill <= 0.0) return false;
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < settings_.fill;
}

void AdNetwork::Load(AdFormat format) {
  Slot& s = slot(format);
  if (!initialized_) {
    Post({AdEventKind::kLoadFailed, format, false, Name() + ": not initialised"});
    return;
  }
  // One ad per format at a time: a repeated request is dropped without an event, and the load
  // under way keeps its due time.
  if (s.loaded || s.loading) return;
  s.loading = true;
  // Counted from the last tick's time. With a latency of 2 and a clock at 10, Tick finishes the
  // load at 12.
  s.due = now_ + settings_.latency;
  ++s.loads;
}

void AdNetwork::Reload() {
  for (AdFormat f : {AdFormat::kInterstitial, AdFormat::kRewarded}) {
    Slot& s = slot(f);
    // Must be read before the resets below, which wipe the evidence that an ad was loaded, loading
    // or waiting to retry. A load under way starts over with the full latency.
    const bool wanted = s.loaded || s.loading || s.retry_at >= 0 || AutoLoads(f);
    s.loaded = false;
    s.loading = false;
    s.retry_at = -1.0;
    if (wanted && initialized_) Load(f);
  }
}

bool AdNetwork::IsReady(AdFormat format) const { return initialized_ && slot(format).loaded; }
bool AdNetwork::IsLoading(AdFormat format) const { return slot(format).loading; }

bool AdNetwork::Show(AdFormat format) {
  Slot& s = slot(format);
  if (!initialized_ || !s.loaded) return false;
  Runtime& rt = Runtime::Current();
  AdPlatformState& st = State(rt);
  // The overlay slot is shared by all networks, so an ad open on one also blocks the others. The
  // refused ad stays loaded.
  if (st.overlay) return false;  // one full-screen ad at a time
  // A loaded ad is good for one showing; another needs a new load.
  s.loaded = false;
  ++s.shows;
  st.overlay = BuildOverlay(rt, *this, format);
  Post({AdEventKind::kOpened, format, false, fmt::format("{}: {} opened", Name(), FormatName(format))});
  // The hold is keyed by the view, so Close and OnDestroy must release it with the same pointer.
  rt.SetHeld(st.overlay, true);
  return true;
}

void AdNetwork::OnOverlayClosed(AdFormat format, bool completed) {
  Post({AdEventKind::kClosed, format, completed,
        fmt::format("{}: {} closed{}", Name(), FormatName(format),
                    format == AdFormat::kRewarded ? (completed ? " after its end" : " early") : "")});
  // Loading begins as soon as the ad closes, so the next one can be ready after the latency.
  if (AutoLoads(format)) Load(format);
}

void AdNetwork::SetPaused(bool paused) {
  // A repeated pause must not move paused_at_, or the time away would come out too short on
  // resuming.
  if (paused == paused_) return;
  Runtime* rt = Runtime::CurrentOrNull();
  const double now = rt ? rt->time().unscaled_time : now_;
  if (paused) {
    paused_at_ = now;
  } else {
    // The clock stood at the pause (Tick leaves it alone): everything due moves by the time away.
    const double away = std::max(0.0, now - paused_at_);
    for (AdFormat f : {AdFormat::kInterstitial, AdFormat::kRewarded}) {
      Slot& s = slot(f);
      // Remaining waits survive the pause: a load due at 12, paused at 10 and resumed at 40,
      // becomes due at 42.
      if (s.loading) s.due += away;
      // A negative retry_at means that no retry is planned, so it must not be shifted into a real
      // time.
      if (s.retry_at >= 0) s.retry_at += away;
    }
    if (banner_loading_) banner_due_ += away;
    now_ = std::max(now_, now);
  }
  paused_ = paused;
}

void AdNetwork::Tick(double now) {
  if (paused_) return;
  now_ = now;
  for (AdFormat f : {AdFormat::kInterstitial, AdFormat::kRewarded}) {
    Slot& s = slot(f);
    // Cleared before loading, so one failure leads to one retry. The retry is handled ahead of the
    // due check, so with zero latency it can finish in this same tick.
    if (s.retry_at >= 0 && now + 1e-9 >= s.retry_at) {
      s.retry_at = -1.0;
      Load(f);
    }
    if (!s.loading || now + 1e-9 < s.due) continue;
    s.loading = false;
    if (Draw()) {
      s.loaded = true;
      Post({AdEventKind::kLoaded, f, false, fmt::format("{}: {} loaded", Name(), FormatName(f))});
    } else {
      Post({AdEventKind::kLoadFailed, f, false, fmt::format("{}: no fill for {}", Name(), FormatName(f))});
      // Only formats that load by themselves try again; for the others the caller has to ask after
      // the failure event.
      if (AutoLoads(f)) s.retry_at = now + settings_.retry_seconds;
    }
  }
  if (banner_loading_ && now + 1e-9 >= banner_due_) {
    banner_loading_ = false;
    if (Draw()) {
      banner_.loaded = true;
      // Every event carries a format, and a banner has none of its own, so the interstitial value
      // is just a filler. Listeners should tell banner events by their kind.
      Post({AdEventKind::kBannerLoaded, AdFormat::kInterstitial, false, Name() + ": banner loaded"});
    } else {
      Post({AdEventKind::kBannerLoadFailed, AdFormat::kInterstitial, false,
            Name() + ": no fill for the banner"});
    }
    SyncBannerView();
  }
}

void AdNetwork::Post(AdEvent event) { queue_.push_back(std::move(event)); }

void AdNetwork::Deliver() {
  // While paused the queue is kept, so events wait for the return to the game in their original
  // order.
  if (queue_.empty() || paused_) return;
  std::vector<AdEvent> batch;
  batch.swap(queue_);  // what a listener posts goes out next frame
  // The queue is already emptied here: with no listener set, the events are dropped, not saved for
  // one that registers later.
  if (!listener_) return;
  for (const AdEvent& e : batch) listener_(e);
}

void AdNetwork::CreateBanner(BannerPosition position) {
  // Starts from a fresh state and cancels a pending load. A view left from an earlier banner is
  // reused, since SyncBannerView builds one only when none exists.
  banner_ = BannerState{true, false, true, position};
  banner_loading_ = false;
  SyncBannerView();
}

void AdNetwork::LoadBanner() {
  // Calling this without a banner, with one loaded or while one is loading does nothing, so
  // ShowBanner can call it freely.
  if (!banner_.exists || banner_.loaded || banner_loading_) return;
  if (!initialized_) {
    Post({AdEventKind::kBannerLoadFailed, AdFormat::kInterstitial, false, Name() + ": not initialised"});
    return;
  }
  banner_loading_ = true;
  banner_due_ = now_ + settings_.latency;
}

void AdNetwork::ShowBanner() {
  if (!banner_.exists) return;
  banner_.visible = true;
  // A banner whose load got no fill would otherwise stay blank for the rest of the run.
  LoadBanner();
  SyncBannerView();
}

void AdNetwork::HideBanner() {
  // Hiding keeps the view and any loaded ad, so showing the banner again needs no new load.
  banner_.visible = false;
  SyncBannerView();
}

void AdNetwork::SetBannerPosition(BannerPosition position) {
  banner_.position = position;
  SyncBannerView();
}

void AdNetwork::DestroyBanner() {
  banner_ = BannerState{};
  banner_loading_ = false;
  if (banner_view_) {
    GameObject* view = banner_view_;
    banner_view_ = nullptr;
    // The link is cut before destruction. Otherwise the view's OnDestroy would call
    // ForgetBannerView and could wipe a new banner created in the meantime.
    if (auto* v = view->GetComponent<BannerView>()) v->network = nullptr;
    if (!view->IsDestroyed()) md::Destroy(view);
  }
}

// The answer to a view destroyed from outside: it drops the pointer and the banner's state, so a
// new CreateBanner is needed before a banner can show again.
void AdNetwork::ForgetBannerView() {
  banner_view_ = nullptr;
  banner_ = BannerState{};
  banner_loading_ = false;
}

// Brings the view in line with the banner's state, building it on first need. Each change to the
// state ends here, and calling it again without a change gives the same result.
void AdNetwork::SyncBannerView() {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt || !banner_.exists) return;
  if (!banner_view_) {
    auto root_owned = std::make_unique<GameObject>(fmt::format("AdBanner{}", number_));
    // Adding the number gives each network's banner its own layer, so overlapping banners stack in
    // a fixed order.
    root_owned->AddComponent<ui::Canvas>()->sortOrder = AdPlatform::kBannerSortOrder + number_;
    auto* view = root_owned->AddComponent<BannerView>();
    view->network = this;
    GameObject* root = rt->Adopt(std::move(root_owned));
    rt->DontDestroyOnLoad(root);
    GameObject* panel = AddUi(*rt, root, "Banner");
    auto* image = panel->AddComponent<ui::Image>();
    image->color = kPanel;
    image->raycastTarget = false;  // a banner tap opens nothing here, so taps reach the game
    AddBadge(*rt, panel, {0.0f, 0.5f}, {20.0f, 0.0f}, {0.0f, 0.5f});
    AddText(*rt, panel, "Label", {0.0f, 0.5f}, {440.0f, 36.0f}, {104.0f, 14.0f}, 28, kWhite,
            "Sample banner", ui::TextAnchor::MiddleLeft, {0.0f, 0.5f});
    AddText(*rt, panel, "Sponsor", {0.0f, 0.5f}, {440.0f, 28.0f}, {104.0f, -20.0f}, 22, kMuted,
            "Sponsored \u00b7 " + Name(), ui::TextAnchor::MiddleLeft, {0.0f, 0.5f});
    view->panel = panel;
    banner_view_ = root;
  }
  auto* view = banner_view_->GetComponent<BannerView>();
  Position(*view->panel->GetComponent<ui::RectTransform>(), banner_.position);
  // Only the panel is switched off. The root stays active, and with it the view component that
  // reports its destruction.
  view->panel->SetActive(BannerOnScreen());
}

// --- AdPlatform ----------------------------------------------------------------------------------

AdNetwork& AdPlatform::Network(int number) { return Network(Runtime::Current(), number); }

AdNetwork& AdPlatform::Network(Runtime& rt, int number) {
  // Checked before the state is touched, because the number is used directly as an array index.
  if (number < 0 || number >= kNetworkCount) {
    throw std::out_of_range(fmt::format("no ad network {}", number));
  }
  AdPlatformState& s = State(rt);
  auto& slot = s.networks[static_cast<size_t>(number)];
  // Networks are created on first request. Each lives behind its own pointer and is not replaced
  // here, so a returned reference stays good as long as the runtime's state does.
  if (!slot) slot = std::make_unique<AdNetwork>(number);
  return *slot;
}

std::optional<ShowingAd> AdPlatform::Showing() {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return std::nullopt;
  const AdOverlayView* v = State(*rt).overlay;
  if (!v) return std::nullopt;
  // A snapshot copied at the time of the call; it does not follow the ad afterwards. CLOSE being
  // active is what tells that the player may leave.
  return ShowingAd{v->network, v->format, v->elapsed, v->completed, v->close_button->active_self()};
}

bool AdPlatform::FinishShowingAd() {
  Runtime* rt = Runtime::CurrentOrNull();
  AdOverlayView* v = rt ? State(*rt).overlay : nullptr;
  if (!v) return false;
  const NetworkSettings& s = Network(v->network).settings();
  // Jumps to the later of the two limits. With a 15 s video, a 5 s delay and 4 s elapsed it
  // advances 11 s, which earns the reward before Close reports it. An ad already past both limits
  // advances by 0.
  v->Advance(std::max(0.0, std::max(s.video_seconds, s.close_delay) - v->elapsed));
  v->Close();
  return true;
}

bool AdPlatform::CloseShowingAd() {
  Runtime* rt = Runtime::CurrentOrNull();
  AdOverlayView* v = rt ? State(*rt).overlay : nullptr;
  if (!v) return false;
  // Does not wait for CLOSE to appear. A rewarded video closed before its end reports an early
  // close and posts no reward.
  v->Close();
  return true;
}

}  // namespace md::ads
