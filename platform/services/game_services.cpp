/*
 * Keeps leaderboard and achievement state in memory, mirrors it to one JSON file and draws it on a
 * built-in screen. Construction loads the definitions first and the store second, so saved numbers
 * land on entries that already have titles and step counts. Each accepted report changes an entry,
 * writes the file and queues the outcome of that write as the answer. Answers wait in one list
 * until Poll runs them, and a sign-in takes effect there too, so reports are refused until a Poll
 * has followed Authenticate.
 */
#include "platform/services/game_services.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/atomic_file.h"
#include "platform/ui/ui.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace md {
namespace {

using Json = nlohmann::json;

constexpr Color kPanel{0.12f, 0.15f, 0.21f, 1.0f};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kSecondary{0.20f, 0.35f, 0.70f, 1.0f};
constexpr Color kReward{1.00f, 0.78f, 0.20f, 1.0f};
constexpr Color kMuted{0.70f, 0.75f, 0.82f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr int kScreenSortOrder = 29500;
constexpr size_t kMaxRows = 8;

// Has no behaviour of its own; it only tags the root object of the screen.
class ScreenView final : public Component {};

// Ownership goes to the runtime through Adopt, so the pointer returned is a borrowed one.
GameObject* AddUi(Runtime& rt, GameObject* parent, std::string name, Vec2 anchor, Vec2 size,
                  Vec2 offset, Vec2 pivot = {0.5f, 0.5f}) {
  auto o = std::make_unique<GameObject>(std::move(name));
  o->AddComponent<ui::RectTransform>()->Place(anchor, size, offset, pivot);
  return rt.Adopt(std::move(o), parent);
}

ui::Text* AddText(Runtime& rt, GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset,
                  int font_size, Color color, std::string text, ui::TextAnchor align) {
  auto* t = AddUi(rt, parent, std::move(name), anchor, size, offset)->AddComponent<ui::Text>();
  t->fontSize = font_size;
  t->color = color;
  t->alignment = align;
  t->text = std::move(text);
  return t;
}

std::string Thousands(int64_t v) {
  // Built by appending: GCC 12 at -O3 sees a false overlap in std::string::insert (-Wrestrict).
  const std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in before digit i when the digits left are a multiple of three: for 1234567 at
    // i = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The i > 0 test keeps 123456 from
    // starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

GameServicesClient::GameServicesClient(std::filesystem::path store, std::filesystem::path definitions,
                                       bool sign_in_succeeds)
    : store_(std::move(store)), sign_in_succeeds_(sign_in_succeeds) {
  LoadDefinitions(definitions);
  LoadStore();
}

void GameServicesClient::LoadDefinitions(const std::filesystem::path& file) {
  std::string text;
  // The client works without definitions: entries are then made on first use, with the id as
  // title.
  if (file.empty() || !ReadWholeFile(file, text)) return;
  // With exceptions turned off, text that is not JSON gives a discarded value, which the next test
  // catches.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("game_services")) {
    Log::Warn("game services: {} holds no definitions", file.string());
    return;
  }
  const Json& gs = j["game_services"];
  if (gs.contains("leaderboards") && gs["leaderboards"].is_object()) {
    // Json keeps object keys sorted, so entries are created, and later listed on the screen, in id
    // order rather than in the order of the file.
    for (const auto& [id, def] : gs["leaderboards"].items()) {
      Board(id).title = def.is_object() ? def.value("title", id) : id;
    }
  }
  if (gs.contains("achievements") && gs["achievements"].is_object()) {
    for (const auto& [id, def] : gs["achievements"].items()) {
      AchievementEntry& a = Achievement(id);
      if (!def.is_object()) continue;
      a.title = def.value("title", id);
      // At least one step, because IncrementAchievement divides by this number.
      a.steps_required = std::max(1, def.value("steps", 1));
    }
  }
}

void GameServicesClient::LoadStore() {
  std::string text;
  if (!ReadWholeFile(store_, text)) return;
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    // Keep the damaged file for a look later; start from nothing rather than guess.
    std::error_code ec;
    // Without the move, the next Save would write over the damaged file.
    std::filesystem::rename(store_, store_.string() + ".damaged", ec);
    Log::Error("game services: {} is damaged; kept aside as .damaged", store_.string());
    return;
  }
  if (j.contains("leaderboards") && j["leaderboards"].is_object()) {
    for (const auto& [id, v] : j["leaderboards"].items()) {
      LeaderboardEntry& b = Board(id);
      if (v.contains("best") && v["best"].is_number_integer()) b.best = v["best"].get<int64_t>();
      b.posts = v.value("posts", 0);
    }
  }
  if (j.contains("achievements") && j["achievements"].is_object()) {
    for (const auto& [id, v] : j["achievements"].items()) {
      AchievementEntry& a = Achievement(id);
      a.steps = v.value("steps", 0);
      a.progress = v.value("progress", 0.0);
      a.unlocked = v.value("unlocked", false);
    }
  }
}

bool GameServicesClient::Save() {
  nlohmann::ordered_json j;
  j["leaderboards"] = nlohmann::ordered_json::object();
  j["achievements"] = nlohmann::ordered_json::object();
  for (const auto& b : leaderboards_) {
    // Untouched entries are left out; those from the definitions are made again at the next start.
    if (!b.best && b.posts == 0) continue;
    nlohmann::ordered_json v{{"posts", b.posts}};
    if (b.best) v["best"] = *b.best;
    j["leaderboards"][b.id] = v;
  }
  for (const auto& a : achievements_) {
    if (a.steps == 0 && a.progress == 0.0 && !a.unlocked) continue;
    j["achievements"][a.id] = {{"steps", a.steps}, {"progress", a.progress}, {"unlocked", a.unlocked}};
  }
  std::string error;
  // The replace handler writes invalid UTF-8 as a replacement character, where the default one
  // would throw.
  if (!WriteFileAtomically(store_, j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", &error)) {
    // Once until a save works again: a read-only folder must not flood the log.
    if (!save_failing_) Log::Error("game services: {}; scores are kept for this run", error);
    save_failing_ = true;
    return false;
  }
  save_failing_ = false;
  return true;
}

// Finds the entry or appends one titled by its id. The reference points into the vector and is
// good only until another entry is added, so finish with it before asking for a different id.
LeaderboardEntry& GameServicesClient::Board(std::string_view id) {
  for (auto& b : leaderboards_) {
    if (b.id == id) return b;
  }
  leaderboards_.push_back({std::string(id), std::string(id), std::nullopt, 0});
  return leaderboards_.back();
}

AchievementEntry& GameServicesClient::Achievement(std::string_view id) {
  for (auto& a : achievements_) {
    if (a.id == id) return a;
  }
  AchievementEntry a;
  a.id = std::string(id);
  a.title = a.id;
  achievements_.push_back(std::move(a));
  return achievements_.back();
}

// A plain lookup: unlike Board it adds no entry for an unknown id. The pointer, too, is good only
// until the list grows.
const LeaderboardEntry* GameServicesClient::FindLeaderboard(std::string_view id) const {
  for (const auto& b : leaderboards_) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

const AchievementEntry* GameServicesClient::FindAchievement(std::string_view id) const {
  for (const auto& a : achievements_) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

void GameServicesClient::Initialize(const GameServicesConfig& config) {
  initialized_ = true;
  debug_ = config.debug_logging;
  if (debug_) Log::Debug("game services: initialised ({} leaderboards, {} achievements)",
                         leaderboards_.size(), achievements_.size());
}

// Empty callbacks are not queued, so Poll can call what it finds without a check. Authenticate
// queues its own wrapper instead of coming through here, since a sign-in has to change the state
// even when the caller passed no callback.
void GameServicesClient::Answer_(Answer done, bool ok) {
  if (done) answers_.emplace_back(std::move(done), ok);
}

void GameServicesClient::Authenticate(Answer done) {
  ++sign_in_attempts_;
  // Decided now, so an Initialize or SetSignInSucceeds call made before the next Poll comes too
  // late for this attempt.
  const bool ok = initialized_ && sign_in_succeeds_;
  // The state changes when the answer arrives, as with a real service.
  answers_.emplace_back([this, ok, done = std::move(done)](bool) {
    // Set before done runs, so the callback can post a score straight away.
    authenticated_ = ok;
    if (done) done(ok);
  }, ok);
}

// Takes effect at once, unlike sign-in: a report made right after it is refused without waiting
// for a Poll.
void GameServicesClient::SignOut() { authenticated_ = false; }

void GameServicesClient::ReportScore(std::string_view leaderboard, int64_t score, Answer done) {
  ++requests_;
  if (!authenticated_ || leaderboard.empty()) return Answer_(std::move(done), false);
  LeaderboardEntry& b = Board(leaderboard);
  ++b.posts;
  // An empty best takes whatever comes first, so -5 becomes the best on a new board and a later -9
  // leaves it there.
  if (!b.best || score > *b.best) b.best = score;
  // The answer is the result of the save. When the write fails, done gets false but the score
  // still stands in memory and goes out with the next save that works.
  Answer_(std::move(done), Save());
}

void GameServicesClient::ReportProgress(std::string_view achievement, double progress, Answer done) {
  ++requests_;
  // clamp would hand NaN back unchanged, so it is refused here together with the infinities.
  if (!authenticated_ || achievement.empty() || !std::isfinite(progress)) {
    return Answer_(std::move(done), false);
  }
  AchievementEntry& a = Achievement(achievement);
  // After 60, a report of 40 keeps 60, and one of 250 counts as 100.
  a.progress = std::max(a.progress, std::clamp(progress, 0.0, 100.0));  // progress never goes back
  if (a.progress >= 100.0) a.unlocked = true;
  Answer_(std::move(done), Save());
}

void GameServicesClient::IncrementAchievement(std::string_view achievement, int steps, Answer done) {
  ++requests_;
  if (!authenticated_ || achievement.empty() || steps <= 0) return Answer_(std::move(done), false);
  AchievementEntry& a = Achievement(achievement);
  // Summed in 64 bits so that a large step count cannot overflow, then capped: with 10 required, 8
  // + 5 is stored as 10 and unlocks.
  a.steps = static_cast<int>(std::min<int64_t>(int64_t{a.steps} + steps, a.steps_required));
  // Steps and percentage share one progress value and the higher wins: 7 of 10 steps give 70, but
  // an earlier report of 80 stays.
  a.progress = std::max(a.progress, 100.0 * a.steps / a.steps_required);
  if (a.steps >= a.steps_required) a.unlocked = true;
  Answer_(std::move(done), Save());
}

void GameServicesClient::Poll() {
  // The list is taken out before any callback runs. A callback may make new requests; their
  // answers go into the emptied member and wait for the next Poll, and the loop does not run over
  // a growing vector.
  auto due = std::move(answers_);
  answers_.clear();
  for (auto& [done, ok] : due) done(ok);
}

void GameServicesClient::ShowLeaderboardsUI() { ShowScreen(true); }
void GameServicesClient::ShowAchievementsUI() { ShowScreen(false); }

// Builds the screen from the entries as they are now; later changes show only when it is opened
// again. Without a current runtime nothing happens.
void GameServicesClient::ShowScreen(bool boards) {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return;
  // Both kinds of screen share one name, so opening either removes the one already up.
  if (GameObject* old = rt->Find(kScreenName); old && !old->IsDestroyed()) md::Destroy(old);

  auto owned = std::make_unique<GameObject>(std::string(kScreenName));
  owned->AddComponent<ui::Canvas>()->sortOrder = kScreenSortOrder;
  owned->AddComponent<ScreenView>();
  GameObject* root = rt->Adopt(std::move(owned));
  rt->DontDestroyOnLoad(root);

  auto dim = std::make_unique<GameObject>("Dim");
  dim->AddComponent<ui::RectTransform>()->Stretch();
  dim->AddComponent<ui::Image>()->color = kDim;  // keeps taps off the screen below
  rt->Adopt(std::move(dim), root);

  GameObject* panel = AddUi(*rt, root, "Panel", {0.5f, 0.5f}, {960.0f, 600.0f}, {0.0f, 0.0f});
  panel->AddComponent<ui::Image>()->color = kPanel;
  AddText(*rt, panel, "Title", {0.5f, 1.0f}, {880.0f, 80.0f}, {0.0f, -64.0f}, 44, kWhite,
          boards ? "LEADERBOARDS" : "ACHIEVEMENTS", ui::TextAnchor::MiddleCenter);

  std::vector<std::pair<std::string, std::string>> rows;
  if (boards) {
    for (const auto& b : leaderboards_) {
      rows.emplace_back(b.title, b.best ? Thousands(*b.best) : "No score yet");
    }
  } else {
    for (const auto& a : achievements_) {
      // Unlocked wins, then the step count if several steps are needed, then the percentage. So 3
      // of 10 steps reads "3 / 10", while a single-step entry reads "45%" at 45 and "Locked" at 0.
      std::string state = a.unlocked ? "Unlocked"
                          : a.steps_required > 1
                              ? fmt::format("{} / {}", a.steps, a.steps_required)
                              : (a.progress > 0 ? fmt::format("{:.0f}%", a.progress) : "Locked");
      rows.emplace_back(a.title, state);
    }
  }
  if (rows.empty()) rows.emplace_back(boards ? "No leaderboards yet" : "No achievements yet", "");
  // Rows hang from the panel's top edge 52 units apart: the first at -150, the third at -254.
  // Entries past kMaxRows are not drawn.
  for (size_t i = 0; i < rows.size() && i < kMaxRows; ++i) {
    const float y = -150.0f - 52.0f * static_cast<float>(i);
    AddText(*rt, panel, fmt::format("Row{}", i), {0.5f, 1.0f}, {560.0f, 48.0f}, {-160.0f, y}, 28, kWhite,
            rows[i].first, ui::TextAnchor::MiddleLeft);
    // The colour is picked by comparing the text, so the word here has to match the one set for
    // unlocked achievements above.
    AddText(*rt, panel, fmt::format("Value{}", i), {0.5f, 1.0f}, {280.0f, 48.0f}, {280.0f, y}, 28,
            rows[i].second == "Unlocked" ? kReward : kMuted, rows[i].second, ui::TextAnchor::MiddleRight);
  }

  GameObject* close = AddUi(*rt, panel, "Close", {0.5f, 0.0f}, {240.0f, 96.0f}, {0.0f, 72.0f});
  close->AddComponent<ui::Image>()->color = kSecondary;
  // A second tap while the root is already marked destroyed does nothing.
  close->AddComponent<ui::Button>()->AddListener([root] {
    if (!root->IsDestroyed()) md::Destroy(root);
  });
  AddText(*rt, close, "Label", {0.5f, 0.5f}, {240.0f, 96.0f}, {0.0f, 0.0f}, 36, kWhite, "CLOSE",
          ui::TextAnchor::MiddleCenter);
}

void GameServices::Bind(Runtime& runtime, GameServicesClient* client) { runtime.BindService(client); }

GameServicesClient* GameServices::Client() { return Runtime::CurrentService<GameServicesClient>(); }

}  // namespace md
