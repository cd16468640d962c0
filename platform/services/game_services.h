#pragma once
// The game-services client: sign-in, leaderboard scores, achievement progress and increments,
// sign-out, and the client's own leaderboard and achievement screens. Everything is kept on the
// device, in one JSON file in the data folder, written whole (to a temporary file, then renamed)
// after every change, so a crash never leaves half a file.
//
// Answers (sign-in, score, achievement) arrive later, on the main loop, in Poll. Sign-in succeeds
// unless configuration says "game_services.sign_in": "fail" (QA of the signed-out paths).
// Leaderboards and achievements are defined by data (content/config/game_services.json): id,
// title and, for incremental achievements, the steps they take. Ids not defined there are kept
// as well and shown under their id.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace md {

class Runtime;

class Runtime;

struct GameServicesConfig {
  bool debug_logging = false;
};

struct LeaderboardEntry {
  std::string id;
  std::string title;
  std::optional<int64_t> best;  // highest score posted
  int posts = 0;
};

struct AchievementEntry {
  std::string id;
  std::string title;
  int steps_required = 1;  // > 1: incremental
  int steps = 0;
  double progress = 0.0;   // percent, 0..100
  bool unlocked = false;
};

class GameServicesClient {
 public:
  using Answer = std::function<void(bool success)>;
  static constexpr std::string_view kFileName = "game_services.json";

  // `store`: the data-folder file; `definitions`: the content file of ids and titles (may be
  // missing). `sign_in_succeeds`: the answer every sign-in gets.
  GameServicesClient(std::filesystem::path store, std::filesystem::path definitions,
                     bool sign_in_succeeds = true);

  void Initialize(const GameServicesConfig& config);
  bool initialized() const { return initialized_; }
  // Makes this client the active social platform.
  void Activate() { ++activations_; }
  int activations() const { return activations_; }

  void Authenticate(Answer done);
  bool IsAuthenticated() const { return authenticated_; }
  int sign_in_attempts() const { return sign_in_attempts_; }
  void SetSignInSucceeds(bool succeeds) { sign_in_succeeds_ = succeeds; }
  void SignOut();

  // Each fails (answer false, nothing stored) while signed out.
  void ReportScore(std::string_view leaderboard, int64_t score, Answer done);
  void ReportProgress(std::string_view achievement, double progress, Answer done);
  void IncrementAchievement(std::string_view achievement, int steps, Answer done);
  int requests() const { return requests_; }

  // The client's own screens, drawn over the game until closed.
  void ShowLeaderboardsUI();
  void ShowAchievementsUI();
  static constexpr std::string_view kScreenName = "GameServicesScreen";

  const std::vector<LeaderboardEntry>& leaderboards() const { return leaderboards_; }
  const std::vector<AchievementEntry>& achievements() const { return achievements_; }
  const LeaderboardEntry* FindLeaderboard(std::string_view id) const;
  const AchievementEntry* FindAchievement(std::string_view id) const;

  // Delivers the answers that are due.
  void Poll();

 private:
  LeaderboardEntry& Board(std::string_view id);
  AchievementEntry& Achievement(std::string_view id);
  void LoadDefinitions(const std::filesystem::path& file);
  void LoadStore();
  bool Save();
  bool save_failing_ = false;
  void Answer_(Answer done, bool ok);
  void ShowScreen(bool leaderboards);

  std::filesystem::path store_;
  bool sign_in_succeeds_;
  bool initialized_ = false;
  bool debug_ = false;
  bool authenticated_ = false;
  int activations_ = 0;
  int sign_in_attempts_ = 0;
  int requests_ = 0;
  std::vector<LeaderboardEntry> leaderboards_;
  std::vector<AchievementEntry> achievements_;
  std::vector<std::pair<Answer, bool>> answers_;
};

class GameServices {
 public:
  // The client of the game `runtime` runs.
  static void Bind(Runtime& runtime, GameServicesClient* client);
  // The current runtime's; null when the game runs without a client.
  static GameServicesClient* Client();
};

}  // namespace md
