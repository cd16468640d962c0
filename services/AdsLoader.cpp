/*
 * Decides which ad network answers a request for an ad, and serves as the game's single hub for
 * banners, cross promotion, analytics events and leaderboards. A placement method finds its row in
 * a table, walks its four-number sequence in an order picked by that placement's counter, and
 * stops at the first network that shows an ad; then the counter moves on. ParseSequences fills the
 * sequences from one comma-separated remote text and has to run before the placements can follow
 * it. Direct shows bypass sequences and counters. The hub outlives scene changes, so counters and
 * play time carry over.
 */
#include "services/AdsLoader.h"

#include "core/keys.h"
#include "platform/ads/ad_network.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/remote_settings.h"
#include "platform/ui/graphic.h"
#include "services/AdNetwork0Script.h"
#include "services/AdNetwork1Controller.h"
#include "services/AdNetwork2Helper.h"
#include "services/FilesAdsManager.h"
#include "services/LeaderBoard.h"
#include "services/TestCalling.h"
#include "services/UAnalytical.h"

#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace md {

// Picks both the walk order and the request function: RequestInterstitialAd or RequestVideoAd.
enum class RunKind { kInterstitial, kVideo };

// One row ties a request type to the sequence and counter it uses. Those two are pointers to
// members, so the table is shared and constant, and this->*p.sequence selects the vector of the
// loader at hand.
struct AdsLoader::Placement {
  const char* name;   // the request's type
  const char* label;  // the debug-log label before the counter
  RunKind kind;
  std::vector<int> AdsLoader::*sequence;
  int AdsLoader::*counter;
  const char* sequence_label;  // the start-up console line
};

namespace {

using P = AdsLoader;
// Table order is text order: the number at position i of "AdsSequence" goes to slot i mod 4 of
// the sequence at row i div 4.
const std::array<AdsLoader::Placement, 8>& Placements();

// The row is the counter; the entries are positions in the sequence, not network numbers. Each row
// starts one place later, so successive requests favour a different network. With the sequence
// 2,0,1,3 and counter 1, the networks are asked in the order 0,1,3,2.
constexpr int kInterstitialOrder[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};
// The video run at counter 3 walks the sequence backwards.
constexpr int kVideoOrder[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 2, 1, 0}};

// Listing the characters keeps the answer independent of the locale and well defined for negative
// char values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal 32-bit integer with optional blanks around it and an optional leading sign.
bool ParsePiece(std::string_view piece, int& out) {
  while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
  // Blanks are stripped only outside the sign, so "- 5" fails at the digit test, and so does a
  // second sign as in "+-5".
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  // Catches a piece that was empty or blank, as in "1,,2", and a sign with nothing after it.
  if (piece.empty()) return false;
  for (char c : piece) {
    if (c < '0' || c > '9') return false;
  }
  int64_t value = 0;
  for (char c : piece) {
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value small enough that the 64-bit sum cannot overflow,
    // however long the piece is. One more than the 32-bit maximum is let through because
    // -2147483648 is valid; the range test below then turns away 2147483648 without a minus.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  // Written only on success, so a failed parse leaves the caller's value as it was.
  out = static_cast<int>(value);
  return true;
}

// Remote text goes into a log line: keep it short and printable.
std::string Printable(std::string_view text) {
  // The limit counts input bytes, not output: 40 escaped bytes and the dots make at most 163
  // characters. A tab becomes \x09, and a character of several UTF-8 bytes gives one escape per
  // byte.
  std::string out;
  for (size_t i = 0; i < text.size() && i < 40; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += c >= 0x20 && c < 0x7f ? std::string(1, static_cast<char>(c)) : fmt::format("\\x{:02x}", c);
  }
  if (text.size() > 40) out += "...";
  return out;
}

// The adapter a network number names, or a failure that ends the request there.
template <typename T>
T& Adapter(T* instance, const char* name) {
  // Within a placement the exception leaves the whole run: networks later in the sequence are not
  // asked, the counter stays, and Guarded logs the message.
  if (!instance) throw std::runtime_error(std::string(name) + " is not in the scene");
  return *instance;
}

}  // namespace

namespace {
const std::array<AdsLoader::Placement, 8>& Placements() {
  // Row order is part of the remote format, so moving a row hands its four numbers to another
  // placement. The number of rows also sets the limit of 32 in ParseSequences. Being a local
  // static, the table is built on first use and stays valid, which lets FindPlacement return
  // pointers into it.
  static const std::array<AdsLoader::Placement, 8> kPlacements{{
      {"MainMenu_Ads", "MainMenu_Ads counter: ", RunKind::kInterstitial, &P::MainMenuSequence,
       &P::MainMenu_Ads_Counter, "MainMenuSequence: "},
      {"PauseMenuAds", "PauseMenuAds counter: ", RunKind::kInterstitial, &P::PauseMenuSequence,
       &P::PauseMenuAds_Counter, "PauseMenuSequence: "},
      {"Pause_RestartAds", "Pause_RestartAds counter: ", RunKind::kVideo, &P::PauseRestartSequence,
       &P::Pause_RestartAds_Counter, "PauseRestartSequence: "},
      {"Pause_HomeAds", "Pause_HomeAds counter: ", RunKind::kInterstitial, &P::PauseHomeSequence,
       &P::Pause_HomeAds_Counter, "PauseHomeSequence: "},
      {"GameOver_HomeAds", "GameOver_HomeAds counter: ", RunKind::kInterstitial,
       &P::GameOverHomeSequence, &P::GameOver_HomeAds_Counter, "GameOverHomeSequence: "},
      {"GameOver_NextAds", "GameOver_NextAds counter: ", RunKind::kInterstitial,
       &P::GameOverNextSequence, &P::GameOver_NextAds_Counter, "GameOverNextSequence: "},
      {"GameOver_RestartAds", "GameOver_RestartAds counter: ", RunKind::kVideo,
       &P::GameOverRestartSequence, &P::GameOver_RestartAds_Counter, "GameOverRestartSequence: "},
      {"Rewarded", "Free Cash counter: ", RunKind::kVideo, &P::FreeCashSequence, &P::FreeCash_Counter,
       "FreeCashSequence: "},
  }};
  return kPlacements;
}
}  // namespace

void AdsLoader::Describe(ClassBuilder<AdsLoader>& c) {
  c.Field("Analyticals", &AdsLoader::Analyticals);
  c.Field("leaderBoard", &AdsLoader::leaderBoard);
  c.Field("NotificationStrings", &AdsLoader::NotificationStrings);
  c.Field("DebugPackage", &AdsLoader::DebugPackage);
  c.Field("SendNotifications", &AdsLoader::SendNotifications);
  c.Field("EnableVideoCrossPromotion", &AdsLoader::EnableVideoCrossPromotion);
  c.Field("EnableFullscreenCrossPromotion", &AdsLoader::EnableFullscreenCrossPromotion);
  c.Field("DefaultAdsSequenceTemplete", &AdsLoader::DefaultAdsSequenceTemplete);
  c.Field("RemoteSettingSequence", &AdsLoader::RemoteSettingSequence);
  c.Field("splitstr", &AdsLoader::splitstr);
  c.Field("intSequence", &AdsLoader::intSequence);
  for (const Placement& p : Placements()) {
    std::string seq = p.sequence_label;
    // Two characters are cut whatever they are, so a label in the table must end in a colon and a
    // blank. Changing a label also changes the name the field is registered under.
    seq.resize(seq.size() - 2);  // "MainMenuSequence: " -> "MainMenuSequence"
    c.Field(seq, p.sequence);
  }
  c.Field("MainMenu_Ads_Counter", &AdsLoader::MainMenu_Ads_Counter);
  c.Field("PauseMenuAds_Counter", &AdsLoader::PauseMenuAds_Counter);
  c.Field("Pause_RestartAds_Counter", &AdsLoader::Pause_RestartAds_Counter);
  c.Field("Pause_HomeAds_Counter", &AdsLoader::Pause_HomeAds_Counter);
  c.Field("GameOver_HomeAds_Counter", &AdsLoader::GameOver_HomeAds_Counter);
  c.Field("GameOver_NextAds_Counter", &AdsLoader::GameOver_NextAds_Counter);
  c.Field("GameOver_RestartAds_Counter", &AdsLoader::GameOver_RestartAds_Counter);
  c.Field("FreeCash_Counter", &AdsLoader::FreeCash_Counter);
  c.Field("TotalGamePlayTime", &AdsLoader::TotalGamePlayTime);
  c.Field("requests", &AdsLoader::requests);
  c.Field("last_placement", &AdsLoader::last_placement);
  c.Field("lastRunAsked", &AdsLoader::lastRunAsked);
  c.Field("banner_position", &AdsLoader::banner_position);

  c.Op("MainMenu_Ads", &AdsLoader::MainMenu_Ads);
  c.Op("PauseMenuAds", &AdsLoader::PauseMenuAds);
  c.Op("Pause_HomeAds", &AdsLoader::Pause_HomeAds);
  c.Op("Pause_RestartAds", &AdsLoader::Pause_RestartAds);
  c.Op("GameOver_HomeAds", &AdsLoader::GameOver_HomeAds);
  c.Op("GameOver_NextAds", &AdsLoader::GameOver_NextAds);
  c.Op("GameOver_RestartAds", &AdsLoader::GameOver_RestartAds);
  c.Op("FreeCash", &AdsLoader::FreeCash);
  c.Op("ParseSequences", &AdsLoader::ParseSequences);
  c.Op("RequestInterstitialAd", &AdsLoader::RequestInterstitialAd);
  c.Op("RequestVideoAd", &AdsLoader::RequestVideoAd);
  c.Op("ShowNetwork0Interstitial", &AdsLoader::ShowNetwork0Interstitial);
  c.Op("ShowNetwork0Rewarded", &AdsLoader::ShowNetwork0Rewarded);
  c.Op("ShowNetwork1Interstitial", &AdsLoader::ShowNetwork1Interstitial);
  c.Op("ShowNetwork1Rewarded", &AdsLoader::ShowNetwork1Rewarded);
  c.Op("ShowNetwork1Banner", &AdsLoader::ShowNetwork1Banner);
  c.Op("ShowNetwork2Interstitial", &AdsLoader::ShowNetwork2Interstitial);
  c.Op("ShowNetwork2Rewarded", &AdsLoader::ShowNetwork2Rewarded);
  c.Op("ShowNetwork3Interstitial", &AdsLoader::ShowNetwork3Interstitial);
  c.Op("ShowNetwork3Rewarded", &AdsLoader::ShowNetwork3Rewarded);
  c.Op("ShowBanner_Top", &AdsLoader::ShowBanner_Top);
  c.Op("ShowBanner_TopLeft", &AdsLoader::ShowBanner_TopLeft);
  c.Op("ShowBanner_TopRight", &AdsLoader::ShowBanner_TopRight);
  c.Op("ShowBanner_Bottom", &AdsLoader::ShowBanner_Bottom);
  c.Op("ShowBanner_BottomLeft", &AdsLoader::ShowBanner_BottomLeft);
  c.Op("ShowBanner_BottomRight", &AdsLoader::ShowBanner_BottomRight);
  c.Op("ShowBanner_Center", &AdsLoader::ShowBanner_Center);
  c.Op("ShowBanner", &AdsLoader::ShowBanner);
  c.Op("HideBanner", &AdsLoader::HideBanner);
  c.Op("DestroyBanners", &AdsLoader::DestroyBanners);
  c.Op("DestroyBanner", &AdsLoader::DestroyBanner);
  c.Op("FindVideoCrossPromoObject", &AdsLoader::FindVideoCrossPromoObject);
  c.Op("FindFullscreenCrosspromo", &AdsLoader::FindFullscreenCrosspromo);
  c.Op("ShowVideoCrosspromotion", &AdsLoader::ShowVideoCrosspromotion);
  c.Op("ShowFullScreenCrosspromotional", &AdsLoader::ShowFullScreenCrosspromotional);
  c.Op("Log", &AdsLoader::Log);
  c.Op("GameQuitLogEvent", &AdsLoader::GameQuitLogEvent);
  c.Op("OpenGarageEventLog", &AdsLoader::OpenGarageEventLog);
  c.Op("OpenShopEventLog", &AdsLoader::OpenShopEventLog);
  c.Op("MissionOrLevelStartedEventLog", &AdsLoader::MissionOrLevelStartedEventLog);
  c.Op("PauseEventLog", &AdsLoader::PauseEventLog);
  c.Op("BackToMenuFromPauseEventLog", &AdsLoader::BackToMenuFromPauseEventLog);
  c.Op("BackToMenuFromMissionResultEventLog", &AdsLoader::BackToMenuFromMissionResultEventLog);
  c.Op("NextFromMissionResultEventLog", &AdsLoader::NextFromMissionResultEventLog);
  c.Op("MissionResultEventLog", &AdsLoader::MissionResultEventLog);
  c.Op("ItemPurchaseEventLog", &AdsLoader::ItemPurchaseEventLog);
  c.Op("ShowLeaderboardUI", &AdsLoader::ShowLeaderboardUI);
  c.Op("ShowAchievementsUI", &AdsLoader::ShowAchievementsUI);
  c.Op("PostScoreToLeaderboard", &AdsLoader::PostScoreToLeaderboard);
  c.Op("PostAchievementIncrement", &AdsLoader::PostAchievementIncrement);
  c.Op("PostAchievementProgress", &AdsLoader::PostAchievementProgress);
}

// --- lifecycle -----------------------------------------------------------------------------------

void AdsLoader::OnCreate() {
  // One hub for the whole run: the first scene's copy survives, later copies remove themselves.
  if (instance && instance != this) {
    Destroy(&game_object());
    return;
  }
  BindInstance(instance);
  // Sequences, counters and play time live in this object, so they would start over with each
  // scene if it were not kept.
  DontDestroyOnLoad(&game_object());
}

void AdsLoader::OnStart() {
  // A copy turned away in OnCreate must not repeat the set-up, should its OnStart still run.
  if (instance != this) return;
  Device::Get().SetSleepTimeout(SleepTimeout::kNever);
  // The two lookups here give an early error when an enabled handler is missing. Their answers are
  // not needed, since the show methods look again.
  FindVideoCrossPromoObject();
  FindFullscreenCrosspromo();
  ParseSequences();
}

// clock_ carries the running sum and TotalGamePlayTime is its float copy. Comparing through the
// same cast means that rounding alone is not mistaken for a change from outside; a real change,
// such as a restored play time, replaces the sum before this frame's time is added.
void AdsLoader::OnLateUpdate() {
  // Scaled: a mission paused at time scale 0 adds nothing to the play time.
  if (TotalGamePlayTime != static_cast<float>(clock_)) clock_ = TotalGamePlayTime;  // set from outside
  clock_ += Time::Delta();
  TotalGamePlayTime = static_cast<float>(clock_);
  RefreshBannerPosition();
}

// Takes the position from the network's own state rather than from the last command, so the text
// is right even when a banner did not appear. Empty means no banner on screen. It runs at each
// late update and again after banner commands, so a reader need not wait a frame.
void AdsLoader::RefreshBannerPosition() {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return;
  const ads::AdNetwork& net = ads::AdPlatform::Network(*rt, 0);
  banner_position = net.BannerOnScreen() ? std::string(ads::BannerPositionName(net.banner().position))
                                         : std::string();
}

// --- sequences -----------------------------------------------------------------------------------

void AdsLoader::ParseSequences() {
  // DefaultAdsSequenceTemplete is the fallback, so it must follow the same layout as the remote
  // text.
  RemoteSettingSequence = RemoteSettings::GetString("AdsSequence", DefaultAdsSequenceTemplete);
  splitstr.clear();
  size_t start = 0;
  // Empty pieces are kept, because dropping them would shift all later numbers to other slots:
  // "1,,2" gives three pieces. The last piece is stored before the loop ends, so text without a
  // comma still gives one.
  while (true) {
    const size_t comma = RemoteSettingSequence.find(',', start);
    splitstr.push_back(RemoteSettingSequence.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Everything is reset before parsing, so no number from an earlier text survives. Four entries
  // per sequence also keep the slot writes below in range. A slot the text does not reach holds 0,
  // which names network 0 and does not mean "none".
  intSequence.assign(splitstr.size(), 0);
  const auto& table = Placements();
  for (const Placement& p : table) (this->*p.sequence).assign(4, 0);

  for (size_t i = 0; i < splitstr.size(); ++i) {
    int value = 0;
    if (!ParsePiece(splitstr[i], value)) {
      // What was parsed stays; every later slot keeps 0 and the summary lines are not written.
      md::Log::Warn("AdsSequence: piece {} (\"{}\") is not a whole 32-bit number; parsing stopped",
                    i, Printable(splitstr[i]));
      return;
    }
    intSequence[i] = value;
    // Eight rows of four slots take 32 numbers; further ones stay in intSequence only, though a
    // bad piece among them still stops the parsing. Index 13 gives row 3, slot 1, which is the
    // second entry of PauseHomeSequence.
    if (i < 32) (this->*table[i / 4].sequence)[i % 4] = value;
  }
  for (const Placement& p : table) {
    std::string line = p.sequence_label;
    for (int n : this->*p.sequence) line += std::to_string(n) + " ";
    md::Log::Info("{}", line);
  }
}

// The match is exact, case included. Null makes RequestAdSequence return without a log line, so a
// mistyped name shows up only as an ad that never comes.
const AdsLoader::Placement* AdsLoader::FindPlacement(const std::string& type) {
  for (const Placement& p : Placements()) {
    if (type == p.name) return &p;
  }
  return nullptr;
}

// Runs one placement from lookup to counter. The early returns (not mobile, unknown type, held
// back) come before any network is asked and leave the counter alone, so a request that was held
// back does not use up a turn in the rotation.
void AdsLoader::RequestAdSequence(const std::vector<int>& adsequence, const std::string& type) {
  if (!Device::Get().IsMobile()) return;
  const Placement* p = FindPlacement(type);
  if (!p) return;
  if (const std::string why = SoftenedAway(type); !why.empty()) {
    Log(type + " held back: " + why);
    md::Log::Info("{} held back: {}", type, why);
    return;
  }
  // counter refers to the member itself, while n keeps the value this run started with for the log
  // line and the walk. Over five requests that go through, n is 0, 1, 2, 3, 0.
  int& counter = this->*p->counter;
  const int n = counter;
  Log(p->label + std::to_string(n));
  if (p->kind == RunKind::kInterstitial) {
    RunIntertitialSequence(adsequence, n);
  } else {
    RunVideoAdSequence(adsequence, n);
  }
  last_fullscreen_at_ = Runtime::Current().time().realtime;
  // Reached only when no network failed: a failure leaves the counter where it was.
  counter = n < 3 ? n + 1 : 0;
}

// The local setting is only the default of the remote one, so a remote value can switch softening
// on or off without a new build. Any number other than 0 means on.
bool AdsLoader::SoftenAds() {
  return RemoteSettings::GetInt("SoftenAds", Config::GetBool("ads.soften", false) ? 1 : 0) != 0;
}

// Returns the reason for withholding an ad, or empty text to let it through. The first rule that
// applies supplies the reason, and the text goes straight into the log.
std::string AdsLoader::SoftenedAway(const std::string& type) const {
  if (!SoftenAds()) return {};
  if (type == "PauseMenuAds") return "no ad on pausing";
  if (type == "Pause_RestartAds" || type == "GameOver_RestartAds") return "restart goes without an ad";
  // "GameOver" is written at the end of every mission: before it exists the first is still on.
  if (!keys::kGameOver.Has()) return "the player's first mission";
  // A negative setting becomes 0, and 0 switches the spacing off, since the elapsed time is then
  // never below the interval.
  const double interval = std::max(0, Config::GetInt("ads.soften_interval", 90));
  const double now = Runtime::Current().time().realtime;
  // A negative stamp counts as no earlier run. With an interval of 90 and a stamp of 100, a
  // request at 150 is held back as 50 s ago, while one at 190 passes because 90 is not below 90.
  if (last_fullscreen_at_ >= 0.0 && now - last_fullscreen_at_ < interval) {
    return "the last full-screen ad was " + std::to_string(static_cast<int>(now - last_fullscreen_at_)) + " s ago";
  }
  return {};
}

namespace {
// Walks the row that the counter selects and stops at the first network that answers true. A
// counter outside 0 to 3, which could come from outside through its registered field, asks nobody
// and leaves the previous list in asked.
template <typename Ask>
void Run(const std::vector<int>& adsequence, int counter, const int (&order)[4][4],
         std::vector<int>& asked, Ask&& ask) {
  if (counter < 0 || counter > 3) return;
  asked.clear();
  for (int position : order[counter]) {
    // The sequence may be shorter than four if it was not filled by ParseSequences. A missing
    // position becomes -1, which both request functions refuse, so {2, 0} at counter 0 asks 2, 0,
    // -1, -1.
    const int id = position < static_cast<int>(adsequence.size()) ? adsequence[position] : -1;
    // Recorded before the request, so the list ends with the network that showed the ad or, after
    // an exception, with the one that failed.
    asked.push_back(id);
    if (ask(id)) return;
  }
  md::Log::Info("No Ad");
}
}  // namespace

void AdsLoader::RunIntertitialSequence(const std::vector<int>& adsequence, int counter) {
  Run(adsequence, counter, kInterstitialOrder, lastRunAsked,
      [this](int id) { return RequestInterstitialAd(id); });
}

// Differs from the interstitial run at counter 3: the sequence 2,0,1,3 is asked as 3,1,0,2 here
// and as 3,2,0,1 there.
void AdsLoader::RunVideoAdSequence(const std::vector<int>& adsequence, int counter) {
  Run(adsequence, counter, kVideoOrder, lastRunAsked, [this](int id) { return RequestVideoAd(id); });
}

// True ends the run, false hands the request to the next network. Number 2 goes through a static
// function and needs no component; the others throw when their adapter is absent. An unknown
// number, -1 included, counts as having no ad.
bool AdsLoader::RequestInterstitialAd(int adid) {
  switch (adid) {
    case 0: return Adapter(AdNetwork0Script::instance, "AdNetwork0Script")._ShowInterstitial();
    case 1: return Adapter(AdNetwork1Controller::instance, "AdNetwork1Controller")._ShowInterstitial();
    case 2: return AdNetwork2Helper::_ShowAd("video");
    case 3: return Adapter(FilesAdsManager::instance, "FilesAdsManager")._showInterstitialAd();
    default: return false;
  }
}

// The numbers name the same networks as in RequestInterstitialAd, so one sequence format serves
// both kinds. For network 2 the zone matters beyond the show: AdNetwork2Helper pays no reward for
// "video".
bool AdsLoader::RequestVideoAd(int adid) {
  switch (adid) {
    case 0: return Adapter(AdNetwork0Script::instance, "AdNetwork0Script")._ShowRewardBasedVideo();
    case 1:
      return Adapter(AdNetwork1Controller::instance, "AdNetwork1Controller")._ShowRewardedInterstitial();
    case 2: return AdNetwork2Helper::_ShowAd("rewardedVideo");
    case 3: return Adapter(FilesAdsManager::instance, "FilesAdsManager")._showRewardedVideoAd();
    default: return false;
  }
}

// --- placements ----------------------------------------------------------------------------------

template <typename F>
void AdsLoader::Guarded(const char* what, F&& f) {
  // An absent adapter ends here as an error line, so game code calling a placement goes on as if
  // no ad had been available. Only exceptions derived from std::exception are stopped.
  try {
    f();
  } catch (const std::exception& e) {
    md::Log::Error("{}: {}", what, e.what());
  }
}

// The count and the name are stored before the guarded part, so they also cover requests that are
// held back, fail or come from a device that is not mobile. Name has to equal a row name in the
// table, or the request is dropped silently.
#define MD_PLACEMENT(Op, Name, Sequence)          \
  void AdsLoader::Op() {                          \
    ++requests;                                   \
    last_placement = Name;                        \
    Guarded(#Op, [&] { RequestAdSequence(Sequence, Name); }); \
  }

// The sequence walked is the one given here, while the table row supplies the kind and the counter
// and tells ParseSequences what to fill. Both must therefore name the same member.
MD_PLACEMENT(MainMenu_Ads, "MainMenu_Ads", MainMenuSequence)
MD_PLACEMENT(PauseMenuAds, "PauseMenuAds", PauseMenuSequence)
MD_PLACEMENT(Pause_HomeAds, "Pause_HomeAds", PauseHomeSequence)
MD_PLACEMENT(Pause_RestartAds, "Pause_RestartAds", PauseRestartSequence)
MD_PLACEMENT(GameOver_HomeAds, "GameOver_HomeAds", GameOverHomeSequence)
MD_PLACEMENT(GameOver_NextAds, "GameOver_NextAds", GameOverNextSequence)
MD_PLACEMENT(GameOver_RestartAds, "GameOver_RestartAds", GameOverRestartSequence)
#undef MD_PLACEMENT

void AdsLoader::FreeCash() {
  // Written out instead of using the macro because of the two saved keys. They are set even on a
  // device that is not mobile, as that test comes later, in RequestAdSequence. The row is called
  // "Rewarded", not after the method.
  ++requests;
  last_placement = "Rewarded";
  Guarded("FreeCash", [&] {
    // Stored first, so they hold whatever the request does.
    keys::kIsFreeCash.Set(keys::kIsFreeCashYes);
    keys::kFreeCash.Set(1);
    RequestAdSequence(FreeCashSequence, "Rewarded");
  });
}

// --- direct shows --------------------------------------------------------------------------------

namespace {
// Callers go on with their scene change whatever happens here, so an absent adapter is logged.
template <typename T, typename F>
void Direct(T* instance, const char* name, F&& f) {
  // A direct show is not subject to softening and moves no counter, so it does not disturb the
  // rotation of the placements. Exceptions from f pass through to the caller.
  if (!Device::Get().IsMobile()) return;
  if (!instance) {
    md::Log::Warn("{} is not in the scene; no ad shown", name);
    return;
  }
  f(*instance);
}
}  // namespace

void AdsLoader::ShowNetwork0Interstitial() {
  Direct(AdNetwork0Script::instance, "AdNetwork0Script", [](AdNetwork0Script& a) {
    // A false answer also means that a load was started, so a later call may succeed.
    if (!a._ShowInterstitial()) md::Log::Info("Ad not available");
  });
}

void AdsLoader::ShowNetwork0Rewarded() {
  Direct(AdNetwork0Script::instance, "AdNetwork0Script",
         [](AdNetwork0Script& a) { a._ShowRewardBasedVideo(); });
}

void AdsLoader::ShowNetwork1Interstitial() {
  Direct(AdNetwork1Controller::instance, "AdNetwork1Controller",
         [](AdNetwork1Controller& a) { a._ShowInterstitial(); });
}

void AdsLoader::ShowNetwork1Rewarded() {
  Direct(AdNetwork1Controller::instance, "AdNetwork1Controller",
         [](AdNetwork1Controller& a) { a._ShowRewardedInterstitial(); });
}

// Catches for itself because Direct does not. This banner belongs to network 1, so neither the
// "AdsAmount" switch nor banner_position applies to it.
void AdsLoader::ShowNetwork1Banner() {
  Direct(AdNetwork1Controller::instance, "AdNetwork1Controller", [](AdNetwork1Controller& a) {
    try {
      a.ShowBanner();
    } catch (const std::exception& e) {
      md::Log::Error("ShowNetwork1Banner: {}", e.what());
    }
  });
}

void AdsLoader::ShowNetwork2Interstitial() {
  // The show is static, so there is no instance to test and only the device check of Direct is
  // repeated.
  if (Device::Get().IsMobile()) AdNetwork2Helper::_ShowAd("video");
}

void AdsLoader::ShowNetwork2Rewarded() {
  if (Device::Get().IsMobile()) AdNetwork2Helper::_ShowAd("rewardedVideo");
}

void AdsLoader::ShowNetwork3Interstitial() {
  Direct(FilesAdsManager::instance, "FilesAdsManager", [](FilesAdsManager& a) { a._showInterstitialAd(); });
}

void AdsLoader::ShowNetwork3Rewarded() {
  Direct(FilesAdsManager::instance, "FilesAdsManager", [](FilesAdsManager& a) { a._showRewardedVideoAd(); });
}

// --- banners -------------------------------------------------------------------------------------

bool AdsLoader::BannerAllowed() const {
  // Read at every call: the remote value may change between banners.
  return Device::Get().IsMobile() && RemoteSettings::GetInt("AdsAmount", 0) != 0;
}

// Shared path of the commands that show a banner: permission, adapter, command, refresh. The
// refresh comes last so that banner_position already reflects the command when the caller returns.
// With no remote "AdsAmount" the default of 0 keeps banners off, without a log line.
template <typename F>
void AdsLoader::Banner(F&& f) {
  if (!BannerAllowed()) return;
  if (!AdNetwork0Script::instance) {
    md::Log::Warn("AdNetwork0Script is not in the scene; no banner");
    return;
  }
  f(*AdNetwork0Script::instance);
  RefreshBannerPosition();
}

// These wrappers only choose the command. A new position should go through Banner too, or it would
// skip the gate and the refresh.
void AdsLoader::ShowBanner_Top() { Banner([](AdNetwork0Script& a) { a.ShowBanner_Top(); }); }
void AdsLoader::ShowBanner_TopLeft() { Banner([](AdNetwork0Script& a) { a.ShowBanner_TopLeft(); }); }
void AdsLoader::ShowBanner_TopRight() { Banner([](AdNetwork0Script& a) { a.ShowBanner_TopRight(); }); }
void AdsLoader::ShowBanner_Bottom() { Banner([](AdNetwork0Script& a) { a.ShowBanner_Bottom(); }); }
void AdsLoader::ShowBanner_BottomLeft() { Banner([](AdNetwork0Script& a) { a.ShowBanner_BottomLeft(); }); }
void AdsLoader::ShowBanner_BottomRight() {
  Banner([](AdNetwork0Script& a) { a.ShowBanner_BottomRight(); });
}
void AdsLoader::ShowBanner_Center() { Banner([](AdNetwork0Script& a) { a.ShowBanner_Center(); }); }
void AdsLoader::ShowBanner() { Banner([](AdNetwork0Script& a) { a.ShowBanner(); }); }
// Hiding is never gated on the ad switches: a banner shown before "AdsAmount" went to 0 during
// the run must still go away (over the pause menu, say).
void AdsLoader::HideBanner() {
  if (!AdNetwork0Script::instance) return;
  AdNetwork0Script::instance->HideBanner();
  RefreshBannerPosition();
}

// Not gated on the ad switches either, so a banner can be removed after they are turned off. The
// refresh runs even without an adapter, as it asks the network and not the component.
void AdsLoader::DestroyBanners() {
  if (AdNetwork0Script::instance) AdNetwork0Script::instance->DestroyBanner();
  RefreshBannerPosition();
}

// The same operation under a second registered name, so both names must keep working.
void AdsLoader::DestroyBanner() { DestroyBanners(); }

// --- cross promotion -----------------------------------------------------------------------------

namespace {
// The first live handler of that class, from the runtime's index rather than a scene walk.
Component* FindHandler(std::string_view type_name) {
  // Finding the class by its registered name means no handler header is needed here. An
  // unregistered class and one without a live component both give null.
  const ClassInfo* info = Registry::Global().Find(type_name);
  if (!info) return nullptr;
  const auto live = Runtime::Current().LiveComponents(info->type);
  return live.empty() ? nullptr : live.front();
}
}  // namespace

// Looks up afresh on each call, so a pointer kept from an earlier scene is replaced by a live
// handler or by null. False without an error line means the option is off; false with one means
// the handler is missing.
bool AdsLoader::FindVideoCrossPromoObject() {
  if (!EnableVideoCrossPromotion) return false;
  videoCrossPromotionHandler = FindHandler("VideoCrossPromotionHandler");
  if (videoCrossPromotionHandler) return true;
  md::Log::Error("The video cross-promotion object is missing: add VideoCrossPromotionHandler to "
                 "the scene from the ad kit's folder");
  return false;
}

// Follows the same rules as FindVideoCrossPromoObject, with its own switch and handler.
bool AdsLoader::FindFullscreenCrosspromo() {
  if (!EnableFullscreenCrossPromotion) return false;
  fullscreenCrossPromotion = FindHandler("FullscreenCrossPromotionHandler");
  if (fullscreenCrossPromotion) return true;
  md::Log::Error("The full-screen cross-promotion object is missing: add "
                 "FullscreenCrossPromotionHandler to the scene from the ad kit's folder");
  return false;
}

void AdsLoader::ShowVideoCrosspromotion() {
  // The lookup directly before the call guarantees a pointer that is current and not null. The
  // operation is named by text, so renaming it in the handler would not be noticed by the
  // compiler.
  if (FindVideoCrossPromoObject()) CallOperation(*videoCrossPromotionHandler, "PlayFullScreenPromoVideo");
}

void AdsLoader::ShowFullScreenCrosspromotional() {
  if (FindFullscreenCrosspromo()) CallOperation(*fullscreenCrossPromotion, "OpenPromotion");
}

// --- debug log -----------------------------------------------------------------------------------

void AdsLoader::Log(const std::string& lg) {
  // Turns off both outlets, the panel and the console line, not just the panel.
  if (!DebugPackage) return;
  Runtime* rt = Runtime::CurrentOrNull();
  const auto panels = rt ? rt->LiveComponents<TestCalling>() : std::vector<TestCalling*>{};
  TestCalling* panel = panels.empty() ? nullptr : panels.front();
  if (panel && panel->DebugText) {
    std::string& text = panel->DebugText->text;
    text += "\n" + lg;
    // A long QA session keeps the newest lines only.
    constexpr size_t kMaxPanelText = 8000;
    if (text.size() > kMaxPanelText) {
      // Searching from 8000 characters before the end makes the kept text begin with a whole line.
      // At 8100 characters the search starts at 100; a line break at 130 removes 131 characters
      // and leaves 7969. If the tail has no line break, exactly 8000 characters stay.
      const size_t cut = text.find('\n', text.size() - kMaxPanelText);
      text.erase(0, cut == std::string::npos ? text.size() - kMaxPanelText : cut + 1);
    }
  } else {
    // No panel loaded: the line still reaches the console.
    md::Log::Debug("AdsLoader: {}", lg);
  }
}

// --- analytics -----------------------------------------------------------------------------------

std::string AdsLoader::ConvertToTime(float Seconds) const { return UAnalytical::FormatTime(Seconds); }

// The one way out for analytics events. Without a receiver the event is logged and lost, not
// queued, so Analyticals must be set before events that matter.
void AdsLoader::Forward(const std::string& event) {
  if (!Analyticals) {
    md::Log::Warn("AdsLoader: no UAnalytical set; event \"{}\" dropped", event);
    return;
  }
  Analyticals->LogEvent(event);
}

void AdsLoader::GameQuitLogEvent() {
  Forward("GameQuit_GameplayTime: " + ConvertToTime(TotalGamePlayTime));
}
void AdsLoader::OpenGarageEventLog() {
  Forward("GarageOpened_GamePlayTime:" + ConvertToTime(TotalGamePlayTime));
}
void AdsLoader::OpenShopEventLog() { Forward("ShopOpened_GameTime:" + ConvertToTime(TotalGamePlayTime)); }
// The wording comes from static UAnalytical functions, so the text can be built, and shown in the
// warning, even when Analyticals is null.
void AdsLoader::MissionOrLevelStartedEventLog(int MissionNumber) {
  Forward(UAnalytical::MissionStartedText(MissionNumber, ConvertToTime(TotalGamePlayTime)));
}
void AdsLoader::MissionResultEventLog(int LevelScore, bool IsMissionSuccessful) {
  Forward(UAnalytical::MissionResultText(LevelScore, IsMissionSuccessful));
}
void AdsLoader::ItemPurchaseEventLog(const std::string& ItemName, int ItemPrice) {
  Forward(UAnalytical::ItemPurchaseText(ItemName, ItemPrice));
}
void AdsLoader::PauseEventLog() { Forward("GamePaused_AtGameTime:" + ConvertToTime(TotalGamePlayTime)); }
void AdsLoader::BackToMenuFromPauseEventLog() {
  Forward("BackToMenuFromPause_GameTime:" + ConvertToTime(TotalGamePlayTime));
}
void AdsLoader::BackToMenuFromMissionResultEventLog() {
  Forward("BackToMenuFromMission_GameTime:" + ConvertToTime(TotalGamePlayTime));
}
void AdsLoader::NextFromMissionResultEventLog() {
  Forward("NextMissionFromGameOver_GameTime" + ConvertToTime(TotalGamePlayTime));
}

// --- leaderboards --------------------------------------------------------------------------------

namespace {
// Hands its argument back so that callers can test and use it in one condition. With no board set,
// the request ends in a warning and nothing is kept for later.
LeaderBoard* Board(LeaderBoard* board) {
  if (!board) md::Log::Warn("AdsLoader: no LeaderBoard set");
  return board;
}
}  // namespace

void AdsLoader::ShowLeaderboardUI() {
  if (auto* b = Board(leaderBoard)) b->OnShowLeaderBoardUI();
}
void AdsLoader::PostScoreToLeaderboard(const std::string& LeaderboardID, int Score) {
  if (auto* b = Board(leaderBoard)) b->OnAddScoreToLeaderBorad(LeaderboardID, Score);
}
void AdsLoader::ShowAchievementsUI() {
  if (auto* b = Board(leaderBoard)) b->OnShowAchievementsUI();
}
void AdsLoader::PostAchievementIncrement(const std::string& AchievementID, int IncrementValue) {
  if (auto* b = Board(leaderBoard)) b->AchivementIncrement(AchievementID, IncrementValue);
}
void AdsLoader::PostAchievementProgress(const std::string& AchievementID, float ProgressValue) {
  if (auto* b = Board(leaderBoard)) b->AchivementProgress(AchievementID, ProgressValue);
}

MD_COMPONENT(AdsLoader);

}  // namespace md
