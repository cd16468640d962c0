/*
 * Lets the player browse vehicles, unlock a locked one and start the game with an owned one.
 * `activeObjectIdx` is the shared cursor: browsing moves it and redraws the screen from it, and
 * the purchase, video and play calls act on the vehicle it points at. Ownership lives in saved
 * keys, while `isLocked_Player` caches the answer for the shown vehicle. OnUpdate and Play trust
 * that cache, so a change of index or ownership must refresh it.
 */
#include "menus/RobotSelection.h"

#include "core/LoadingManager.h"
#include "core/keys.h"
#include "menus/store_links.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toast.h"
#include "services/AdsLoader.h"

#include <string>

namespace md {
namespace {

constexpr const char* kNextScene = "Level Selection";

void SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

void SetText(ui::Text* t, const std::string& text) {
  if (t) t->text = text;
}

// The list counts from 0 and the saved ownership records from 1: index 0 reads record 1, index 4
// reads record 5.
bool Owned(int index) { return keys::kVehicleOwned.Get(index + 1) != 0; }

}  // namespace

void RobotSelection::Describe(ClassBuilder<RobotSelection>& c) {
  c.Field("selectButton", &RobotSelection::selectButton);
  c.Field("Player_buyWithPriceButton", &RobotSelection::Player_buyWithPriceButton);
  c.Field("Player_buyWithVideoButton", &RobotSelection::Player_buyWithVideoButton);
  c.Field("loadingFadeIn", &RobotSelection::loadingFadeIn);
  c.Field("unloockDialogue_Player", &RobotSelection::unloockDialogue_Player);
  c.Field("insuficentXPDialogue", &RobotSelection::insuficentXPDialogue);
  c.Field("rightButton_P", &RobotSelection::rightButton_P);
  c.Field("leftButton_P", &RobotSelection::leftButton_P);
  c.Field("playerList", &RobotSelection::playerList);
  c.Field("playerDetails", &RobotSelection::playerDetails);
  c.Field("playerPrice", &RobotSelection::playerPrice);
  c.Field("playerPriceText", &RobotSelection::playerPriceText);
  c.Field("isLocked_Player", &RobotSelection::isLocked_Player);
  c.Field("activeObjectIdx", &RobotSelection::activeObjectIdx);
  c.Field("totalEarningText", &RobotSelection::totalEarningText);
  c.Field("totalEarningText1", &RobotSelection::totalEarningText1);
  c.Field("unlockdialoguePriceText", &RobotSelection::unlockdialoguePriceText);
  c.Field("ownedText", &RobotSelection::ownedText);
  c.Field("lockImage", &RobotSelection::lockImage);
  c.Field("rateUsBG", &RobotSelection::rateUsBG);
  c.Field("unlocks", &RobotSelection::unlocks);

  c.Op("LeftFun", &RobotSelection::LeftFun);
  c.Op("RightFun", &RobotSelection::RightFun);
  c.Op("ChecklockingofRobots", &RobotSelection::ChecklockingofRobots);
  c.Op("WatchAdDialogue", &RobotSelection::WatchAdDialogue);
  c.Op("Buy_Player", &RobotSelection::Buy_Player);
  c.Op("UnlockNo", &RobotSelection::UnlockNo);
  c.Op("BuyWatchVideo", &RobotSelection::BuyWatchVideo);
  c.Op("OnVideoUnlockFunction", &RobotSelection::OnVideoUnlockFunction);
  c.Op("WatchVideo", &RobotSelection::WatchVideo);
  c.Op("FreeCash", &RobotSelection::FreeCash);
  c.Op("Play", &RobotSelection::Play);
  c.Op("LoadNextLevel", &RobotSelection::LoadNextLevel);
  c.Op("BackFun", &RobotSelection::BackFun);
  c.Op("RateUs", &RobotSelection::RateUs);
  c.Op("MoreGames", &RobotSelection::MoreGames);
  c.Op("RateNow", &RobotSelection::RateNow);
}

void RobotSelection::OnStart() {
  BindInstance(instance);

  // The screen opens on the vehicle last played. A stored index outside the list (a list that
  // got shorter, a damaged store) opens on the first vehicle instead of reading past the list.
  activeObjectIdx = keys::kActivecheck.Get();
  if (activeObjectIdx < 0 || activeObjectIdx >= VehicleCount()) {
    // Index 0 gets here only when the list is empty, and then there is no bad stored value to
    // report.
    if (activeObjectIdx != 0) {
      Log::Warn("vehicle selection: stored vehicle index {} is outside the {} vehicles",
                activeObjectIdx, VehicleCount());
    }
    activeObjectIdx = 0;
  }
  ShowVehicle(activeObjectIdx);

  // Whatever left the previous scene paused (the mission's pause menu) is undone here.
  Time::SetScale(1.0);
  AudioListener::SetVolume(1.0f);
  AudioListener::SetPause(false);
  Device::Get().SetSleepTimeout(SleepTimeout::kNever);

  isLocked_Player = false;
  keys::kFirstTime.Set(1);
  // Record 1 is list index 0, so the first vehicle is owned from the first visit on. It is written
  // before ChecklockingofRobots reads ownership below.
  keys::kVehicleOwned.Set(1, 1);
  SetText(totalEarningText, std::to_string(keys::kTotalEarning.Get()));
  SetLeftRightButtons(activeObjectIdx, 0, VehicleCount() - 1);
  ChecklockingofRobots();
  if (AdsLoader::instance) AdsLoader::instance->OpenGarageEventLog();

  // A mismatch is reported but the screen still works, since details and prices are each checked
  // against their own list's size. With 5 vehicles and 4 prices, index 4 has no price and
  // Buy_Player refuses it.
  if (playerPrice.size() != playerList.size() || playerDetails.size() != playerList.size()) {
    Log::Error("vehicle selection: {} vehicles, {} detail panels and {} prices in the layout",
               playerList.size(), playerDetails.size(), playerPrice.size());
  }
}

// The select button and the lock image are driven from here alone, so methods that lock or unlock
// a vehicle only have to set `isLocked_Player`.
void RobotSelection::OnUpdate() {
  SetActive(selectButton, !isLocked_Player);
  SetActive(lockImage, isLocked_Player);
  ShowBalance();
}

// Reads the saved balance again on each update, so coins added by other code appear without a call
// to this screen.
void RobotSelection::ShowBalance() const {
  const std::string balance = std::to_string(keys::kTotalEarning.Get());
  SetText(totalEarningText, balance);
  SetText(totalEarningText1, balance);
}

// Hides everything first and then shows one entry per list, so it needs no record of the previous
// vehicle. An index outside a list shows nothing from that list.
void RobotSelection::ShowVehicle(int index) {
  for (GameObject* o : playerList) SetActive(o, false);
  for (GameObject* o : playerDetails) SetActive(o, false);
  if (index >= 0 && index < VehicleCount()) SetActive(playerList[index], true);
  if (index >= 0 && index < static_cast<int>(playerDetails.size())) {
    SetActive(playerDetails[index], true);
  }
}

// Empty means there is no usable price, either because the list has no such entry or because the
// entry is negative. Callers must test for it before using the number. Zero is a valid price: it
// passes the balance check in Buy_Player even with no coins.
std::optional<int> RobotSelection::PriceOf(int index) const {
  if (index < 0 || index >= static_cast<int>(playerPrice.size())) return std::nullopt;
  if (playerPrice[index] < 0) return std::nullopt;  // a negative price would pay the player
  return playerPrice[index];
}

void RobotSelection::LeftFun() {
  // The browse buttons keep the index inside the list; a call past an end (a second tap queued
  // in the same frame, a script) is refused rather than showing nothing.
  if (activeObjectIdx <= 0) return;
  --activeObjectIdx;
  ShowVehicle(activeObjectIdx);
  ChecklockingofRobots();
  SetLeftRightButtons(activeObjectIdx, 0, VehicleCount() - 1);
}

void RobotSelection::RightFun() {
  // The last index is the count less one: with 5 vehicles, a call at index 4 stops here.
  if (activeObjectIdx >= VehicleCount() - 1) return;
  ++activeObjectIdx;
  ShowVehicle(activeObjectIdx);
  ChecklockingofRobots();
  SetLeftRightButtons(activeObjectIdx, 0, VehicleCount() - 1);
}

// Each case sets both buttons, since the previous position may have switched either one off. With
// five vehicles, index 0 gives right only, index 2 gives both, and index 4 gives left only.
void RobotSelection::SetLeftRightButtons(int number, int min, int max) {
  auto set = [](ui::Button* b, bool on) {
    if (b) b->interactable = on;
  };
  // Applied in this order, so with a single vehicle (min = max) the last test wins.
  if (number != min && number != max) {
    set(leftButton_P, true);
    set(rightButton_P, true);
  }
  if (number == min) {
    set(leftButton_P, false);
    set(rightButton_P, true);
  }
  if (number == max) {
    set(rightButton_P, false);
    set(leftButton_P, true);
  }
}

// Works out the lock state of the shown vehicle from its saved record and picks the matching
// offer: none when owned, otherwise either the video button or the price button. Call it after
// each change of `activeObjectIdx`, or the offer and the lock belong to the vehicle shown before.
void RobotSelection::ChecklockingofRobots() {
  const int i = activeObjectIdx;
  if (Owned(i)) {
    isLocked_Player = false;
    SetActive(Player_buyWithPriceButton, false);
    SetActive(Player_buyWithVideoButton, false);
    SetActive(ownedText, true);
    return;
  }
  isLocked_Player = true;
  const bool video = IsVideoOnly(i);
  SetActive(Player_buyWithVideoButton, video);
  SetActive(Player_buyWithPriceButton, !video);
  const auto price = PriceOf(i);
  // Without a price the text is emptied, so the previous vehicle's price does not stay on screen.
  SetText(playerPriceText, price ? std::to_string(*price) : std::string());
  SetActive(ownedText, false);
}

// Shows the price and opens the buy dialog. No coins move until Buy_Player, which looks the price
// up again.
void RobotSelection::WatchAdDialogue() {
  const auto price = PriceOf(activeObjectIdx);
  SetText(unlockdialoguePriceText, price ? std::to_string(*price) : std::string());
  SetActive(unloockDialogue_Player, true);
  // The buy dialog is this game's shop: every coin purchase passes through it.
  if (AdsLoader::instance) AdsLoader::instance->OpenShopEventLog();
}

// Closes the dialog first, so it ends up closed whether the purchase succeeds or is refused. The
// tests then run through ownership, kind of offer, price and balance, and nothing is saved until
// all four have passed.
void RobotSelection::Buy_Player() {
  SetActive(unloockDialogue_Player, false);
  const int i = activeObjectIdx;
  // A second call after a completed purchase stops here, so the price is not taken twice.
  if (Owned(i)) return;
  if (IsVideoOnly(i)) {
    Log::Warn("vehicle {} is unlocked by video only, not with coins", i + 1);
    return;
  }
  const auto price = PriceOf(i);
  if (!price) {
    Log::Error("vehicle {} has no valid price in the layout", i + 1);
    return;
  }
  // A balance equal to the price is enough: with a price of 500, 500 coins buy the vehicle and 499
  // open the dialog.
  if (keys::kTotalEarning.Get() < *price) {
    SetActive(insuficentXPDialogue, true);
    return;
  }
  {
    // Ownership and price are one purchase: a kill can land before it or after it, not inside.
    PrefTransaction purchase;
    keys::kVehicleOwned.Set(i + 1, 1);
    keys::AddToBalance(-int64_t{*price});
  }
  // The video button needs no change here: ChecklockingofRobots shows it only for video-only
  // vehicles, and those returned above.
  isLocked_Player = false;
  SetActive(Player_buyWithPriceButton, false);
  SetActive(ownedText, true);
  SetText(totalEarningText, std::to_string(keys::kTotalEarning.Get()));
  if (AdsLoader::instance && playerList[i]) {
    AdsLoader::instance->ItemPurchaseEventLog(playerList[i]->name(), *price);
  }
}

void RobotSelection::UnlockNo() { SetActive(unloockDialogue_Player, false); }

void RobotSelection::BuyWatchVideo() {
  if (!Device::Get().InternetReachable()) {
    ui::Toast::Show("No Internet Connection");
    return;
  }
  // Set before the ad call, because this method and WatchVideo make the same AdsLoader request and
  // differ only in this saved value. The vehicle stays locked here; OnVideoUnlockFunction is what
  // unlocks it.
  keys::kR.Set(keys::reward::kUnlockCar);
  if (AdsLoader::instance) AdsLoader::instance->FreeCash();
  else Log::Error("vehicle selection: no ad services to ask for an unlock video");
}

// Makes the shown vehicle owned without taking coins. Lock flag, buttons and label are updated
// here directly, since ChecklockingofRobots is not run again until the player browses.
void RobotSelection::OnVideoUnlockFunction() {
  keys::kVehicleOwned.Set(activeObjectIdx + 1, 1);
  isLocked_Player = false;
  SetActive(Player_buyWithPriceButton, false);
  SetActive(Player_buyWithVideoButton, false);
  SetActive(ownedText, true);
  // Counts video unlocks only; Buy_Player leaves it unchanged.
  ++unlocks;
}

void RobotSelection::WatchVideo() {
  if (!Device::Get().InternetReachable()) {
    ui::Toast::Show("No Internet Connection");
    return;
  }
  // Marks the request as a coin video rather than a vehicle unlock. This method adds no coins
  // itself.
  keys::kR.Set(keys::reward::kSingle);
  if (AdsLoader::instance) AdsLoader::instance->FreeCash();
  else Log::Error("vehicle selection: no ad services to ask for a free-coin video");
}

void RobotSelection::FreeCash() {
  keys::AddToBalance(100);
  // Shows the new balance at once instead of waiting for the next OnUpdate.
  SetText(totalEarningText, std::to_string(keys::kTotalEarning.Get()));
}

void RobotSelection::Play() {
  // The select button is hidden only in OnUpdate, so a call that arrives before then is refused
  // here.
  if (isLocked_Player) return;
  // Both keys hold the same choice in different counts: list index 2 is saved as vehicle 3 here
  // and as 2 in the next line. OnStart reads the second one to reopen on this vehicle.
  keys::kVehicle.Set(activeObjectIdx + 1);
  keys::kActivecheck.Set(activeObjectIdx);
  if (AdsLoader::instance) AdsLoader::instance->MainMenu_Ads();
  SetActive(loadingFadeIn, true);  // brings the overlay's loading manager to life
  if (LoadingManager::instance) {
    LoadingManager::instance->LoadLevel(kNextScene);
  } else {
    // Without a loading screen the player would sit behind the overlay for ever.
    Log::Error("vehicle selection: no loading manager; loading \"{}\" directly", kNextScene);
    Runtime::Current().LoadScene(kNextScene);
  }
}

// Only raises the overlay, as BackFun does; unlike Play, neither saves a choice or names a scene.
void RobotSelection::LoadNextLevel() { SetActive(loadingFadeIn, true); }

void RobotSelection::BackFun() { SetActive(loadingFadeIn, true); }

// A nonzero saved flag goes straight to the store page. Otherwise the rating panel opens first,
// and RateNow closes it and leads to the same page.
void RobotSelection::RateUs() {
  if (keys::kRateUs.Get() != 0) menus::OpenAppStorePage();
  else SetActive(rateUsBG, true);
}

void RobotSelection::MoreGames() { menus::OpenDeveloperPage(); }

void RobotSelection::RateNow() {
  SetActive(rateUsBG, false);
  menus::OpenAppStorePage();
}

MD_COMPONENT(RobotSelection);

}  // namespace md
