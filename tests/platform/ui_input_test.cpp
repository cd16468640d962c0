// UI input: hit testing, taps by object and by point, pointer routing, and the controls that
// take them (buttons, sliders, scroll bars) with their layout fields and bindings.

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace md::ui {

// A game component the layouts bind to.
class UiProbe : public Component {
 public:
  // Names the operations that bindings can call; the text after the dot in "UiProbe.Hit" is one of
  // these.
  static void Describe(ClassBuilder<UiProbe>& c) {
    c.Op("Hit", &UiProbe::Hit);
    c.Op("Count", &UiProbe::Count);
    c.Op("Volume", &UiProbe::Volume);
    c.Op("Level", &UiProbe::Level);
    c.Op("Explode", &UiProbe::Explode);
  }
  // Each operation but Explode leaves one entry in `calls`, so a test can compare which ran, in
  // what order and with which argument.
  void Hit(std::string what) { calls.push_back("Hit:" + what); }
  void Count() { calls.push_back("Count"); }
  // std::to_string writes a float with six decimals, so -60 is recorded as "Volume:-60.000000",
  // while Level records the same value as "Level:-60".
  void Volume(float v) { calls.push_back("Volume:" + std::to_string(v)); }
  void Level(int v) { calls.push_back("Level:" + std::to_string(v)); }
  // Throws without recording anything, to show what a failing binding does to the ones after it.
  void Explode() { throw std::runtime_error("boom"); }
  std::vector<std::string> calls;
};
MD_COMPONENT(UiProbe);

namespace {

// Reads layout fields the way the scene loader does: through the registry, references last.
class LayoutReader final : public FieldContext {
 public:
  explicit LayoutReader(Runtime& rt) : rt_(rt) {}
  // Looks the field up by name in the component's class info and lets the field's own reader parse
  // the value, with this object as its context. References that the reader put off through Defer
  // are resolved before Set returns, so a test can check the component straight afterwards. An
  // unknown field fails the test and leaves the component untouched, but the assertion returns
  // only from Set: the caller carries on.
  void Set(Component& c, const std::string& field, const Json& value) {
    const FieldInfo* f = c.class_info() ? c.class_info()->FindField(field) : nullptr;
    ASSERT_NE(f, nullptr) << c.TypeName() << " has no field " << field;
    f->read(c, value, *this);
    // A step may add errors but must not call Defer, since growing the vector would invalidate
    // this loop.
    for (auto& step : deferred_) step();
    deferred_.clear();
  }
  // Errors are collected instead of thrown, so one test can set several bad values and then check
  // all the messages by position.
  void Fail(std::string message) override { errors.push_back(std::move(message)); }
  void Defer(std::function<void()> step) override { deferred_.push_back(std::move(step)); }
  // An unknown path gives null and leaves the runtime's own explanation in `errors`.
  GameObject* ResolvePath(std::string_view path) override {
    std::string error;
    GameObject* o = rt_.Find(path, &error);
    if (!o) Fail(error);
    return o;
  }
  // Gives null for any name and records no error, so `errors` says nothing about template
  // references.
  const Template* ResolveTemplate(std::string_view) override { return nullptr; }

  std::vector<std::string> errors;

 private:
  Runtime& rt_;
  std::vector<std::function<void()>> deferred_;
};

class UiInputTest : public ::testing::Test {
 protected:
  // "Game" stands outside the canvas as a root object; layout bindings name it as their target and
  // end up at `probe`.
  void SetUp() override {
    canvas = Add(nullptr, "Canvas");
    canvas->AddComponent<Canvas>();
    probe = Add(nullptr, "Game")->AddComponent<UiProbe>();
  }

  // Hands a new object to the runtime, which owns it from then on; a null parent makes it a root.
  GameObject* Add(GameObject* parent, const std::string& name) {
    return rt.Adopt(std::make_unique<GameObject>(name), parent);
  }
  // A button with an image, centred at `centre` (screen pixels) with the given size.
  GameObject* MakeButton(GameObject* parent, const std::string& name, Vec2 centre = {640, 360},
                         Vec2 size = {200, 80}) {
    GameObject* o = Add(parent, name);
    // The anchor is the parent's top left corner and offsets count upwards, so the y of a screen
    // position is negated: centre (640, 360) becomes offset (640, -360). Under a parent that does
    // not start at the screen's top left, `centre` is relative to that parent.
    o->AddComponent<RectTransform>()->Place({0, 1}, size, {centre.x, -centre.y});
    o->AddComponent<Image>();
    // `name` is captured by value because the listener outlives this call. Each press adds the
    // name to `presses`, which is how the tests count presses.
    o->AddComponent<Button>()->AddListener([this, name] { presses.push_back(name); });
    return o;
  }
  GameObject* FullScreen(GameObject* parent, const std::string& name) {
    GameObject* o = Add(parent, name);
    o->AddComponent<RectTransform>()->Stretch();
    o->AddComponent<Image>()->color = Color(0, 0, 0, 0);  // invisible, still a raycast target
    return o;
  }

  Runtime rt;
  GameObject* canvas = nullptr;
  UiProbe* probe = nullptr;
  std::vector<std::string> presses;
};

// --- hit testing
// ----------------------------------------------------------------------------------

TEST_F(UiInputTest, HitTestFindsTheTopmostTargetInDrawingOrder) {
  GameObject* panel = FullScreen(canvas, "Panel");
  GameObject* first = MakeButton(panel, "First");
  GameObject* second = MakeButton(panel, "Second", {700, 360});
  GameObject* label = Add(second, "Label");
  label->AddComponent<Text>()->text = "Go";  // texts take no taps by default

  // First covers x 540 to 740 and Second 600 to 800, both y 320 to 400. So 560 lies on First
  // alone, 650 lies on both, and (100, 100) has only the panel. Label fills Second but is passed
  // over.
  EXPECT_EQ(HitTest(rt, {560, 360}), first);
  EXPECT_EQ(HitTest(rt, {650, 360}), second) << "a later sibling is drawn above";
  EXPECT_EQ(HitTest(rt, {100, 100}), panel);
  EXPECT_EQ(HitTest(rt, {-5, 100}), nullptr) << "off screen";

  GameObject* icon = MakeButton(second, "Icon", {100, 40}, {20, 20});  // at the centre of Second
  EXPECT_EQ(HitTest(rt, {700, 360}), icon) << "a child is drawn above its parent";

  // A canvas with a higher sort order is above, whenever it was made.
  GameObject* under = Add(nullptr, "Under");
  // -1 puts this canvas below the first one although it was made later. Lowering the first canvas
  // to -2 then swaps the two, without either being rebuilt.
  under->AddComponent<Canvas>()->sortOrder = -1;
  FullScreen(under, "Backdrop");
  EXPECT_EQ(HitTest(rt, {700, 360}), icon);
  canvas->GetComponent<Canvas>()->sortOrder = -2;
  EXPECT_EQ(HitTest(rt, {700, 360})->name(), "Backdrop");
}

// --- tapping by object
// ----------------------------------------------------------------------------

struct BlockCase {
  // One way of changing a full-screen blocker, and whether taps on the button below it should then
  // get through.
  const char* name;
  std::function<void(GameObject* blocker)> arrange;
  bool tap_goes_through;
};

class Blocking : public UiInputTest, public ::testing::WithParamInterface<BlockCase> {};

// Overlay is added after the button, so its blocker is drawn above and covers it until `arrange`
// changes something. The same expectation holds for a tap by object and a tap by point.
TEST_P(Blocking, FullScreenBlockerStopsTapsAndTapAtUnlessItLetsThemThrough) {
  GameObject* button = MakeButton(canvas, "Play");
  GameObject* overlay = Add(canvas, "Overlay");
  GameObject* blocker = FullScreen(overlay, "Blocker");
  GetParam().arrange(blocker);

  const TapResult by_object = Tap(rt, *button);
  const TapResult by_point = TapAt(rt, {640, 360});
  if (GetParam().tap_goes_through) {
    EXPECT_TRUE(by_object.ok) << by_object.message;
    EXPECT_TRUE(by_point.ok) << by_point.message;
    // Two entries, one from each kind of tap; neither may press twice.
    EXPECT_EQ(presses, (std::vector<std::string>{"Play", "Play"}));
  } else {
    EXPECT_FALSE(by_object.ok);
    EXPECT_NE(by_object.message.find("covered"), std::string::npos) << by_object.message;
    // The refusal has to name the covering object by its full quoted path, so that a failed tap
    // can be traced to its cause.
    EXPECT_NE(by_object.message.find("\"Canvas/Overlay/Blocker\""), std::string::npos)
        << by_object.message;
    EXPECT_FALSE(by_point.ok);
    EXPECT_TRUE(presses.empty());
  }
}

// Some cases change the blocker itself, others its parent Overlay. The group with blocksRaycasts
// off sits on Overlay, which shows that the setting reaches down to children. SetSiblingIndex(0)
// moves Overlay ahead of the button, so that the button is drawn last. The final lambda turns
// `name` into part of the test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Ui, Blocking,
    ::testing::Values(
        BlockCase{"TransparentImageBlocks", [](GameObject*) {}, false},
        BlockCase{
            "GroupWithoutRaycastBlockingLetsThrough",
            [](GameObject* b) { b->parent()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
            true},
        BlockCase{"HiddenBlockerLetsThrough", [](GameObject* b) { b->SetActive(false); }, true},
        BlockCase{"NonRaycastImageLetsThrough",
                  [](GameObject* b) { b->GetComponent<Image>()->raycastTarget = false; }, true},
        BlockCase{"DisabledImageLetsThrough",
                  [](GameObject* b) { b->GetComponent<Image>()->SetEnabled(false); }, true},
        BlockCase{"FadedOutGroupLetsThrough",
                  [](GameObject* b) { b->AddComponent<CanvasGroup>()->alpha = 0.0f; }, true},
        BlockCase{"BlockerDrawnBelowDoesNotCover",
                  [](GameObject* b) { b->parent()->SetSiblingIndex(0); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One reason for a tap to be refused, and the piece of text that must appear in the message.
struct RefusalCase {
  const char* name;
  std::function<void(GameObject* button)> arrange;
  const char* message_part;
};

class TapRefusal : public UiInputTest, public ::testing::WithParamInterface<RefusalCase> {};

// Checks that a refusal reports its reason and has no side effect. The tap by point at the
// button's usual centre has to fail as well, so the two ways of tapping agree.
TEST_P(TapRefusal, TapFailsWithAClearMessageAndPressesNothing) {
  GameObject* group = Add(canvas, "Menu");
  GameObject* button = MakeButton(group, "Accept");
  GetParam().arrange(button);
  const TapResult r = Tap(rt, *button);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find(GetParam().message_part), std::string::npos) << r.message;
  EXPECT_TRUE(presses.empty());
  EXPECT_FALSE(TapAt(rt, {640, 360}).ok);
}

// The reason may lie on the button, on the Menu above it or on the canvas two levels up. Where an
// ancestor is to blame the message may have to name it: a hidden parent must be reported as
// "Canvas/Menu" being inactive, not just as a hidden button.
INSTANTIATE_TEST_SUITE_P(
    Ui, TapRefusal,
    ::testing::Values(
        RefusalCase{"OwnFlagOff",
                    [](GameObject* b) { b->GetComponent<Button>()->interactable = false; },
                    "\"Canvas/Menu/Accept\" is not interactable"},
        RefusalCase{
            "GroupAboveNotInteractable",
            [](GameObject* b) { b->parent()->AddComponent<CanvasGroup>()->interactable = false; },
            "CanvasGroup on \"Canvas/Menu\""},
        RefusalCase{"HiddenParent", [](GameObject* b) { b->parent()->SetActive(false); },
                    "is hidden (\"Canvas/Menu\" is inactive)"},
        RefusalCase{"HiddenItself", [](GameObject* b) { b->SetActive(false); }, "is hidden"},
        RefusalCase{"ButtonComponentDisabled",
                    [](GameObject* b) { b->GetComponent<Button>()->SetEnabled(false); },
                    "Button is disabled"},
        RefusalCase{"GroupAlphaZero",
                    [](GameObject* b) { b->parent()->AddComponent<CanvasGroup>()->alpha = 0.0f; },
                    "not visible"},
        RefusalCase{
            "CanvasDisabled",
            [](GameObject* b) { b->parent()->parent()->GetComponent<Canvas>()->SetEnabled(false); },
            "not visible"},
        RefusalCase{"OwnGroupTakesNoRaycasts",
                    [](GameObject* b) { b->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
                    "takes no taps"},
        RefusalCase{"OffScreen",
                    [](GameObject* b) {
                      // The button is 200 wide and anchored at the left edge, so this puts it at x
                      // -600 to -400, wholly off screen.
                      b->GetComponent<RectTransform>()->anchoredPosition = {-500, 0};
                    },
                    "outside the visible area"}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture is a raycast target, but that alone does not make it tappable. A path that leads
// nowhere comes back as a failed result too.
TEST_F(UiInputTest, TapNeedsAButton) {
  GameObject* picture = FullScreen(canvas, "Picture");
  const TapResult r = Tap(rt, *picture);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "\"Canvas/Picture\" has no Button");
  EXPECT_FALSE(Tap(rt, "Canvas/Nowhere").ok);
}

TEST_F(UiInputTest, TappingAButtonByPathRunsItsLayoutBindingsThenListeners) {
  GameObject* panel = Add(canvas, "Panel");
  GameObject* button = MakeButton(panel, "LoadButton");
  LayoutReader layout(rt);
  // Only the first binding has an "arg"; Hit takes it as its string, while Count needs none. The
  // target path is looked up through LayoutReader::ResolvePath.
  layout.Set(*button->GetComponent<Button>(), "onClick",
             Json::parse(R"([{"target": "Game", "call": "UiProbe.Hit", "arg": "Game Play"},
                             {"target": "Game", "call": "UiProbe.Count"}])"));
  ASSERT_TRUE(layout.errors.empty()) << layout.errors.front();

  GameObject* found = rt.Find("Canvas/Panel/LoadButton");
  ASSERT_EQ(found, button);
  ASSERT_TRUE(Tap(rt, *found).ok);
  // Bindings run in the order in which the layout lists them.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit:Game Play", "Count"}));
  EXPECT_EQ(presses, (std::vector<std::string>{"LoadButton"}));
}

TEST_F(UiInputTest, AThrowingBindingOrListenerIsLoggedAndTheOthersStillRun) {
  auto* button = MakeButton(canvas, "Danger")->GetComponent<Button>();
  // These bindings are built directly, without a layout. In each list a call that throws comes
  // before one that must still run.
  button->onClick.push_back(OpBinding{&probe->game_object(), "UiProbe", "Explode", {}});
  button->onClick.push_back(OpBinding{&probe->game_object(), "UiProbe", "Count", {}});
  button->AddListener([] { throw std::runtime_error("listener failed"); });
  button->AddListener([this] { presses.push_back("after"); });
  // The journal is shared, so older records are dropped to keep the count below to this one tap.
  Log::ClearJournal();

  ASSERT_TRUE(Tap(rt, button->game_object()).ok);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Count"}));
  // "Danger" comes from the listener that MakeButton adds itself, which runs ahead of the two
  // added here.
  EXPECT_EQ(presses, (std::vector<std::string>{"Danger", "after"}));
  // One record for the binding and one for the listener. Both must name the button's path, so that
  // the log tells which button was at fault.
  int errors = 0;
  for (const LogRecord& r : Log::Journal()) {
    if (r.level == LogLevel::kError && r.text.find("Canvas/Danger") != std::string::npos) ++errors;
  }
  EXPECT_EQ(errors, 2);
}

TEST_F(UiInputTest, ButtonListenersCanBeRemovedAndAddedWhilePressing) {
  auto* button = MakeButton(canvas, "B")->GetComponent<Button>();
  // Drops the listener from MakeButton, so that only the ones below take part.
  button->RemoveAllListeners();
  int runs = 0;
  // Declared before the lambda because the id is known only once AddListener has returned; the
  // lambda reads it by reference when it runs.
  uint64_t self = 0;
  // The listener still uses its captures after removing itself, so Press has to keep it alive
  // until it returns. The first press adds 1. The second runs only the new listener, which adds
  // 10, giving 11; had the first one stayed, the sum would be 12.
  self = button->AddListener([&] {
    ++runs;
    button->RemoveListener(self);
    button->AddListener([&] { runs += 10; });
  });
  button->Press();
  EXPECT_EQ(runs, 1) << "a listener added during a press waits for the next one";
  button->Press();
  EXPECT_EQ(runs, 11);
}

// --- taps by point and pointer routing
// ------------------------------------------------------------

TEST_F(UiInputTest, TapAtWalksUpFromTheHitToTheNearestButton) {
  GameObject* button = MakeButton(canvas, "Buy");
  GameObject* icon = Add(button, "Icon");
  // Centred on the button, so the tap point hits the icon, which has no Button of its own. The
  // search then goes up to its parent "Buy".
  icon->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {40, 40});
  icon->AddComponent<Image>();
  ASSERT_TRUE(TapAt(rt, {640, 360}).ok);  // lands on the icon
  EXPECT_EQ(presses, (std::vector<std::string>{"Buy"}));

  // The picture now covers the button and has no Button on the way up to the canvas. The tap ends
  // there and does not fall through to "Buy" underneath.
  FullScreen(canvas, "Picture");
  const TapResult r = TapAt(rt, {640, 360});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("not part of a button"), std::string::npos) << r.message;
}

TEST_F(UiInputTest, PointerPressesOnReleaseOverTheSameButtonAndShowsThePressedState) {
  auto* button = MakeButton(canvas, "Ok")->GetComponent<Button>();
  // Going down only changes the look of the button; the press itself waits for the release.
  PointerDown(rt, {640, 360});
  EXPECT_EQ(button->VisualState(), SelectionState::Pressed);
  EXPECT_TRUE(presses.empty());
  // A few pixels off, but still inside the button's x 540 to 740 and y 320 to 400, so the press
  // counts.
  PointerUp(rt, {645, 362});
  EXPECT_EQ(presses, (std::vector<std::string>{"Ok"}));
  EXPECT_EQ(button->VisualState(), SelectionState::Normal);

  PointerDown(rt, {640, 360});
  PointerUp(rt, {10, 10});  // slid off before letting go
  EXPECT_EQ(presses.size(), 1u);

  PointerDown(rt, {640, 360});
  // Hiding drops the hold at once. Showing the button again before the release does not bring it
  // back, so the count stays at 1.
  button->game_object().SetActive(false);  // hidden while held: let go of it
  EXPECT_FALSE(button->IsPressed());
  button->game_object().SetActive(true);
  PointerUp(rt, {640, 360});
  EXPECT_EQ(presses.size(), 1u);
}

TEST_F(UiInputTest, DraggingInsideAScrollViewScrollsItInsteadOfPressing) {
  GameObject* view = Add(canvas, "View");
  view->AddComponent<RectTransform>()->Place({0, 1}, {400, 200}, {0, 0}, {0, 1});
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->vertical = false;
  GameObject* content = Add(view, "Content");
  content->AddComponent<RectTransform>()->Place({0, 1}, {1200, 200}, {0, 0}, {0, 1});
  scroll->content = content->GetComponent<RectTransform>();
  // The content is 800 wider than the view, so 0.5 shifts it left by 400. Level1, at 600 in the
  // content, then has its centre at x 200 on screen, right under the pointer.
  scroll->SetNormalizedPosition({0.5f, 0});
  MakeButton(content, "Level1", {600, 100},
             {100, 100});  // in content space; the view shows 400..800

  PointerDown(rt, {200, 100});
  PointerMove(rt, {205, 100});  // within the threshold: still a press
  PointerMove(rt, {120, 100});  // a drag of 80 px to the left
  PointerUp(rt, {120, 100});
  EXPECT_TRUE(presses.empty());
  // From the press at 200 to 120 makes 80 px out of 800 to scroll, so 0.5 becomes 0.6. Once the
  // gesture has become a drag, the release no longer presses the button.
  EXPECT_NEAR(scroll->NormalizedPosition().x, 0.5f + 80.0f / 800.0f, 1e-5f);
}

// --- sliders and scroll bars
// ----------------------------------------------------------------------

TEST_F(UiInputTest, SliderNotifiesOnlyWhenItsValueChanges) {
  GameObject* o = Add(canvas, "Volume");
  auto* slider = o->AddComponent<Slider>();
  std::vector<float> seen;
  slider->AddListener([&](float v) { seen.push_back(v); });
  slider->SetRange(-80, 0);  // value 0 stays inside: no change
  slider->SetValue(-20);
  slider->SetValue(-20);
  slider->SetValue(5);  // clamped to 0
  slider->SetValue(7);  // clamped to 0 again: no change
  // Moves the value without a call to the listener, which is why -40 is missing from `seen`.
  slider->SetValueWithoutNotify(-40);
  slider->SetValue(std::nanf(""));  // refused
  // Of all the calls above only the first -20 and the first clamp to 0 get through. The refused
  // NaN leaves the value at -40.
  EXPECT_EQ(seen, (std::vector<float>{-20, 0}));
  EXPECT_FLOAT_EQ(slider->Value(), -40);

  // -40 is whole already, so switching this on notifies nobody. -12.4 then rounds to -12, and
  // -11.6 gives the same number again.
  slider->SetWholeNumbers(true);
  slider->SetValue(-12.4f);
  slider->SetValue(-11.6f);  // rounds to -12: no change
  slider->SetRange(-10, 0);  // re-clamped to -10, which notifies
  EXPECT_EQ(seen, (std::vector<float>{-20, 0, -12, -10}));
}

TEST_F(UiInputTest, SliderLayoutBindingReceivesTheNewValueAndDragsFollowThePointer) {
  GameObject* o = Add(canvas, "Music");
  o->AddComponent<RectTransform>()->Place({0, 1}, {200, 20}, {100, -10}, {0, 0.5f});  // x 100..300
  auto* slider = o->AddComponent<Slider>();
  LayoutReader layout(rt);
  // The limits go in first, so that -20 lies within the range when it is read. The binding goes in
  // last, so none of these settings reaches the probe.
  layout.Set(*slider, "minValue", -80);
  layout.Set(*slider, "maxValue", 0);
  layout.Set(*slider, "value", -20);
  layout.Set(*slider, "onValueChanged",
             Json::parse(R"([{"target": "Game", "call": "UiProbe.Volume"},
                             {"target": "Game", "call": "UiProbe.Level"},
                             {"target": "Game", "call": "UiProbe.Hit", "arg": "moved"}])"));
  ASSERT_TRUE(layout.errors.empty()) << layout.errors.front();
  EXPECT_FLOAT_EQ(slider->Value(), -20);

  // The slider spans x 100 to 300, so 150 is 50 / 200 = 0.25 along, and -80 + 0.25 * 80 = -60.
  ASSERT_TRUE(slider->DragTo({150, 10}));  // a quarter along
  EXPECT_FLOAT_EQ(slider->Value(), -60);
  // One change reaches three kinds of operation: Volume takes the value as a float, Level as an
  // int, and Hit gets its own "arg" in place of the value.
  EXPECT_EQ(probe->calls,
            (std::vector<std::string>{"Volume:-60.000000", "Level:-60", "Hit:moved"}));

  PointerDown(rt, {350, 10});  // beyond the right end, but not on the slider: no graphic, no hit
  EXPECT_FLOAT_EQ(slider->Value(), -60);
  PointerUp(rt, {350, 10});

  // With an image the slider can be hit. A tap at 299 is 199 / 200 = 0.995 along, and -80 + 0.995
  // * 80 = -0.4.
  o->AddComponent<Image>();
  ASSERT_TRUE(TapAt(rt, {299, 10}).ok);
  EXPECT_NEAR(slider->Value(), -0.4f, 1e-4f);
  // Switches off dragging only; DragTo then reports false and changes nothing.
  slider->interactable = false;
  EXPECT_FALSE(slider->DragTo({100, 10}));
  slider->SetValue(-80);  // code may still set it
  EXPECT_FLOAT_EQ(slider->Value(), -80);
}

TEST_F(UiInputTest, SliderPlacesItsFillAndHandle) {
  auto* slider = Add(canvas, "Bar")->AddComponent<Slider>();
  auto* fill = Add(&slider->game_object(), "Fill")->AddComponent<RectTransform>();
  auto* handle = Add(&slider->game_object(), "Handle")->AddComponent<RectTransform>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->direction = Direction::BottomToTop;
  slider->SetValue(0.25f);
  // At 0.25 from the bottom the fill covers the full width and the lowest quarter of the height.
  // The handle has both y anchors at 0.25, so it sits on the line where the fill ends.
  EXPECT_EQ(fill->anchorMin, Vec2(0, 0));
  EXPECT_EQ(fill->anchorMax, Vec2(1, 0.25f));
  EXPECT_EQ(handle->anchorMin, Vec2(0, 0.25f));
  EXPECT_EQ(handle->anchorMax, Vec2(1, 0.25f));
}

TEST_F(UiInputTest, ScrollbarClampsAndNotifiesOnlyOnChange) {
  auto* bar = Add(canvas, "Scroller")->AddComponent<Scrollbar>();
  std::vector<float> seen;
  bar->AddListener([&](float v) { seen.push_back(v); });
  bar->SetValue(0.25f);
  bar->SetValue(0.25f);
  bar->SetValue(1.5f);
  bar->SetValue(1.0f);
  bar->SetValue(-3.0f);
  // 0.25 is reported once, 1.5 is clamped to 1 and so makes the later 1.0 no change, and -3 is
  // clamped to 0.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f}));
}

// --- field values
// ---------------------------------------------------------------------------------

TEST_F(UiInputTest, FillAmountStaysBetweenZeroAndOneHoweverItIsSet) {
  auto* image = Add(canvas, "Bar")->AddComponent<Image>();
  const std::pair<float, float> cases[] = {
      {0.3f, 0.3f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {1.0f, 1.0f}, {std::nanf(""), 0.0f}};
  // Plain assignment has to clamp, with no setter to call. NaN counts as 0.
  for (auto [in, want] : cases) {
    image->fillAmount = in;
    EXPECT_FLOAT_EQ(image->fillAmount, want) << "set to " << in;
  }
  image->fillAmount = 0.9f;
  // The compound form is clamped on its sum too: 0.9 + 0.5 = 1.4 becomes 1.
  image->fillAmount += 0.5f;
  EXPECT_FLOAT_EQ(image->fillAmount, 1.0f);

  LayoutReader layout(rt);
  // A number out of range is clamped without an error; a value of the wrong kind, such as the
  // string below, is an error.
  layout.Set(*image, "fillAmount", 1.5);
  EXPECT_FLOAT_EQ(image->fillAmount, 1.0f);
  layout.Set(*image, "fillAmount", "full");
  EXPECT_EQ(layout.errors.size(), 1u);
}

TEST_F(UiInputTest, LayoutsSetUiFieldsByNameAndBadValuesFailLoudly) {
  GameObject* o = Add(canvas, "Label");
  auto* text = o->AddComponent<Text>();
  auto* group = Add(canvas, "List")->AddComponent<VerticalLayoutGroup>();
  LayoutReader layout(rt);
  layout.Set(*text, "text", "73 %");
  layout.Set(*text, "alignment", "MiddleCenter");
  layout.Set(*text, "fontSize", 40);
  layout.Set(*group, "padding", Json::parse(R"({"left": 4, "top": 8})"));
  layout.Set(*group, "childAlignment", "LowerRight");
  ASSERT_TRUE(layout.errors.empty()) << layout.errors.front();
  EXPECT_EQ(text->text, "73 %");
  EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(text->fontSize, 40);
  // The order is left, right, top, bottom; sides that the JSON leaves out are 0.
  EXPECT_EQ(group->padding, (Padding{4, 0, 8, 0}));
  EXPECT_EQ(group->childAlignment, TextAnchor::LowerRight);

  // Four mistakes, one error each: an unknown enum name, an array where an object belongs, a
  // misspelt key and an operation that does not exist. None of them stops the next value from
  // being read.
  layout.Set(*text, "alignment", "Middle");
  layout.Set(*group, "padding", Json::parse("[1, 2]"));
  layout.Set(*group, "padding", Json::parse(R"({"lft": 4})"));
  layout.Set(*o->AddComponent<Button>(), "onClick",
             Json::parse(R"([{"target": "Game", "call": "UiProbe.Nope"}])"));
  ASSERT_EQ(layout.errors.size(), 4u);
  // The bad value was only "Middle", so the message must mention a valid name by itself.
  EXPECT_NE(layout.errors[0].find("MiddleCenter"), std::string::npos) << layout.errors[0];
  EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter) << "a bad value changes nothing";

  // Layouts refer to components by these names, so each has to be found in the global registry.
  for (const char* name :
       {"Canvas", "CanvasGroup", "RectTransform", "Text", "Image", "RawImage", "Button", "Slider",
        "Scrollbar", "VerticalLayoutGroup", "HorizontalLayoutGroup", "ScrollRect"}) {
    EXPECT_NE(Registry::Global().Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace md::ui
