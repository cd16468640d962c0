#pragma once
// Leaderboards and achievements through the game-services client. Signs the player in on its
// first frame; the screens, scores and achievements need a signed-in player (a screen asked for
// while signed out starts a sign-in instead; scores and achievements are then dropped).

#include "platform/registry.h"

#include <string>

namespace md {

class LeaderBoard : public Component {
 public:
  static void Describe(ClassBuilder<LeaderBoard>& c);

  void OnStart() override;

  void LogIn();
  bool IsLogin() const;
  void OnShowLeaderBoardUI();
  void OnShowAchievementsUI();
  void OnAddScoreToLeaderBorad(const std::string& lid, int score);
  void AchivementProgress(const std::string& achiveMentID, float progress);
  void AchivementIncrement(const std::string& achiveMentID, int incrementVal);
  void OnLogOut();
};

}  // namespace md
