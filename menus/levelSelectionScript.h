#pragma once
// The level-selection screen: the twenty missions as a row of level buttons, open up to the
// unlocked-level counter "UnLockLevel", with the newest one pre-selected and pulsing. Picking a
// level stores it in "CurrentLevel" and shows its coin figure and, for a level already passed,
// the record panel; Play starts it through the loading screen, Back returns to the hub.
//
// Every per-level list is indexed by level - 1. The lists, texts and coin figures are layout
// data; the code reads them.

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

namespace ui {
class Scrollbar;
class Text;
}  // namespace ui

class levelSelectionScript : public Component {
 public:
  static void Describe(ClassBuilder<levelSelectionScript>& c);

  // How far one page button moves the row.
  static constexpr float kPageWidth = 1600.0f;
  // How quickly a row let go between two cards settles on the nearer one (share per second).
  static constexpr float kSettleRate = 10.0f;

  std::vector<GameObject*> levels;  // level buttons; each carries a Button and a BubbleFast
  std::vector<GameObject*> levelText;
  std::vector<GameObject*> locks;
  std::vector<GameObject*> hover_Levels;
  GameObject* Loading = nullptr;
  ui::Text* StoreText = nullptr;
  ui::Text* cashText = nullptr;
  GameObject* scrolGroup = nullptr;
  std::vector<ui::Text*> completedText;
  GameObject* yourTimeObject = nullptr;
  ui::Text* yourTimeText = nullptr;
  ui::Text* totalCoins = nullptr;
  std::vector<int> totalCoinsIndex;
  ui::Text* earnedCoins = nullptr;
  ui::Text* earnedXp = nullptr;
  GameObject* privacyPanel = nullptr;
  ui::Scrollbar* scroller = nullptr;
  GameObject* rateUsBG = nullptr;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void LevelButtonClicked(int level);
  // A tap on a locked level's card (its lock takes the tap): says which level opens it.
  void LockedLevelClicked(int level);
  void LeftFun();
  void RightFun();
  void playButtonClicked();
  void BackButtonClicked();
  void WatchVideo();
  void RateUs();
  void MoreGames();
  void PrivacyActiveBtn();
  void PrivacySave();
  void PrivacyLink();
  void LoadingFalseback();
  // The rate panel's rate button: this app's store page.
  void RateNow();

  int LevelCount() const { return static_cast<int>(levels.size()); }
  // "UnLockLevel" as this screen uses it: 1 when missing, kept inside 1 .. LevelCount().
  int UnlockedLevels() const;

 private:
  void MoveRow(float dx);
  // Eases the row to the nearest whole card so no card stands cut at the view's edges; with
  // `newest_in_view` the newest open level stays among the cards shown. `rate`: share of the
  // way covered per second (0: all of it at once).
  void SettleRow(bool newest_in_view, float rate);
  void Leave(const std::string& scene);
  void ShowOnly(const std::vector<GameObject*>& list, int index) const;
};

}  // namespace md
