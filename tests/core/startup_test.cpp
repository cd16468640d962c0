// Start-up: the shipped start-up scene with its privacy gate and loader, the policy address the
// gate picks, and the second start-up screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/LoadingSplashPrivacy.h"
#include "core/PrivacyWork.h"
#include "core/Splash.h"
#include "core/keys.h"
#include "platform/config.h"
#include "platform/headless/headless_device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene_loader.h"
#include "platform/ui/ui.h"
#include "results/OnRewardedComplete.h"
#include "services/AdsLoader.h"
#include "services/ProgressReporter.h"
#include "tests/platform/runtime_fixture.h"

namespace md::testing {
namespace {

// Runs the start-up flow headless, from the privacy notice to the menu, and checks which policy
// address the gate settles on and how the splash screen loads its next scene. The fixture binds
// config, prefs and device to one runtime, and StartGame then loads the first shipped scene and
// finds the gate in it. Accepting the notice, or having accepted it earlier, puts a loader on a
// holder object, and that loader leaves for the menu after three seconds of game time. Stored
// prefs must be set before StartGame, since the gate acts on them while the scene loads. The
// splash tests use a separate fixture with scenes built in code.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.Load(std::filesystem::path(MD_CONTENT_DIR) / "config");
    Config::Bind(rt, &config);
    Prefs::Bind(rt, &prefs);
    Device::Bind(rt, &device);
  }
  // Unbinds while the runtime and the stores are all still alive.
  void TearDown() override {
    Config::Bind(rt, nullptr);
    Prefs::Bind(rt, nullptr);
    Device::Bind(rt, nullptr);
  }

  // Left out of SetUp so that a test can store prefs first. The search includes inactive objects,
  // because the gate has already hidden itself when the notice was accepted before.
  void StartGame() {
    rt.SetSceneSource(&content);
    ASSERT_TRUE(rt.LoadSceneNow(rt.SceneNameAt(0)));
    gate = rt.FindObjectOfType<PrivacyWork>(true);
    ASSERT_NE(gate, nullptr);
  }
  // Null in two cases: the holder exists but has no loader yet, or the holder has gone along with
  // its scene.
  LoadingSplashPrivacy* Loader() const {
    GameObject* holder = rt.Find("SceneLoaderObj");
    return holder ? holder->GetComponent<LoadingSplashPrivacy>() : nullptr;
  }

  ConfigStore config;
  MemoryPrefStore prefs;
  HeadlessDevice device;
  LayoutSceneSource content{MD_CONTENT_DIR};
  // Declared after the stores, the device and the scene source, so it is destroyed before them.
  Runtime rt;
  PrivacyWork* gate = nullptr;
};

TEST_F(StartupTest, FirstStartHoldsEverythingBehindTheNoticeThenMovesOnThreeSecondsAfterAccept) {
  StartGame();
  EXPECT_EQ(rt.ActiveSceneName(), "Start");
  EXPECT_DOUBLE_EQ(rt.time().time_scale, 0.0);
  EXPECT_TRUE(ui::IsVisible(gate->game_object()));
  EXPECT_EQ(gate->PrivacyPannel, &gate->game_object());
  ASSERT_NE(gate->EmptyObj, nullptr);
  EXPECT_EQ(gate->EmptyObj->name(), "SceneLoaderObj");
  EXPECT_EQ(Loader(), nullptr);

  // Thirty seconds of frames pass at time scale 0, ten times the loader's wait, and neither the
  // scene nor game time may move.
  RunSeconds(rt, 30.0);
  EXPECT_EQ(rt.ActiveSceneName(), "Start");
  EXPECT_DOUBLE_EQ(rt.time().time, 0.0);  // game time stood still

  ASSERT_TRUE(ui::Tap(rt, "PrivacyCanvas/Panel/Accept").ok);
  EXPECT_DOUBLE_EQ(rt.time().time_scale, 1.0);
  EXPECT_EQ(keys::kPrivacyPanel.Get(), 1);
  EXPECT_FALSE(gate->game_object().active_self());
  ASSERT_NE(Loader(), nullptr);
  gate->AcceptPrivacy();  // pressed again somehow: still one loader
  // The loader is the holder's only component; a second accept that added another would make this
  // 2.
  EXPECT_EQ(gate->EmptyObj->components().size(), 1u);

  rt.Frame(kStep);  // the loader starts
  // The two runs bracket the wait: 2.95 s is still short of three seconds, and 2.95 + 0.1 = 3.05 s
  // is past it.
  RunSeconds(rt, 2.95);
  EXPECT_EQ(rt.ActiveSceneName(), "Start");
  RunSeconds(rt, 0.1);
  EXPECT_EQ(rt.ActiveSceneName(), "Menu");
  EXPECT_EQ(rt.Find("SceneLoaderObj"), nullptr);  // the loader went with its scene
  // The ad services came along and stayed one.
  ASSERT_NE(AdsLoader::instance, nullptr);
  EXPECT_EQ(AdsLoader::instance->game_object().GetComponent<OnRewardedComplete>(),
            OnRewardedComplete::instance);
  EXPECT_EQ(rt.FindObjectsOfType<AdsLoader>().size(), 1u);
}

TEST_F(StartupTest, SecondStartSkipsTheNoticeAndMovesOnAfterThreeSeconds) {
  // Stored before the scene loads, so the gate finds the notice already accepted, hides itself and
  // adds the loader with no tap.
  keys::kPrivacyPanel.Set(1);
  StartGame();
  EXPECT_DOUBLE_EQ(rt.time().time_scale, 1.0);
  EXPECT_FALSE(gate->game_object().active_self());
  EXPECT_NE(Loader(), nullptr);
  RunSeconds(rt, 2.95);
  EXPECT_EQ(rt.ActiveSceneName(), "Start");
  RunSeconds(rt, 0.1);
  EXPECT_EQ(rt.ActiveSceneName(), "Menu");
  // What start-up keeps for every scene counts the levels of the level table.
  const auto* reporter = rt.FindObjectOfType<ProgressReporter>(true);
  ASSERT_NE(reporter, nullptr);
  EXPECT_EQ(reporter->levelCount, 20);
}

TEST_F(StartupTest, LeavingWithTheNoticeStillUpDoesNotFreezeTheGame) {
  StartGame();
  ASSERT_DOUBLE_EQ(rt.time().time_scale, 0.0);
  // Nobody accepts here, so the time scale of 0 set by the notice has to be lifted as its scene is
  // left; otherwise the menu would stand still.
  ASSERT_TRUE(rt.LoadSceneNow("Menu"));  // a debug jump (--scene) past the gate
  EXPECT_DOUBLE_EQ(rt.time().time_scale, 1.0);
}

TEST_F(StartupTest, PolicyButtonOpensTheConfiguredAddress) {
  StartGame();
  rt.Frame(kStep);
  EXPECT_EQ(gate->PrivacyURL, config.GetString("privacy.urls.account1"));
  ASSERT_TRUE(ui::Tap(rt, "PrivacyCanvas/Panel/ReadPolicy").ok);
  ASSERT_EQ(device.opened_urls().size(), 1u);
  EXPECT_EQ(device.opened_urls()[0], gate->PrivacyURL);
  EXPECT_TRUE(gate->game_object().active_self());  // reading the policy does not accept it
  EXPECT_DOUBLE_EQ(rt.time().time_scale, 0.0);
}

// One row: what the configuration says, what the layout says, and the address that must result. An
// empty url means that no page opens.
struct AccountCase {
  const char* configured;  // privacy.account, or nullptr for none set
  PrivacyAccount layout;
  const char* url;  // expected PrivacyURL
};

class PolicyAccounts : public StartupTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(PolicyAccounts, ConfigurationChoosesTheAccountAndTheLayoutIsTheFallback) {
  const AccountCase& row = GetParam();
  ConfigStore own;  // only the addresses, so privacy.account is unset unless the row sets it
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    own.Override("privacy.urls.account" + n, "https://example.com/policy" + n);
  }
  if (row.configured) own.Override("privacy.account", row.configured);
  // Replaces the fixture's store, whose shipped settings could otherwise decide the account.
  Config::Bind(rt, &own);
  Log::ClearJournal();

  GameObject* panel = rt.CreateObject("Panel");
  // Kept inactive while the component is added, so that SelectedAccountName is in place before the
  // gate wakes and picks its address.
  panel->SetActive(false);
  auto* work = panel->AddComponent<PrivacyWork>();
  work->SelectedAccountName = row.layout;
  panel->SetActive(true);
  rt.Frame(kStep);
  EXPECT_EQ(work->PrivacyURL, row.url);
  EXPECT_EQ(work->SelectedAccountName, row.layout);  // the layout's value is never rewritten
  // A warning is due only when a value is set and does not parse: "Account4" fails on its capital
  // letter, while an unset account is no mistake.
  const bool misspelt = row.configured && !PrivacyWork::ParseAccount(row.configured);
  bool warned = false;
  for (const auto& rec : Log::Journal()) {
    warned |= rec.level == LogLevel::kWarning && rec.text.find("privacy.account") != std::string::npos;
  }
  EXPECT_EQ(warned, misspelt);

  work->VisitWeb();
  EXPECT_EQ(device.opened_urls().size(), std::string(row.url).empty() ? 0u : 1u);
  // The local store dies at the end of this body, before TearDown runs, so it is unbound here to
  // keep the runtime from pointing at a destroyed object.
  Config::Bind(rt, nullptr);
}

// A configured account beats the layout: account3 wins over account1. "none" counts as a real
// choice, so it gives no address even though the layout names account2.
INSTANTIATE_TEST_SUITE_P(
    Accounts, PolicyAccounts,
    ::testing::Values(
        AccountCase{"account3", PrivacyAccount::account1, "https://example.com/policy3"},
        AccountCase{nullptr, PrivacyAccount::account2, "https://example.com/policy2"},
        AccountCase{"none", PrivacyAccount::account2, ""},
        AccountCase{nullptr, PrivacyAccount::none, ""},
        // a misspelt account is reported and the layout's choice stands
        AccountCase{"Account4", PrivacyAccount::account5, "https://example.com/policy5"}));

// --- the second start-up screen ---------------------------------------------------------------

class SplashTest : public ::testing::Test {
 protected:
  // Registers only the splash scene; each test decides whether the scene it leads to exists.
  void SetUp() override {
    source.Add("Splash", [] {
      std::vector<std::unique_ptr<GameObject>> roots;
      roots.push_back(std::make_unique<GameObject>("Splash"));
      roots.back()->AddComponent<Splash>();
      return roots;
    });
    rt.SetSceneSource(&source);
  }
  // Declared before the runtime, which holds a pointer to it, so it outlives the runtime.
  LambdaSceneSource source;
  Runtime rt;
};

TEST_F(SplashTest, LoadsVehicleSelectionInTheBackgroundTwoSecondsAfterItStarts) {
  source.Add(
      "Vehicle Selection",
      [] {
        std::vector<std::unique_ptr<GameObject>> roots;
        roots.push_back(std::make_unique<GameObject>("Hub"));
        return roots;
      },
      5);
  ASSERT_TRUE(rt.LoadSceneNow("Splash"));
  RunSeconds(rt, 2.0);
  EXPECT_EQ(rt.ActiveSceneName(), "Splash");
  RunFrames(rt, 2 + 5);  // the wait ends, then the background build takes its five frames
  EXPECT_EQ(rt.ActiveSceneName(), "Vehicle Selection");
}

// "Vehicle Selection" is never registered here, so the load that follows the two-second wait has
// nothing to build and fails.
TEST_F(SplashTest, AFailedLoadIsLoggedAndTheSplashStays) {
  Log::ClearJournal();
  ASSERT_TRUE(rt.LoadSceneNow("Splash"));
  // Long enough for the two-second wait to end and the failure to be handled.
  RunSeconds(rt, 3.0);
  EXPECT_EQ(rt.ActiveSceneName(), "Splash");
  bool logged = false;
  for (const auto& rec : Log::Journal()) {
    logged |= rec.level == LogLevel::kError && rec.text.find("Splash") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  EXPECT_EQ(rt.PendingRoutineWaits(), 0u);  // it stopped waiting for a load that never comes
}

}  // namespace
}  // namespace md::testing
