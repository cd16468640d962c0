/*
 * Passes screens, scores and achievement updates to the game-services client once the player is
 * signed in. OnStart configures the client, activates it and starts the first sign-in, whose
 * answer arrives in a callback. The later calls check IsLogin first: a request for a screen turns
 * into a sign-in attempt, after which the screen has to be asked for again, while scores and
 * achievement updates return without effect.
 */
#include "services/LeaderBoard.h"

#include "core/keys.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/services/game_services.h"

namespace md {

namespace {
// The client of this run; absent in runs without one (then the player is never signed in).
GameServicesClient* Client() {
  GameServicesClient* c = GameServices::Client();
  if (!c) Log::Warn("LeaderBoard: no game-services client in this run");
  return c;
}
}  // namespace

void LeaderBoard::Describe(ClassBuilder<LeaderBoard>& c) {
  c.Op("LogIn", &LeaderBoard::LogIn);
  c.Op("OnShowLeaderBoardUI", &LeaderBoard::OnShowLeaderBoardUI);
  c.Op("OnShowAchievementsUI", &LeaderBoard::OnShowAchievementsUI);
  c.Op("OnLogOut", &LeaderBoard::OnLogOut);
  c.Op("OnAddScoreToLeaderBorad", &LeaderBoard::OnAddScoreToLeaderBorad);
  c.Op("AchivementProgress", &LeaderBoard::AchivementProgress);
  c.Op("AchivementIncrement", &LeaderBoard::AchivementIncrement);
}

void LeaderBoard::OnStart() {
  if (game_object().IsDestroyed()) return;  // a second services object, removing itself
  GameServicesClient* c = Client();
  if (!c) return;
  GameServicesConfig config;  // all defaults
  config.debug_logging = true;
  // Configuration comes first; Activate and the sign-in then work on a configured client.
  c->Initialize(config);
  c->Activate();
  LogIn();
}

void LeaderBoard::LogIn() {
  GameServicesClient* c = Client();
  if (!c) return;
  c->Activate();
  // The answer only writes a line and flushes: it holds nothing of this component.
  c->Authenticate([](bool success) {
    if (success) {
      Log::Info("Login Sucess ");
      // The client is looked up again rather than captured, since it may be gone by the time the
      // answer arrives.
      if (GameServicesClient* now = GameServices::Client()) now->Activate();
    } else {
      Log::Info("Login failed ");
    }
    Prefs::Flush();
  });
}

bool LeaderBoard::IsLogin() const {
  const GameServicesClient* c = GameServices::Client();
  // Asks GameServices directly instead of through Client(), so a missing client counts as signed
  // out without a warning.
  return c && c->IsAuthenticated();
}

void LeaderBoard::OnShowLeaderBoardUI() {
  if (!IsLogin()) return LogIn();
  // IsLogin returned true, so a client exists and the pointer needs no check of its own; the
  // methods below rely on the same order.
  GameServicesClient* c = GameServices::Client();
  c->Activate();
  c->ShowLeaderboardsUI();
}

void LeaderBoard::OnShowAchievementsUI() {
  if (!IsLogin()) return LogIn();
  GameServicesClient* c = GameServices::Client();
  c->Activate();
  c->ShowAchievementsUI();
}

void LeaderBoard::OnAddScoreToLeaderBorad(const std::string& lid, int score) {
  if (!IsLogin()) return;
  GameServicesClient* c = GameServices::Client();
  c->Activate();
  // The score is captured by value because the callback can run after this method has returned.
  c->ReportScore(lid, score, [score](bool success) {
    Log::Info("{}{}", success ? "Update Score Success " : "Update Score Fail ", score);
  });
}

void LeaderBoard::AchivementProgress(const std::string& achiveMentID, float progress) {
  if (!IsLogin()) return;
  GameServicesClient* c = GameServices::Client();
  c->Activate();
  c->ReportProgress(achiveMentID, progress, nullptr);
}

void LeaderBoard::AchivementIncrement(const std::string& achiveMentID, int incrementVal) {
  if (!IsLogin()) return;
  GameServicesClient* c = GameServices::Client();
  c->Activate();
  c->IncrementAchievement(achiveMentID, incrementVal, nullptr);
}

void LeaderBoard::OnLogOut() {
  // Without a client there is nothing to sign out of, yet the saved login flag is still cleared
  // and flushed.
  if (GameServicesClient* c = GameServices::Client()) c->SignOut();
  keys::kWasUserLogin.Set(0);
  Prefs::Flush();
}

MD_COMPONENT(LeaderBoard);

}  // namespace md
