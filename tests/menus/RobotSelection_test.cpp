// The vehicle-selection screen, driven through its shipped layout.

#include "menus/RobotSelection.h"

#include "core/LoadingManager.h"
#include "core/keys.h"
#include "results/OnRewardedComplete.h"
#include "services/AdsLoader.h"
#include "tests/menus/menu_fixture.h"

#include <gmock/gmock.h>

namespace md::testing {
namespace {

using ::testing::ElementsAre;

constexpr const char* kPlay = "Canvas/Actions/Play";
constexpr const char* kBuy = "Canvas/Actions/Buy";
constexpr const char* kVideo = "Canvas/Actions/Unlock By Video";
constexpr const char* kNext = "Canvas/Next";
constexpr const char* kPrevious = "Canvas/Previous";
constexpr const char* kConfirm = "Canvas/Unlock Dialogue";
constexpr const char* kTooPoor = "Canvas/Not Enough Coins";

// Opens the vehicle screen at a chosen index and checks what is on show, stored and asked of the
// device. List indexes start at 0 while the numbered Vehicle keys and the Vehicle record start at
// 1, so index 2 is owned through Vehicle3.
class VehicleSelection : public MenuSceneTest {
 protected:
  // Stores the index first because the screen takes its starting vehicle from activecheck as it
  // opens. Hides the base class's Open, hence the qualified call. Each call loads the scene anew,
  // so use the pointer it returns and not one from before.
  RobotSelection* Open(int shown_index = 0) {
    store.SetInt("activecheck", shown_index);
    MenuSceneTest::Open("Vehicle Selection");
    return RobotSelection::instance;
  }
  // Which vehicle models are on show, by index.
  std::vector<int> ShownVehicles(const RobotSelection& s) {
    std::vector<int> shown;
    for (size_t i = 0; i < s.playerList.size(); ++i) {
      // Needs both the model and its details panel active; a vehicle with just one of them is left
      // out, and the list checks fail.
      if (s.playerList[i]->active_self() && s.playerDetails[i]->active_self()) {
        shown.push_back(static_cast<int>(i));
      }
    }
    return shown;
  }
};

TEST_F(VehicleSelection, FirstStartShowsTheFreeVehicleReadyToPlay) {
  rt->time().time_scale = 0.001;  // left behind by a paused mission
  RobotSelection* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_THAT(ShownVehicles(*s), ElementsAre(0));
  // The first vehicle is free: its ownership is written on the first start, with no purchase.
  EXPECT_EQ(store.GetInt("Vehicle1"), 1);
  EXPECT_EQ(store.GetInt("FirstTime"), 1);
  EXPECT_TRUE(Shown(kPlay));
  EXPECT_TRUE(Shown("Canvas/Owned"));
  EXPECT_FALSE(Shown("Canvas/Locked"));
  EXPECT_FALSE(Shown(kBuy));
  EXPECT_FALSE(Shown(kVideo));
  EXPECT_FALSE(Interactable(kPrevious));
  EXPECT_TRUE(Interactable(kNext));
  EXPECT_DOUBLE_EQ(rt->time().time_scale, 1.0);
  EXPECT_EQ(device.sleep_timeout(), SleepTimeout::kNever);
}

// A position in the range min..max with the states expected of the Previous (left) and Next
// (right) buttons.
struct BrowseCase {
  int number, min, max;
  bool left, right;
};

TEST_F(VehicleSelection, BrowseButtonStatesAtBothEnds) {
  RobotSelection* s = Open();
  const int last = s->VehicleCount() - 1;
  for (const BrowseCase& c : {BrowseCase{0, 0, last, false, true}, BrowseCase{5, 0, last, true, true},
                              BrowseCase{last, 0, last, true, false},
                              // a single vehicle: the last test wins
                              BrowseCase{0, 0, 0, true, false}}) {
    // Called directly, because the scene's own list cannot offer a range of a single vehicle. With
    // 0 in 0..0 both ends apply, and the state for the last one stands.
    s->SetLeftRightButtons(c.number, c.min, c.max);
    EXPECT_EQ(Interactable(kPrevious), c.left) << c.number << " of " << c.min << ".." << c.max;
    EXPECT_EQ(Interactable(kNext), c.right) << c.number << " of " << c.min << ".." << c.max;
  }
}

TEST_F(VehicleSelection, BrowsingWalksTheListAndStopsAtTheEnds) {
  RobotSelection* s = Open();
  const int last = s->VehicleCount() - 1;
  // The tap must succeed at each step, so Next may not switch off before the last vehicle.
  for (int i = 1; i <= last; ++i) ASSERT_TRUE(Tap(kNext).ok) << i;
  EXPECT_EQ(s->activeObjectIdx, last);
  EXPECT_THAT(ShownVehicles(*s), ElementsAre(last));
  EXPECT_FALSE(Interactable(kNext));
  s->RightFun();  // a second tap that got through before the button state changed
  EXPECT_EQ(s->activeObjectIdx, last);
  EXPECT_THAT(ShownVehicles(*s), ElementsAre(last));

  ASSERT_TRUE(Tap(kPrevious).ok);
  EXPECT_EQ(s->activeObjectIdx, last - 1);
  EXPECT_TRUE(Interactable(kNext));
  EXPECT_TRUE(Interactable(kPrevious));
}

TEST_F(VehicleSelection, AVehicleShownAgainStandsOnItsMark) {
  RobotSelection* s = Open();
  // The first is on show from the start; the second comes to life when first browsed to.
  GameObject* first = s->playerList[0];
  const Vec3 first_mark = first->Position();
  ASSERT_TRUE(Tap(kNext).ok);
  GameObject* second = s->playerList[1];
  const Vec3 second_mark = second->Position();
  second->SetPosition(second_mark + Vec3(2.0f, 0.5f, -1.0f));  // pushed off it while on show
  ASSERT_TRUE(Tap(kPrevious).ok);
  // Each vehicle is pushed while on show and checked after it has been hidden and shown again: the
  // second on the next tap, the first on the one after.
  first->SetPosition(first_mark + Vec3(-3.0f, 0.0f, 2.0f));
  ASSERT_TRUE(Tap(kNext).ok);
  EXPECT_LT(glm::length(second->Position() - second_mark), 1e-4f);
  ASSERT_TRUE(Tap(kPrevious).ok);
  EXPECT_LT(glm::length(first->Position() - first_mark), 1e-4f);
}

TEST_F(VehicleSelection, LockedVehicleShowsItsPriceAndNoPlay) {
  RobotSelection* s = Open(1);
  EXPECT_TRUE(s->isLocked_Player);
  EXPECT_TRUE(Shown(kBuy));
  EXPECT_FALSE(Shown(kVideo));
  EXPECT_FALSE(Shown(kPlay));
  EXPECT_TRUE(Shown("Canvas/Locked"));
  EXPECT_EQ(TextOf("Canvas/Actions/Buy/Price"), std::to_string(s->playerPrice[1]));
  s->Play();  // select on a locked vehicle does nothing
  EXPECT_FALSE(store.HasKey("Vehicle"));
  EXPECT_FALSE(Shown("Loading"));
}

struct PurchaseCase {
  const char* name;
  int balance_over_price;  // balance - price
  bool bought;
};

TEST_F(VehicleSelection, PurchaseNeedsTheFullPrice) {
  for (const PurchaseCase& c :
       {PurchaseCase{"exactly enough", 0, true}, PurchaseCase{"one coin short", -1, false}}) {
    SCOPED_TRACE(c.name);
    // The store lives on from one case to the next, and the first case buys Vehicle3; without this
    // the second would open an owned vehicle.
    store.DeleteKey("Vehicle3");
    RobotSelection* s = Open(2);
    const int price = s->playerPrice[2];
    store.SetInt("TotalEarning", price + c.balance_over_price);
    ASSERT_TRUE(Tap(kBuy).ok);
    EXPECT_TRUE(Shown(kConfirm));
    EXPECT_EQ(TextOf("Canvas/Unlock Dialogue/Panel/Price/Amount"), std::to_string(price));
    ASSERT_TRUE(Tap("Canvas/Unlock Dialogue/Panel/Yes").ok);
    EXPECT_FALSE(Shown(kConfirm));
    EXPECT_EQ(store.GetInt("Vehicle3"), c.bought ? 1 : 0);
    // A purchase at the exact price leaves 0; a refused one leaves price - 1 untouched.
    EXPECT_EQ(store.GetInt("TotalEarning"), c.bought ? 0 : price - 1);
    EXPECT_EQ(Shown(kTooPoor), !c.bought);
    EXPECT_EQ(Shown(kPlay), c.bought);
    EXPECT_EQ(Shown("Canvas/Owned"), c.bought);
    EXPECT_EQ(Shown(kBuy), !c.bought);
    EXPECT_EQ(TextOf("Canvas/Top Bar/Balance/Amount"), std::to_string(store.GetInt("TotalEarning")));
  }
}

TEST_F(VehicleSelection, ConfirmingAnOwnedVehicleChargesNothing) {
  store.SetInt("Vehicle3", 1);
  store.SetInt("TotalEarning", 100000);
  RobotSelection* s = Open(2);
  // Buy is not on show for an owned vehicle, so the handler is called directly and must check
  // ownership itself.
  s->Buy_Player();
  EXPECT_EQ(store.GetInt("TotalEarning"), 100000);
  EXPECT_FALSE(Shown(kTooPoor));
}

TEST_F(VehicleSelection, ChosenVehicleIsShownOwnedWhenComingBack) {
  RobotSelection* s = Open(1);
  // Set after opening, since the price comes from the loaded screen; the balance is read when
  // buying.
  store.SetInt("TotalEarning", s->playerPrice[1]);
  s->WatchAdDialogue();
  s->Buy_Player();
  RunFrames(*rt, 1);  // the select button follows the lock state each frame
  ASSERT_TRUE(Tap(kPlay).ok);
  // The choice is kept twice: as number 2 in Vehicle and as index 1 in activecheck, which the
  // screen opens at next time.
  EXPECT_EQ(store.GetInt("Vehicle"), 2);
  EXPECT_EQ(store.GetInt("activecheck"), 1);

  s = Open(store.GetInt("activecheck"));
  EXPECT_THAT(ShownVehicles(*s), ElementsAre(1));
  EXPECT_FALSE(s->isLocked_Player);
  EXPECT_TRUE(Shown(kPlay));
  EXPECT_TRUE(Shown("Canvas/Owned"));
}

TEST_F(VehicleSelection, VideoVehiclesOfferOnlyTheVideoWhateverTheBalance) {
  store.SetInt("TotalEarning", 1000000);
  for (int index : {3, 7}) {
    SCOPED_TRACE(index);
    RobotSelection* s = Open(index);
    EXPECT_TRUE(Shown(kVideo));
    EXPECT_FALSE(Shown(kBuy));
    EXPECT_FALSE(Shown(kPlay));
    s->Buy_Player();  // no way to pay for it with coins
    // Index 3 stands for Vehicle4 and index 7 for Vehicle8; neither key may be set by the refused
    // purchase.
    EXPECT_EQ(store.GetInt(keys::kVehicleOwned.Name(index + 1)), 0);
    EXPECT_EQ(store.GetInt("TotalEarning"), 1000000);
  }
}

TEST_F(VehicleSelection, UnlockVideoGrantsTheVehicleOnShowFreeOfCoins) {
  store.SetInt("TotalEarning", 250);
  Open(3);
  // Offline, the tap must stop at the toast: a record left in R or FreeCash would outlast the
  // failed request.
  device.SetInternetReachable(false);
  ASSERT_TRUE(Tap(kVideo).ok);
  EXPECT_EQ(ui::Toast::Current(), "No Internet Connection");
  EXPECT_FALSE(store.HasKey("R"));
  EXPECT_FALSE(store.HasKey("FreeCash"));

  device.SetInternetReachable(true);
  ASSERT_TRUE(Tap(kVideo).ok);
  EXPECT_EQ(store.GetString("R"), "UnlockCar");
  EXPECT_EQ(store.GetInt("FreeCash"), 1);
  EXPECT_FALSE(store.HasKey("Vehicle4"));  // nothing until the video is reported complete

  ASSERT_NE(OnRewardedComplete::instance, nullptr);
  // Stands in for the video's completion report. The same call pays coins in the next test, where
  // R holds Single and not UnlockCar.
  OnRewardedComplete::instance->GiveReward();
  RunFrames(*rt, 1);
  EXPECT_EQ(store.GetInt("Vehicle4"), 1);
  EXPECT_EQ(store.GetInt("TotalEarning"), 250);
  EXPECT_TRUE(Shown(kPlay));
  EXPECT_TRUE(Shown("Canvas/Owned"));
  EXPECT_FALSE(Shown(kVideo));
}

TEST_F(VehicleSelection, FreeCoinVideoPaysAHundred) {
  store.SetInt("TotalEarning", 40);
  Open();
  ASSERT_TRUE(Tap("Canvas/Top Bar/Free Coins").ok);
  EXPECT_EQ(store.GetString("R"), "Single");
  OnRewardedComplete::instance->GiveReward();
  RunFrames(*rt, 1);
  EXPECT_EQ(store.GetInt("TotalEarning"), 140);
  EXPECT_EQ(TextOf("Canvas/Top Bar/Balance/Amount"), "140");
}

TEST_F(VehicleSelection, StoredIndexOutsideTheListOpensTheFirstVehicle) {
  // An index past the end falls back to 0, not to the nearest valid one.
  RobotSelection* s = Open(99);
  EXPECT_EQ(s->activeObjectIdx, 0);
  EXPECT_THAT(ShownVehicles(*s), ElementsAre(0));
  EXPECT_TRUE(Shown(kPlay));
}

TEST_F(VehicleSelection, PlayStoresTheChoiceAsksForTheAdAndLoadsLevelSelection) {
  store.SetInt("Vehicle5", 1);
  Open(4);
  // Read after opening, so requests made while the scene loads do not count and Play must add
  // exactly one.
  const int requests = AdsLoader::instance->requests;
  ASSERT_TRUE(Tap(kPlay).ok);
  EXPECT_EQ(store.GetInt("Vehicle"), 5);
  EXPECT_EQ(store.GetInt("activecheck"), 4);
  EXPECT_EQ(AdsLoader::instance->requests, requests + 1);
  EXPECT_EQ(AdsLoader::instance->last_placement, "MainMenu_Ads");
  EXPECT_TRUE(Shown("Loading"));
  ASSERT_NE(LoadingManager::instance, nullptr);
  // The operation names the scene to load before another frame has run; the change itself waits
  // for LoadButton.
  ASSERT_NE(LoadingManager::instance->operation, nullptr);
  EXPECT_EQ(LoadingManager::instance->operation->scene(), "Level Selection");

  RunFrames(*rt, 120);
  ASSERT_TRUE(Tap("Loading/LoadButton").ok);
  RunFrames(*rt, 2);
  EXPECT_EQ(rt->ActiveSceneName(), "Level Selection");
}

TEST_F(VehicleSelection, RateButtonAsksFirstAndOpensTheStoreOnceRated) {
  Open();
  ASSERT_TRUE(Tap("Canvas/Top Bar/Rate").ok);
  EXPECT_TRUE(Shown("Canvas/Rate Panel"));
  EXPECT_TRUE(device.opened_urls().empty());
  ASSERT_TRUE(Tap("Canvas/Rate Panel/Panel/Later").ok);
  EXPECT_FALSE(Shown("Canvas/Rate Panel"));

  // With RateUs at 1 the same button skips the panel and goes to the store page; the list holds
  // one entry, so Later opened nothing.
  store.SetInt("RateUs", 1);
  ASSERT_TRUE(Tap("Canvas/Top Bar/Rate").ok);
  EXPECT_FALSE(Shown("Canvas/Rate Panel"));
  EXPECT_THAT(device.opened_urls(), ElementsAre("market://details?id=com.missiondrive.game"));
}

}  // namespace
}  // namespace md::testing
