// Interface effects: typewriters, fades, fill bars, the pref-bound button, the frame-rate label.

#include "effects/FadeIn.h"
#include "effects/FadeOut.h"
#include "effects/FpsDisplay.h"
#include "effects/IntrectableOff.h"
#include "effects/Typing.h"
#include "effects/UiTextAnimatorScript.h"
#include "effects/specbaranimator.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/ui/strings.h"
#include "platform/ui/ui.h"
#include "tests/platform/runtime_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace md::testing {
namespace {

class EffectsTest : public ::testing::Test {
 protected:
  // Binds the in-memory store before the test body runs, so a component that reads a preference on
  // its first frame finds the values set by the test.
  void SetUp() override { Prefs::Bind(rt, &store); }

  GameObject* TextObject(const std::string& text) {
    auto tree = std::make_unique<GameObject>("Label");
    tree->AddComponent<ui::Text>()->text = text;
    return rt.Adopt(std::move(tree));
  }

  // Declared before rt so that it outlives it: members are destroyed in reverse order, and the
  // binding was given this store's address.
  MemoryPrefStore store;
  Runtime rt;
};

TEST_F(EffectsTest, TyperWaitsThenTypesOneCharacterPerDelay) {
  GameObject* o = TextObject("");
  auto* typing = o->AddComponent<Typing>();
  typing->typingDelay = 0.1f;
  auto* text = o->GetComponent<ui::Text>();
  typing->Typer("abc", 1.0f);
  std::vector<std::string> seen;
  // Sixteen steps make 1.6 s: the 1.0 s wait, about 0.3 s for three letters, and some to spare.
  for (int i = 0; i < 16; ++i) {
    RunSeconds(rt, 0.1);
    // Keeps a text just when it differs from the last one, so the whole wait shrinks to a single
    // empty entry.
    if (seen.empty() || seen.back() != text->text) seen.push_back(text->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "ab", "abc"}));
  typing->TypeOff();
  RunSeconds(rt, 0.5);
  EXPECT_EQ(text->text, "");
}

TEST_F(EffectsTest, TyperTypesInThePlayersLanguageAWholeLetterAtATime) {
  std::string why;
  ASSERT_TRUE(Strings::Use(rt, std::filesystem::path(MD_CONTENT_DIR) / "lang", "es", &why)) << why;
  GameObject* o = TextObject("");
  auto* typing = o->AddComponent<Typing>();
  typing->typingDelay = 0.1f;
  auto* text = o->GetComponent<ui::Text>();
  typing->Typer("GOT IT", 0.0f);
  std::vector<std::string> seen;
  // Twelve steps of 0.1 s are enough for the nine letters of ENTENDIDO; with the empty text at the
  // first sample that makes ten entries.
  for (int i = 0; i < 12; ++i) {
    RunSeconds(rt, 0.1);
    if (seen.empty() || seen.back() != text->text) seen.push_back(text->text);
  }
  EXPECT_EQ(seen.back(), "ENTENDIDO");
  EXPECT_EQ(seen.size(), 10u);  // empty, then one letter a step
  typing->Typer("WELCOME, DRIVER!", 0.0f);
  RunSeconds(rt, 0.15);
  EXPECT_EQ(text->text, "\xC2\xA1");  // the opening mark whole, both of its bytes
}

TEST_F(EffectsTest, AuthoredTextTypesInOnEveryShowingFromEmpty) {
  auto tree = std::make_unique<GameObject>("Story");
  tree->AddComponent<ui::Text>()->text = "0123456789";
  tree->AddComponent<UiTextAnimatorScript>();
  // Hidden before it is adopted, so the first showing is the SetActive below and not the adoption.
  tree->SetActive(false);
  GameObject* o = rt.Adopt(std::move(tree));
  auto* text = o->GetComponent<ui::Text>();
  o->SetActive(true);
  EXPECT_EQ(text->text, "0");  // the first character goes in at once
  RunSeconds(rt, 0.15);
  const std::string half = text->text;
  EXPECT_GT(half.size(), 2u);
  EXPECT_LT(half.size(), 10u);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(text->text, "0");
  RunSeconds(rt, 0.31);
  EXPECT_EQ(text->text, "0123456789");
}

TEST_F(EffectsTest, SplashFadeOutBeginsBeforeTheFadeInEnds) {
  auto tree = std::make_unique<GameObject>("Splash");
  auto* image = tree->AddComponent<ui::Image>();
  auto* fade = tree->AddComponent<FadeIn>();
  fade->splashImage = image;
  fade->time = 2.0f;
  rt.Adopt(std::move(tree));
  // Samples fall at 1.5 s, 2.0 s and 3.6 s. With a fade time of 2 s, an alpha that has dropped by
  // 2.0 s proves the fade-out cut in early.
  RunSeconds(rt, 1.5);
  const float peak = image->color.a;
  EXPECT_GT(peak, 0.5f);
  EXPECT_LT(peak, 1.0f);  // never fully opaque
  RunSeconds(rt, 0.5);
  EXPECT_LT(image->color.a, peak);
  RunSeconds(rt, 1.6);
  EXPECT_NEAR(image->color.a, 0.0f, 1e-4f);
  EXPECT_TRUE(image->game_object().active_self());  // FadeIn leaves it shown
}

TEST_F(EffectsTest, FadeOutHidesTheImageAfterItsTime) {
  auto tree = std::make_unique<GameObject>("Splash");
  auto* image = tree->AddComponent<ui::Image>();
  auto* fade = tree->AddComponent<FadeOut>();
  fade->splashImage = image;
  GameObject* o = rt.Adopt(std::move(tree));
  rt.time().time_scale = 0.0;  // game time: nothing moves while paused
  // Two seconds outlast the 1.1 s that hide the image further down, so a fade on real time would
  // be caught here.
  RunSeconds(rt, 2.0);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  rt.time().time_scale = 1.0;
  RunSeconds(rt, 1.1);
  EXPECT_FALSE(o->active_self());
}

TEST_F(EffectsTest, StatBarFillsAtOneBarPerSecondEachTimeItIsShown) {
  auto tree = std::make_unique<GameObject>("Bar");
  auto* image = tree->AddComponent<ui::Image>();
  tree->AddComponent<specbaranimator>()->fillAmount = 0.6f;
  GameObject* o = rt.Adopt(std::move(tree));
  RunSeconds(rt, 0.3);
  EXPECT_NEAR(image->fillAmount, 0.3f, 0.02f);
  // By the next check 0.7 s have passed, which at one bar per second would give 0.7; the exact 0.6
  // shows the fill stops at its target.
  RunSeconds(rt, 0.4);
  EXPECT_FLOAT_EQ(image->fillAmount, 0.6f);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_FLOAT_EQ(image->fillAmount, 0.0f);
}

TEST_F(EffectsTest, PrefBoundButtonIsSwitchedOffOnlyByOne) {
  // The value 2 tells a test for exactly 1 from a test for any non-zero value.
  for (int value : {0, 1, 2}) {
    store.SetInt("RateUs", value);
    auto tree = std::make_unique<GameObject>("Rate");
    auto* button = tree->AddComponent<ui::Button>();
    tree->AddComponent<IntrectableOff>()->prefname = "RateUs";
    rt.Adopt(std::move(tree));
    rt.Frame(kStep);
    EXPECT_EQ(button->interactable, value != 1) << value;
    // Each new value calls for the opposite state: 0 becomes 1, 1 becomes 0 and 2 becomes 1, so a
    // second reading would show.
    store.SetInt("RateUs", value == 1 ? 0 : 1);  // read once: a later change does nothing
    rt.Frame(kStep);
    EXPECT_EQ(button->interactable, value != 1) << value;
  }
}

TEST_F(EffectsTest, FrameRateHoldsWhilePausedThenAveragesOverThePause) {
  auto* fps = rt.CreateObject("Fps")->AddComponent<FpsDisplay>();
  RunSeconds(rt, 1.0);
  EXPECT_NEAR(fps->fps, 60, 1);
  rt.time().time_scale = 0.0;
  RunFrames(rt, 60);
  EXPECT_NEAR(fps->fps, 60, 1);
  rt.time().time_scale = 1.0;
  // For example, 60 paused frames and 15 running ones over 0.25 s of game time come to 300 a
  // second, well over the bound.
  RunSeconds(rt, 0.25);
  // The frames of the pause are divided by the game time since the last update.
  EXPECT_GT(fps->fps, 100);
  bool labelled = false;
  for (const auto& label : ui::ImmediateGui::Labels()) {
    // rfind from position 0 can match just at the start, so this is a prefix test.
    labelled |= label.text.rfind("FPS:", 0) == 0 && label.style.fontSize == 72;
  }
  EXPECT_TRUE(labelled);
}

}  // namespace
}  // namespace md::testing
