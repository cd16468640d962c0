// What the player can read: visible texts, toasts and immediate labels.

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime.h"
#include "platform/ui/ui.h"
#include "tests/platform/runtime_fixture.h"

namespace md::ui {
namespace {

using md::testing::kStep;
using md::testing::RunFrames;
using md::testing::RunSeconds;
using Texts = std::vector<std::string>;

// Each test gets a fresh runtime with one root canvas. `canvas` only points at an object the
// runtime holds, so a test that loads another scene must not use it afterwards. Labels must go
// under it to be seen; a null parent makes another root, outside any canvas.
class UiTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = Add(nullptr, "Canvas");
    canvas->AddComponent<Canvas>();
  }
  GameObject* Add(GameObject* parent, const std::string& name) {
    return rt.Adopt(std::make_unique<GameObject>(name), parent);
  }
  Text* Label(GameObject* parent, const std::string& name, const std::string& text) {
    auto* t = Add(parent, name)->AddComponent<Text>();
    t->text = text;
    return t;
  }

  Runtime rt;
  GameObject* canvas = nullptr;
};

// Every label but the title fails one condition for being read, so an unwanted entry in the result
// tells which condition was missed.
TEST_F(UiTextTest, VisibleTextsLeaveOutWhatThePlayerCannotRead) {
  GameObject* panel = Add(canvas, "Panel");
  Label(panel, "Title", "Mission 3");
  Label(panel, "Blank", "");
  Label(panel, "Clear", "ghost")->color.a = 0.0f;
  Label(panel, "Off", "disabled")->SetEnabled(false);
  GameObject* hidden = Add(panel, "Hidden");
  Label(hidden, "Inner", "under a hidden parent");
  // Only the parent is switched off. The label's own flags stay on, so the answer has to come from
  // its ancestors, as with the group's alpha below.
  hidden->SetActive(false);
  GameObject* faded = Add(panel, "Faded");
  auto* fade = faded->AddComponent<CanvasGroup>();
  fade->alpha = 0.0f;
  Label(faded, "Inner", "faded out");
  auto* away = Label(panel, "Away", "off screen");
  // The shift of 500 to the left exceeds the width of 100, so no part of the label reaches the
  // screen.
  away->game_object().AddComponent<RectTransform>()->Place({0, 0}, {100, 40}, {-500, 0});
  Label(Add(nullptr, "World"), "Sign", "not on a canvas");

  EXPECT_EQ(VisibleTexts(rt), (Texts{"Mission 3"}));
  EXPECT_TRUE(IsVisible(*panel->FindChild("Title")));
  EXPECT_FALSE(IsVisible(*faded->FindChild("Inner")));
  EXPECT_FALSE(IsVisible(*hidden->FindChild("Inner")));

  fade->alpha = 0.5f;
  hidden->SetActive(true);
  EXPECT_EQ(VisibleTexts(rt), (Texts{"Mission 3", "under a hidden parent", "faded out"}));
  // Switching off the Canvas component, with its object still active, hides what is below it, the
  // panel included.
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(VisibleTexts(rt).empty());
  EXPECT_FALSE(IsVisible(*panel));
}

// --- toasts
// ---------------------------------------------------------------------------------------

TEST_F(UiTextTest, ToastShowsThenGoesAfterItsTimeEvenWhilePaused) {
  rt.Frame(kStep);
  Time::SetScale(0.0);  // the pause menu stands the game still
  Toast::Show("No Internet Connection");
  EXPECT_EQ(Toast::Current(), "No Internet Connection");
  EXPECT_EQ(VisibleTexts(rt), (Texts{"No Internet Connection"}));

  // With the time scale at 0 the toast has to count unscaled frame time. The default length is 2
  // seconds: still up at 1.9, gone after the last 0.1.
  RunSeconds(rt, 1.9);
  EXPECT_TRUE(Toast::IsShowing());
  RunSeconds(rt, 0.1);
  EXPECT_FALSE(Toast::IsShowing());
  EXPECT_TRUE(VisibleTexts(rt).empty());
  ASSERT_EQ(Toast::History().size(), 1u);
  EXPECT_EQ(Toast::History()[0].text, "No Internet Connection");
  EXPECT_DOUBLE_EQ(Toast::History()[0].seconds, 2.0);
}

TEST_F(UiTextTest, ANewToastReplacesTheOldOneAndNeitherBlocksTaps) {
  GameObject* b = Add(canvas, "Claim");
  b->AddComponent<RectTransform>()->Place({0.5f, 0.12f}, {800, 100});  // right under the notice
  b->AddComponent<Image>();
  int presses = 0;
  b->AddComponent<Button>()->AddListener([&] { ++presses; });

  Toast::Show("Sorry! No Video Available.", 5);
  RunSeconds(rt, 1.0);
  Toast::Show("No Internet Connection", 1);
  EXPECT_EQ(Toast::Current(), "No Internet Connection");
  const TapResult tap = Tap(rt, *b);
  EXPECT_TRUE(tap.ok) << tap.message;
  EXPECT_TRUE(TapAt(rt, ScreenRect(*b)->Center()).ok);
  EXPECT_EQ(presses, 2);
  // About 2.1 seconds after the first toast its 5 would not be over, but the replacement had 1
  // second from its own start.
  RunSeconds(rt, 1.1);
  EXPECT_FALSE(Toast::IsShowing()) << "the replacement's own time counts";
  EXPECT_EQ(Toast::History().size(), 2u);
}

TEST_F(UiTextTest, ToastOverlaySurvivesSceneLoads) {
  md::testing::LambdaSceneSource source;
  source.Add("Next", [] {
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::make_unique<GameObject>("Other"));
    return roots;
  });
  rt.SetSceneSource(&source);
  Toast::Show("Saved", 3);
  ASSERT_TRUE(rt.LoadSceneNow("Next"));
  // The old scene takes the fixture's canvas with it, so the one canvas counted at the end is the
  // toast's own.
  EXPECT_EQ(rt.Find("Canvas"), nullptr);
  EXPECT_EQ(VisibleTexts(rt), (Texts{"Saved"}));
  RunSeconds(rt, 3.0);
  EXPECT_FALSE(Toast::IsShowing());
  Toast::Show("Again");  // the same overlay is used again
  EXPECT_EQ(rt.FindObjectsOfType<Canvas>().size(), 1u);
}

// --- immediate labels
// -----------------------------------------------------------------------------

class FpsLabel : public Component {
 public:
  std::string text = "FPS:60";
  void OnLateUpdate() override {
    // Integer division gives the strip its height: on a 720 high screen h / 10 is 72 and the top
    // edge is 720 - 72 = 648, which is the rect the test expects.
    const int h = Screen::Height();
    ImmediateGui::Label(Rect{0, static_cast<float>(h - h / 10), static_cast<float>(Screen::Width()),
                             static_cast<float>(h / 10)},
                        text, LabelStyle{h / 10});
  }
};

TEST_F(UiTextTest, ImmediateLabelsLastForTheFrameThatDrewThem) {
  auto* fps = rt.CreateObject("Fps")->AddComponent<FpsLabel>();
  Label(canvas, "Title", "Garage");
  RunFrames(rt, 2);
  ASSERT_EQ(ImmediateGui::Labels(rt).size(), 1u) << "one per frame, not one per frame so far";
  EXPECT_EQ(ImmediateGui::Labels(rt)[0].rect, (Rect{0, 648, 1280, 72}));
  EXPECT_EQ(VisibleTexts(rt), (Texts{"Garage", "FPS:60"}));

  fps->text = "FPS:59";
  rt.Frame(kStep);
  EXPECT_EQ(VisibleTexts(rt), (Texts{"Garage", "FPS:59"}));

  // A disabled component gets no late update, so the next frame draws no label and the list is
  // empty instead of keeping the last one.
  fps->SetEnabled(false);
  rt.Frame(kStep);
  EXPECT_TRUE(ImmediateGui::Labels(rt).empty());
  EXPECT_EQ(VisibleTexts(rt), (Texts{"Garage"}));
}

}  // namespace
}  // namespace md::ui
