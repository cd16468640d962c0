#pragma once
// The vehicle-selection screen, the hub of the game: one vehicle on show at a time, browsed with
// the left and right buttons; an owned one is chosen with Play, a locked one is bought with coins
// or, for the two video vehicles, unlocked by a rewarded video. The reward dispatcher reaches the
// live screen through `instance` when an unlock video completes.
//
// Vehicle i (0-based) is vehicle number i + 1; its ownership is the key "Vehicle" + (i + 1).
// The vehicle list, detail panels and prices are layout data; the code reads them.

#include "platform/registry.h"

#include <optional>
#include <vector>

namespace md {

namespace ui {
class Button;
class Text;
}  // namespace ui

class RobotSelection : public Component {
 public:
  static inline RobotSelection* instance = nullptr;
  static void Describe(ClassBuilder<RobotSelection>& c);

  // The vehicles (0-based indices) that only a rewarded video unlocks: numbers 4 and 8.
  static bool IsVideoOnly(int index) { return index == 3 || index == 7; }

  GameObject* selectButton = nullptr;
  GameObject* Player_buyWithPriceButton = nullptr;
  GameObject* Player_buyWithVideoButton = nullptr;
  GameObject* loadingFadeIn = nullptr;
  GameObject* unloockDialogue_Player = nullptr;
  GameObject* insuficentXPDialogue = nullptr;
  ui::Button* rightButton_P = nullptr;
  ui::Button* leftButton_P = nullptr;
  std::vector<GameObject*> playerList;     // the vehicle models, in vehicle order
  std::vector<GameObject*> playerDetails;  // a detail panel per vehicle, same order
  std::vector<int> playerPrice;            // coin price per vehicle, same order
  ui::Text* playerPriceText = nullptr;
  bool isLocked_Player = false;
  int activeObjectIdx = 0;
  ui::Text* totalEarningText = nullptr;
  ui::Text* totalEarningText1 = nullptr;
  ui::Text* unlockdialoguePriceText = nullptr;
  GameObject* ownedText = nullptr;
  GameObject* lockImage = nullptr;
  GameObject* rateUsBG = nullptr;

  // Video unlocks this screen has granted (the debug panel and tests read it).
  int unlocks = 0;

  void OnStart() override;
  void OnUpdate() override;

  void LeftFun();
  void RightFun();
  void SetLeftRightButtons(int number, int min, int max);
  void ChecklockingofRobots();
  void WatchAdDialogue();
  void Buy_Player();
  void UnlockNo();
  void BuyWatchVideo();
  // A completed unlock video: the vehicle on show at this moment becomes owned, free of coins.
  void OnVideoUnlockFunction();
  void WatchVideo();
  void FreeCash();
  void Play();
  void LoadNextLevel();
  void BackFun();
  void RateUs();
  void MoreGames();
  // The rate panel's rate button: this app's store page.
  void RateNow();

  int VehicleCount() const { return static_cast<int>(playerList.size()); }

 private:
  // Shows vehicle `index` and its details, hiding every other one.
  void ShowVehicle(int index);
  // The coin price of vehicle `index`, or nullopt when the layout gives it none that can be paid.
  std::optional<int> PriceOf(int index) const;
  void ShowBalance() const;
};

}  // namespace md
