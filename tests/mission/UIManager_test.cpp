// The mission HUD on the shipped "Game Play" scene: the clock, the star rating and earnings, the
// outcome record and its key order, hits, wrecks, the pause menu and the HUD's buttons.

#include "mission/hud/UIManager.h"

#include "core/LoadingManager.h"
#include "core/keys.h"
#include "mission/triggers/HitSensor.h"
#include "mission/triggers/StandInTrigger.h"
#include "mission/setup/cutscene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toast.h"
#include "services/AdsLoader.h"
#include "settings/settingScript.h"
#include "tests/mission/game_scene_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace md {
namespace {

using ::testing::ElementsAre;

// One duration and the text expected for it. The stream operator lets gtest name a failing case as
// "90.4 s" instead of printing the struct's bytes.
struct TimeCase {
  float seconds;
  const char* shown;
  friend std::ostream& operator<<(std::ostream& os, const TimeCase& c) { return os << c.seconds << " s"; }
};

class RemainingTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(RemainingTime, ShowsMinutesAndSecondsOfTheRoundedDuration) {
  EXPECT_EQ(UIManager::FormatRemainingTime(GetParam().seconds), GetParam().shown);
}

// Fractions are cut, so 9.99 shows 00:09, but a value a hair under a whole second counts as that
// second: 59.9996 shows 01:00. Hours are dropped: 3725.4 is one hour, two minutes and five seconds
// and shows 02:05.
INSTANTIATE_TEST_SUITE_P(
    Clock, RemainingTime,
    ::testing::Values(TimeCase{90.4f, "01:30"}, TimeCase{9.99f, "00:09"}, TimeCase{0.0f, "00:00"},
                      TimeCase{-0.4f, "00:00"},  // the frame the clock runs out
                      TimeCase{59.9996f, "01:00"}, TimeCase{3599.0f, "59:59"},
                      TimeCase{3600.0f, "00:00"}, TimeCase{3725.4f, "02:05"}));

// Plays a mission with only the HUD in charge. Each test calls Start itself, since level and
// vehicle differ. The hud and player pointers belong to the loaded scene, so once "Game Over" has
// replaced it a test may look only at the store, the device and the runtime.
class MissionTest : public testing::GameSceneTest {
 protected:
  void Start(int level = 3, int vehicle = 1) {
    // The choices go into the store before the load, because the HUD reads them while the scene
    // starts.
    store.SetInt("CurrentLevel", level);
    store.SetInt("Vehicle", vehicle);
    store.SetInt("TotalEarning", 1000);
    Load("Game Play");
    Frames(1);
    hud = UIManager::instance;
    ASSERT_NE(hud, nullptr);
    player = Find("Player");
    // The HUD on its own: no opening holding the clock, and the stand-in pieces the HUD's tests
    // hit (pedestrians, a traffic car, a ravine that wrecks the vehicle) beside the level.
    Destroy(Find("OpeningDirector")->GetComponent<cutscene>());
    GameObject* area = rt->CreateObject("Mission");
    // Far from the level, so the vehicle cannot run into these pieces by itself and the only hits
    // are the ones a test queues.
    area->transform().local_position = Vec3(-2000, 0, 0);
    for (const auto& [name, tag] : {std::pair{"Girl", "ItsGirl"}, {"Girl1", "ItsGirl1"},
                                    {"Man", "ItsMan"}, {"TrafficCar", "TrafficCar"}}) {
      GameObject* o = rt->CreateObject(name);
      o->SetTag(tag);
      o->SetParent(area);
    }
    GameObject* ravine = rt->CreateObject("Ravine");
    ravine->AddComponent<StandInTrigger>()->outcome = StandInOutcome::kWreck;
    ravine->SetParent(area);
    // Last, so that KeysWritten later lists only what the mission wrote and not the set-up above.
    store.writes.clear();
  }
  // One frame with the clock standing still, so the outcome check sees `mytime` exactly.
  void JudgeNow() {
    // The clock is reduced before the outcome is judged. With time running, 50.0 would already be
    // below 50 when rated and would earn two stars instead of three.
    Time::SetScale(0.0);
    rt->Frame(kFrame);
  }
  // A new contact of the vehicle with `other`, run until the sensor has counted it.
  void Hit(GameObject& other) {
    // The sensor vibrates once for each hit it counts, so a rise in the count is the sign that the
    // queued contact has been handled. Waiting for it also keeps two hits from being taken as one.
    const int before = device.vibrations();
    rt->QueueContact(*player, other, false);
    ASSERT_TRUE(RunUntil([&] { return device.vibrations() > before; }, 1.0));
  }
  std::string HitsShown() { return hud->hitCounterText->text; }

  UIManager* hud = nullptr;
  GameObject* player = nullptr;
};

TEST_F(MissionTest, StartShowsTheLevelItsTimeLimitAndTheBalanceThenTheBanner) {
  Start(3);
  EXPECT_EQ(hud->levelText->text, "LEVEL 3");
  EXPECT_EQ(hud->levelNum, 3);
  // The table is indexed by level minus one, and the one frame run by Start has already been taken
  // off the limit.
  EXPECT_FLOAT_EQ(hud->mytime, hud->LevelTime[2] - static_cast<float>(kFrame));
  EXPECT_EQ(hud->timeText->text, UIManager::FormatRemainingTime(hud->mytime));
  EXPECT_EQ(hud->totalEarningText->text, "1000");
  EXPECT_EQ(HitsShown(), "5");
  EXPECT_EQ(hud->player, player);
  EXPECT_EQ(hud->truckLights, nullptr);  // the hatchback has no light set
  EXPECT_EQ(device.sleep_timeout(), SleepTimeout::kNever);
  EXPECT_FLOAT_EQ(hud->AudioVolume(), 1.0f);

  store.SetInt("TotalEarning", 1100);  // a grant shows in the next frame
  Frames(1);
  EXPECT_EQ(hud->totalEarningText->text, "1100");
  // The banner is asked for with a delay, so it is still absent here and has to be there two
  // seconds later.
  EXPECT_EQ(AdsLoader::instance->banner_position, "");
  Seconds(2.0);
  EXPECT_EQ(AdsLoader::instance->banner_position, "TopRight");
}

TEST_F(MissionTest, EveryLevelHasItsTimeLimitAndEarnings) {
  Start(1);
  // The sizes are asserted before the loop below, which indexes all four tables with the same
  // number and would read past the end of a shorter one.
  for (const auto* table : {&hud->threeStarEarning, &hud->twoStarEarning, &hud->oneStarEarning}) {
    ASSERT_EQ(table->size(), 20u);
  }
  ASSERT_EQ(hud->LevelTime.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    // Completing always beats failing (600 + 25 coins), and more stars always pay more.
    EXPECT_GT(hud->oneStarEarning[i], UIManager::kFailedEarning + 25) << "level " << i + 1;
    EXPECT_GT(hud->twoStarEarning[i], hud->oneStarEarning[i]) << "level " << i + 1;
    EXPECT_GT(hud->threeStarEarning[i], hud->twoStarEarning[i]) << "level " << i + 1;
    // Three stars need 50 s left, so every limit leaves room for a drive and the margin.
    EXPECT_GT(hud->LevelTime[i], 100.0f) << "level " << i + 1;
  }
}

// A finish with `left` seconds on the clock and the record it should leave; `time` is `left` with
// its fraction cut off.
struct FinishCase {
  float left;
  int stars;
  int earning;  // level 3: 1500 / 1050 / 800 in the shipped tables
  int time;
  friend std::ostream& operator<<(std::ostream& os, const FinishCase& c) {
    return os << c.left << " s left";
  }
};

class StarTiers : public MissionTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(StarTiers, FinishRatesTheTimeLeftAndWritesTheRecordInOrder) {
  Start(3);
  // The cases hold plain amounts, so the test stops here with a clear message if the shipped
  // tables are changed without them.
  ASSERT_EQ(hud->threeStarEarning[2], 1500);
  ASSERT_EQ(hud->twoStarEarning[2], 1050);
  ASSERT_EQ(hud->oneStarEarning[2], 800);
  hud->mytime = GetParam().left;
  hud->isGameCompleted = true;
  JudgeNow();
  // The order is part of the check. A completed mission writes Stars first and leaves HitOver
  // alone, unlike the failure record.
  EXPECT_THAT(store.KeysWritten(), ElementsAre("Stars", "GameOver", "Earning", "Time"));
  EXPECT_EQ(store.GetInt("Stars"), GetParam().stars);
  EXPECT_EQ(store.GetString("GameOver"), "LevelCompleted");
  EXPECT_EQ(store.GetInt("Earning"), GetParam().earning);
  EXPECT_EQ(store.GetInt("Time"), GetParam().time);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Over");
}

// Both limits are inclusive: 50.0 still earns three stars and 20.0 two. The rating uses the exact
// clock and not the stored whole seconds, so 19.99 is one star although it is nearly 20.
INSTANTIATE_TEST_SUITE_P(Outcome, StarTiers,
                         ::testing::Values(FinishCase{55.0f, 3, 1500, 55},
                                           FinishCase{50.0f, 3, 1500, 50},
                                           FinishCase{49.9f, 2, 1050, 49},
                                           FinishCase{20.0f, 2, 1050, 20},
                                           FinishCase{19.99f, 1, 800, 19},
                                           FinishCase{0.5f, 1, 800, 0}));

TEST_F(MissionTest, TimeOutFailsWithTheFixedFailureRecord) {
  Start(3);
  store.SetString("HitOver", "Over");  // from an earlier mission
  // The line above was recorded as a write too and would otherwise head the list of keys.
  store.writes.clear();
  hud->mytime = 0.01f;
  rt->Frame(kFrame);  // the HUD is gone after this frame: "Game Over" replaced the scene
  // The HUD's text went with the scene, so the last value it would show is worked out through the
  // static formatter.
  EXPECT_EQ(UIManager::FormatRemainingTime(0.01f - static_cast<float>(kFrame)), "00:00");
  EXPECT_THAT(store.KeysWritten(), ElementsAre("GameOver", "HitOver", "Time", "Earning", "Stars"));
  EXPECT_EQ(store.GetString("GameOver"), "Crash");
  EXPECT_EQ(store.GetString("HitOver"), "NotOver");
  // A failure does not store the clock, which has just run out: 5 seconds, 600 coins and one star
  // are the same fixed figures for any failure.
  EXPECT_EQ(store.GetInt("Time"), 5);
  EXPECT_EQ(store.GetInt("Earning"), 600);
  EXPECT_EQ(store.GetInt("Stars"), 1);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Over");
}

TEST_F(MissionTest, CompletionWinsOverATimeOutInTheSameFrame) {
  Start(3);
  // Less than one frame is left, so the clock drops below zero in the frame that also sees the
  // completion. Completion has to be judged first; it then falls in the lowest tier, with the time
  // stored as 0.
  hud->mytime = 0.01f;
  hud->isGameCompleted = true;
  rt->Frame(kFrame);
  EXPECT_EQ(store.GetString("GameOver"), "LevelCompleted");
  EXPECT_EQ(store.GetInt("Stars"), 1);
  EXPECT_EQ(store.GetInt("Time"), 0);
  EXPECT_EQ(store.GetInt("Earning"), 800);
}

TEST_F(MissionTest, TheFifthTrafficHitFailsTheMissionInItsOwnFrame) {
  Start(3);
  GameObject* car = Find("Mission/TrafficCar");
  std::vector<std::string> shown{HitsShown()};
  for (int i = 0; i < 4; ++i) {
    Hit(*car);  // the car stays and counts on every new contact
    shown.push_back(HitsShown());
  }
  EXPECT_THAT(shown, ElementsAre("5", "4", "3", "2", "1"));
  EXPECT_FALSE(store.HasKey("GameOver"));
  Hit(*car);
  // Hit returns in the frame that counted the contact, so this number matching the frame of the
  // HitOver write shows that the HUD judges after the sensor has run, not one frame later.
  const uint64_t hit_frame = rt->time().frame;
  EXPECT_EQ(store.GetString("GameOver"), "Crash");
  EXPECT_EQ(store.GetString("HitOver"), "Over");
  EXPECT_EQ(store.FrameOf("HitOver"), hit_frame);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Over");
  EXPECT_EQ(device.vibrations(), 5);
}

TEST_F(MissionTest, HitsDuringTheOpeningCutsceneAreJudgedWhenItEnds) {
  Start(3);
  hud->isPause = true;  // the opening cutscene holds the clock
  const float clock = hud->mytime;
  GameObject* car = Find("Mission/TrafficCar");
  // The pause flag holds the clock and the verdict but not the counting, so all five hits are used
  // up while the mission goes on.
  for (int i = 0; i < 5; ++i) Hit(*car);
  EXPECT_EQ(hud->carhit, 0);
  EXPECT_EQ(HitsShown(), "0");
  Seconds(1.0);
  EXPECT_FLOAT_EQ(hud->mytime, clock);
  EXPECT_FALSE(store.HasKey("GameOver"));
  EXPECT_EQ(rt->ActiveSceneName(), "Game Play");

  hud->isPause = false;  // the cutscene ends
  rt->Frame(kFrame);
  EXPECT_EQ(store.GetString("HitOver"), "Over");
  EXPECT_EQ(rt->ActiveSceneName(), "Game Over");
}

TEST_F(MissionTest, PedestriansAreKnockedDownOnceWithSlowMotionAndVibration) {
  Start(3);
  GameObject* girl = Find("Mission/Girl");
  // Kept before the hit, which switches the girl off and puts the knocked-down figure in her
  // place.
  const Vec3 where = girl->Position();
  Hit(*girl);
  EXPECT_EQ(hud->carhit, 4);
  EXPECT_FALSE(girl->active_self());
  GameObject* down = rt->Find("GirlDown");
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->Position(), where);
  EXPECT_DOUBLE_EQ(Time::Scale(), 0.5);
  Seconds(0.9);  // 0.45 s of game time
  EXPECT_DOUBLE_EQ(Time::Scale(), 0.5);
  // Now 1.1 s have passed, 0.55 s of game time at half speed. The slow motion therefore ends
  // between 0.45 and 0.55 s of game time.
  Seconds(0.2);
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);

  Hit(*Find("Mission/Girl1"));
  Hit(*Find("Mission/Man"));
  EXPECT_EQ(hud->carhit, 2);
  EXPECT_NE(rt->Find("Girl1Down"), nullptr);
  EXPECT_NE(rt->Find("ManDown"), nullptr);
  EXPECT_EQ(device.vibrations(), 3);
}

TEST_F(MissionTest, AWreckFailsFourSecondsOfGameTimeLater) {
  Start(3);
  rt->QueueContact(*player, *Find("Mission/Ravine"), true);
  Frames(2);
  EXPECT_TRUE(Shown("Canvas/FailMessages/WreckMessage"));
  EXPECT_FALSE(player->active_self());
  for (GameObject* control : hud->controls) EXPECT_FALSE(control->active_self());
  // The delay is a pending call found by its name, so renaming the method without this string
  // would break the check.
  EXPECT_TRUE(hud->IsInvoking("Delaydead"));
  Seconds(3.9);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Play");
  Seconds(0.2);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Over");
  EXPECT_EQ(store.GetString("GameOver"), "Crash");
  // "Crash" is stored for every failure; HitOver is what tells a wreck or a time-out from a
  // mission lost by hits.
  EXPECT_EQ(store.GetString("HitOver"), "NotOver");
  EXPECT_EQ(store.GetInt("Earning"), 600);
}

TEST_F(MissionTest, ThePauseMenuHoldsTheClockAndAWrecksDelayUntilResume) {
  Start(3);
  auto* settings = settingScript::instance;
  // Setting the flag is enough to start the wreck's delay; the frame after it lets the HUD see the
  // flag before the menu opens.
  hud->deadDely = true;  // a wreck just before the pause
  Frames(1);
  hud->PauseBtnFun();
  EXPECT_DOUBLE_EQ(Time::Scale(), UIManager::kPausedTimeScale);
  EXPECT_TRUE(Shown("Canvas/PauseMenu"));
  EXPECT_TRUE(hud->isPause);
  EXPECT_TRUE(hud->AudioPaused());
  EXPECT_EQ(AdsLoader::instance->last_placement, "PauseMenuAds");
  EXPECT_EQ(AdsLoader::instance->banner_position, "");
  const float clock = hud->mytime;
  // Ten seconds is well past the wreck's four, so still being in the mission shows that the delay
  // follows the scaled time and not the real one.
  Seconds(10.0);
  EXPECT_FLOAT_EQ(hud->mytime, clock);
  EXPECT_EQ(rt->ActiveSceneName(), "Game Play");

  hud->Resume();
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);
  EXPECT_FALSE(Shown("Canvas/PauseMenu"));
  EXPECT_FALSE(hud->isPause);
  EXPECT_FALSE(hud->AudioPaused());
  EXPECT_EQ(AdsLoader::instance->banner_position, "TopRight");
  EXPECT_EQ(settings->saves, 1);
  Seconds(1.0);
  EXPECT_LT(hud->mytime, clock);
  Seconds(3.0);  // the wreck's delay went on counting game time only
  EXPECT_EQ(rt->ActiveSceneName(), "Game Over");
}

TEST_F(MissionTest, SlowMotionLeavesThePauseMenusTimeScaleAlone) {
  Start(3);
  Hit(*Find("Mission/TrafficCar"));
  hud->PauseBtnFun();
  Seconds(1.0);
  // Calls the end of the slow motion by hand. It normally sets the scale back to 1, which under
  // the menu would set the game running again behind it.
  player->GetComponent<HitSensor>()->PanelCareFull();  // its end comes due under the menu
  EXPECT_DOUBLE_EQ(Time::Scale(), UIManager::kPausedTimeScale);
}

TEST_F(MissionTest, RestartReplaysTheMissionThroughTheLoadingScreen) {
  Start(3);
  hud->PauseBtnFun();
  hud->Restart();
  EXPECT_EQ(store.GetString("R"), "No");
  EXPECT_FALSE(player->active_self());
  EXPECT_TRUE(Shown("LoadingRestart"));
  // Restart gives back the time scale and the sound at once, before the new scene is in.
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);
  EXPECT_FALSE(hud->AudioPaused());
  EXPECT_EQ(AdsLoader::instance->last_placement, "Pause_RestartAds");
  auto* enter = Find("LoadingRestart/LoadButton")->GetComponent<ui::Button>();
  // The button can be pressed only when the load is ready, and the old scene stays until it is.
  ASSERT_TRUE(RunUntil([&] { return enter->interactable; }));
  EXPECT_EQ(rt->ActiveSceneName(), "Game Play");
  enter->Press();
  Frames(2);
  ASSERT_NE(UIManager::instance, nullptr);
  // Only the two addresses are compared; the old HUD went with its scene and must not be read. The
  // five hits below show that the new one starts afresh.
  EXPECT_NE(UIManager::instance, hud);
  EXPECT_EQ(UIManager::instance->levelNum, 3);
  EXPECT_EQ(UIManager::instance->carhit, 5);
}

TEST_F(MissionTest, HomeLeavesForTheHubAndKeepsTheGamePaused) {
  Start(3);
  hud->PauseBtnFun();
  hud->Home();
  EXPECT_TRUE(Shown("LoadingHome"));
  EXPECT_EQ(AdsLoader::instance->last_placement, "Pause_HomeAds");
  ASSERT_NE(LoadingManager::instance, nullptr);
  ASSERT_NE(LoadingManager::instance->operation, nullptr);
  EXPECT_EQ(LoadingManager::instance->operation->scene(), "Vehicle Selection");
  // Unlike Restart, leaving for the hub keeps the paused scale and the paused sound, so the
  // mission does not move on behind the loading screen.
  EXPECT_DOUBLE_EQ(Time::Scale(), UIManager::kPausedTimeScale);
  EXPECT_TRUE(hud->AudioPaused());
}

TEST_F(MissionTest, YesAndNoGiveTheTimeScaleBackAndYesShowsTheHomeOverlay) {
  Start(3);
  hud->PauseBtnFun();
  hud->No();
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);
  EXPECT_FALSE(Shown("LoadingHome"));
  hud->PauseBtnFun();
  hud->Yes();
  EXPECT_DOUBLE_EQ(Time::Scale(), 1.0);
  EXPECT_TRUE(Shown("LoadingHome"));
  EXPECT_EQ(rt->ActiveSceneName(), "Game Play");  // Yes itself loads nothing
}

TEST_F(MissionTest, FreeCoinVideosNeedANetwork) {
  Start(3);
  device.SetInternetReachable(false);
  hud->WatchVideo();
  EXPECT_EQ(ui::Toast::Current(), "No Internet Connection");
  // The network is checked before anything is stored, so a refused video leaves no half-made
  // request behind.
  EXPECT_FALSE(store.HasKey("FreeCash"));
  EXPECT_FALSE(store.HasKey("R"));

  device.SetInternetReachable(true);
  hud->WatchVideo();
  EXPECT_EQ(store.GetInt("FreeCash"), 1);
  EXPECT_EQ(store.GetString("R"), "Single");
  hud->WatchVideo1000();
  // The second request replaces the first: R holds one value, and it tells the two offers apart.
  EXPECT_EQ(store.GetString("R"), "Single1000");
}

TEST_F(MissionTest, LightsAndLinkButtons) {
  Start(3, 4);  // the patrol buggy carries the light set
  ASSERT_EQ(hud->truckLights, Find("Player/SirenLight"));
  ASSERT_NE(hud->truckLights, nullptr);
  EXPECT_TRUE(Shown("Canvas/HUD/LightsButton"));
  hud->LightsOffBtnFun();
  EXPECT_FALSE(hud->truckLights->active_self());
  // In spite of its name this button is shown while the lights are on and hidden while they are
  // off.
  EXPECT_FALSE(hud->LightsOnBtn->active_self());
  hud->LightsOnBtnFun();
  EXPECT_TRUE(hud->truckLights->active_self());
  EXPECT_TRUE(hud->LightsOnBtn->active_self());

  hud->MoreGames();
  hud->RateUs();  // not rated yet: the rate dialog
  EXPECT_TRUE(Shown("Canvas/Rate/RateUsBG"));
  // The stored flag alone decides which way RateUs goes. The first call opened only the dialog, so
  // exactly two addresses are expected below, the developer page first.
  store.SetInt("RateUs", 1);
  hud->RateUs();  // rated: straight to the store page
  EXPECT_THAT(device.opened_urls(),
              ElementsAre(config.GetString("store.developer_page"),
                          "market://details?id=com.missiondrive.game"));
}

// The hatchback has no light set: the lights button, with nothing to switch, is not on its HUD.
TEST_F(MissionTest, AVehicleWithoutALightSetShowsNoLightsButton) {
  Start(3, 1);
  EXPECT_EQ(hud->truckLights, nullptr);
  EXPECT_TRUE(Shown("Canvas/HUD"));
  EXPECT_FALSE(Shown("Canvas/HUD/LightsButton"));
  hud->LightsOnBtnFun();  // a stray call switches nothing and does not crash
  Find("Canvas/HUD/LightsButton")->SetActive(true);  // as the opening's hand-over shows it
  // Hiding the button once at the start would not be enough, since other code switches it on
  // later; the HUD has to hide it again in its own frame.
  Frames(1);
  EXPECT_FALSE(Shown("Canvas/HUD/LightsButton"));
}

TEST_F(MissionTest, ALevelOutsideTheTablesIsLoggedNotFatal) {
  // Start is not used because the mission is over within its first frame, and the HUD that Start
  // insists on would already be gone. Level 25 lies past the twenty entries of the tables.
  store.SetInt("CurrentLevel", 25);
  Load("Game Play");
  Frames(1);  // no time limit: the mission fails at once instead of crashing
  EXPECT_EQ(store.GetString("GameOver"), "Crash");
  EXPECT_EQ(rt->ActiveSceneName(), "Game Over");
}

}  // namespace
}  // namespace md
