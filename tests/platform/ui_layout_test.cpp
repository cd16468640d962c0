// UI layout: rectangles from anchors, pivots and offsets, canvas scaling, layout groups, scroll
// views, and the draw list's order and colours.

#include "platform/runtime.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <string>

namespace md::ui {
namespace {

// Compares in screen pixels with a small tolerance for float scaling. The assertion keeps an empty
// optional from being read, but it returns only from this helper; the calling test goes on.
void ExpectRect(const std::optional<Rect>& got, const Rect& want, float tol = 0.01f) {
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(got->x, want.x, tol);
  EXPECT_NEAR(got->y, want.y, tol);
  EXPECT_NEAR(got->width, want.width, tol);
  EXPECT_NEAR(got->height, want.height, tol);
}

class UiLayoutTest : public ::testing::Test {
 protected:
  // The runtime owns the new object; a null parent makes it a root.
  GameObject* Add(GameObject* parent, const std::string& name) {
    return rt.Adopt(std::make_unique<GameObject>(name), parent);
  }
  // Makes a root canvas without a RectTransform; `sort` decides its place among the other
  // canvases.
  GameObject* MakeCanvas(const std::string& name, int sort = 0) {
    GameObject* o = Add(nullptr, name);
    o->AddComponent<Canvas>()->sortOrder = sort;
    return o;
  }
  // A box of `size` whose pivot sits `offset` from `anchor` of its parent.
  GameObject* Box(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 size,
                  Vec2 offset = {0, 0}, Vec2 pivot = {0.5f, 0.5f}) {
    // The pivot names the point of the box that is placed: with {0, 1} it is the top left corner,
    // with the default it is the centre.
    GameObject* o = Add(parent, name);
    o->AddComponent<RectTransform>()->Place(anchor, size, offset, pivot);
    return o;
  }

  Runtime rt;
};

// --- rectangles
// -----------------------------------------------------------------------------------

struct RectCase {
  // One element directly under a canvas. Fields from `match` to `scale` are inputs for the canvas
  // and the element; `name` becomes part of the test name.
  const char* name;
  Vec2 screen;
  float match;
  // Anchors and pivot are fractions with y up, and so is `position`: offset (10, -20) from the top
  // left corner gives the expected x 10, y 20.
  Vec2 anchor_min, anchor_max, pivot, size_delta, position;
  Vec2 scale;
  Rect expected;  // screen pixels, y down
};

class RectLayout : public UiLayoutTest, public ::testing::WithParamInterface<RectCase> {};

// Sets each input by hand instead of through Place, so anchors that stretch can be tested too.
// With anchors 0 to 1, sizeDelta is added to the parent's size: -40 on 1280 gives 1240, with 20
// left free on each side.
TEST_P(RectLayout, ScreenRectFollowsAnchorsPivotOffsetsAndCanvasScale) {
  const RectCase& c = GetParam();
  Screen::SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
  GameObject* canvas = MakeCanvas("Canvas");
  canvas->GetComponent<Canvas>()->fitInside = false;  // these cases measure the blend
  // 0 takes the scale from the width, 1 from the height. On 1920 x 720 width gives 1920 / 1280 =
  // 1.5, so a 100 box becomes 150; height gives 1, so it stays 100.
  canvas->GetComponent<Canvas>()->matchWidthOrHeight = c.match;
  GameObject* o = Add(canvas, "Element");
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = c.anchor_min;
  r->anchorMax = c.anchor_max;
  r->pivot = c.pivot;
  r->sizeDelta = c.size_delta;
  r->anchoredPosition = c.position;
  // Scales the element about its pivot: at 2, a centred 100 x 50 box grows to 200 x 100 and keeps
  // its centre.
  o->transform().local_scale = Vec3(c.scale, 1.0f);
  ExpectRect(ScreenRect(*o), c.expected);
}

// 1920 x 720 blended half way: scale = 2^(0.5 * log2(1.5)) = sqrt(1.5).
const float kWide = 1.2247449f;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ui, RectLayout,
    ::testing::Values(
        //       name                                 screen       match anchorMin   anchorMax
        //       pivot        sizeDelta   position  scale   expected rect
        RectCase{"CentredPoint",                      {1280, 720}, 0.5f, {.5f, .5f}, {.5f, .5f},
                 {.5f, .5f}, {100, 50},  {0, 0},    {1, 1}, {590, 335, 100, 50}},
        RectCase{"TopLeftPivotOffsetDown",            {1280, 720}, 0.5f, {0, 1},     {0, 1},
                 {0, 1},     {200, 100}, {10, -20}, {1, 1}, {10, 20, 200, 100}},
        RectCase{"BottomRightCorner",                 {1280, 720}, 0.5f, {1, 0},     {1, 0},
                 {1, 0},     {100, 100}, {-10, 10}, {1, 1}, {1170, 610, 100, 100}},
        RectCase{"StretchWithInsets",                 {1280, 720}, 0.5f, {0, 0},     {1, 1},
                 {.5f, .5f}, {-40, -20}, {0, 0},    {1, 1}, {20, 10, 1240, 700}},
        RectCase{"TopBarStretchedAcross",             {1280, 720}, 0.5f, {0, 1},     {1, 1},
                 {.5f, 1},   {0, 80},    {0, 0},    {1, 1}, {0, 0, 1280, 80}},
        RectCase{"PivotOffCentreMovesBox",            {1280, 720}, 0.5f, {.5f, .5f}, {.5f, .5f},
                 {0, 0},     {100, 50},  {0, 0},    {1, 1}, {640, 310, 100, 50}},
        RectCase{"ScaledAboutPivot",                  {1280, 720}, 0.5f, {.5f, .5f}, {.5f, .5f},
                 {.5f, .5f}, {100, 50},  {0, 0},    {2, 2}, {540, 310, 200, 100}},
        RectCase{"DoubleScreenDoublesEverything",     {2560, 1440}, 0.5f, {.5f, .5f}, {.5f, .5f},
                 {.5f, .5f}, {100, 50},  {20, 10},  {1, 1}, {1220, 650, 200, 100}},
        RectCase{"WiderScreenBlendedKeepsEdgeAnchors", {1920, 720}, 0.5f, {1, 1},     {1, 1},
                 {1, 1},     {100, 100}, {0, 0},    {1, 1},
                 {1920 - 100 * kWide, 0, 100 * kWide, 100 * kWide}},
        RectCase{"WiderScreenMatchingWidth",          {1920, 720}, 0.0f, {.5f, .5f}, {.5f, .5f},
                 {.5f, .5f}, {100, 100}, {0, 0},    {1, 1}, {885, 285, 150, 150}},
        RectCase{"WiderScreenMatchingHeight",         {1920, 720}, 1.0f, {.5f, .5f}, {.5f, .5f},
                 {.5f, .5f}, {100, 100}, {0, 0},    {1, 1}, {910, 310, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(UiLayoutTest, ChildrenAreLaidOutInsideTheirParentAndFollowItsScale) {
  // The panel is centred on 1280 x 720, so it starts at (440, 210). The corner box hangs from the
  // panel's top right corner at x 840 and so starts at 740.
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* panel = Box(canvas, "Panel", {.5f, .5f}, {400, 300});
  GameObject* corner = Box(panel, "Corner", {1, 1}, {100, 50}, {0, 0}, {1, 1});
  GameObject* filler = Add(panel, "Filler");  // no RectTransform: fills its parent
  ExpectRect(ScreenRect(*panel), {440, 210, 400, 300});
  ExpectRect(ScreenRect(*corner), {740, 210, 100, 50});
  ExpectRect(ScreenRect(*filler), {440, 210, 400, 300});

  // The panel shrinks about its centre to 200 x 150, starting at (540, 285). The corner box halves
  // as well, and keeps to the new right edge: 740 - 50 = 690.
  panel->transform().local_scale = Vec3(0.5f, 0.5f, 1.0f);  // a pulse shrinks the subtree
  ExpectRect(ScreenRect(*corner), {690, 285, 50, 25});

  // An object with no canvas above it has no place on the screen, which is reported as an empty
  // optional, not as an empty rectangle.
  EXPECT_FALSE(ScreenRect(*rt.CreateObject("Loose")).has_value());
}

TEST_F(UiLayoutTest, AFittingCanvasShowsTheWholeReferenceLayoutOnAnyScreenShape) {
  struct Case {
    Vec2 screen;
    // The smaller of width / 1280 and height / 720. For 1024 x 768 that is 0.8 against 1.07; for
    // 2340 x 1080 it is 1.5 against 1.83.
    float scale;
  } cases[] = {{{1280, 720}, 1.0f}, {{1024, 768}, 0.8f}, {{2340, 1080}, 1.5f}, {{1920, 1080}, 1.5f}};
  for (const Case& c : cases) {
    Screen::SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    GameObject* canvas = MakeCanvas("Canvas");
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), c.scale) << c.screen.x;
    // Corner boxes of the reference layout, 640 units wide each, meet and never overlap.
    const auto left = ScreenRect(*Box(canvas, "L", {0, 1}, {640, 100}, {0, 0}, {0, 1}));
    const auto right = ScreenRect(*Box(canvas, "R", {1, 1}, {640, 100}, {0, 0}, {1, 1}));
    ASSERT_TRUE(left && right);
    // At 1024 wide the boxes are 512 each and just meet; at 2340 they are 960 each and leave a
    // gap. The small allowance covers float rounding where they touch.
    EXPECT_LE(left->x + left->width, right->x + 1e-3f) << c.screen.x;
    // The zero-length frame carries out the destruction without moving time on, so that each
    // screen shape is tested with a canvas of its own.
    rt.Destroy(canvas);
    rt.Frame(0.0);
  }
}

TEST_F(UiLayoutTest, ConstantPixelSizeCanvasIgnoresTheScreenSize) {
  Screen::SetSize(2560, 1440);
  GameObject* canvas = MakeCanvas("Canvas");
  auto* c = canvas->GetComponent<Canvas>();
  // The factor now comes from the field alone: 100 becomes 150, where scaling by this screen would
  // give 200.
  c->uiScaleMode = ScaleMode::ConstantPixelSize;
  c->scaleFactor = 1.5f;
  ExpectRect(ScreenRect(*Box(canvas, "B", {0, 1}, {100, 100}, {0, 0}, {0, 1})), {0, 0, 150, 150});
}

// --- layout groups
// --------------------------------------------------------------------------------

TEST_F(UiLayoutTest, VerticalGroupStacksActiveChildrenWithPaddingSpacingAndAlignment) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* list = Box(canvas, "List", {0, 1}, {300, 400}, {0, 0}, {0, 1});  // x 0..300, y 0..400
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  // Left 10, right 20, top 30, bottom 0. That leaves x 10 to 280 for the children, with its middle
  // at 145.
  group->padding = Padding{10, 20, 30, 0};
  group->spacing = 5;
  group->childAlignment = TextAnchor::UpperCenter;
  GameObject* a = Box(list, "A", {0, 0}, {100, 50}, {999, 999});  // own position is taken over
  GameObject* hidden = Box(list, "Hidden", {0, 0}, {100, 70});
  hidden->SetActive(false);
  GameObject* b = Box(list, "B", {0, 0}, {200, 60});

  // Inner width 270 from x 10; centred across it.
  ExpectRect(ScreenRect(*a), {95, 30, 100, 50});
  // B follows A at 30 + 50 + 5 = 85. The hidden child takes neither its height nor a gap.
  ExpectRect(ScreenRect(*b), {45, 85, 200, 60});

  hidden->SetActive(true);  // takes its room at once, no frame needed
  ExpectRect(ScreenRect(*hidden), {95, 85, 100, 70});
  // Now 85 + 70 + 5 = 160, since the third child lies in between.
  ExpectRect(ScreenRect(*b), {45, 160, 200, 60});

  group->childAlignment = TextAnchor::LowerRight;  // stack at the bottom, children to the right
  group->childControlWidth = true;                 // ...unless the group sets their width
  // The stack is 50 + 70 + 60 plus two gaps of 5, 190 in all, so it starts at 400 - 190 = 210. B
  // comes last at 340 and ends at the bottom edge. With its width controlled each child fills all
  // 270.
  ExpectRect(ScreenRect(*b), {10, 340, 270, 60});
  ExpectRect(ScreenRect(*a), {10, 210, 270, 50});
}

TEST_F(UiLayoutTest, HorizontalGroupSharesItsWidthWhenItControlsIt) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* row = Box(canvas, "Row", {0, 1}, {320, 100}, {0, 0}, {0, 1});
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  // Children keep their own size here and are centred in the height of 100: A at y 30, B at y 40.
  // B starts after A and the gap, at x 60.
  group->childAlignment = TextAnchor::MiddleLeft;
  GameObject* a = Box(row, "A", {0, 0}, {50, 40});
  GameObject* b = Box(row, "B", {0, 0}, {70, 20});
  ExpectRect(ScreenRect(*a), {0, 30, 50, 40});
  ExpectRect(ScreenRect(*b), {60, 40, 70, 20});

  // The gap comes off first, then the rest is shared equally: (320 - 10) / 2 = 155 each, so B
  // starts at 165. Both children now take the full height.
  group->childControlWidth = true;
  group->childControlHeight = true;
  ExpectRect(ScreenRect(*b), {165, 0, 155, 100});
}

// --- scroll views
// ---------------------------------------------------------------------------------

class ScrollViewTest : public UiLayoutTest {
 protected:
  // Builds the usual nesting of view, viewport and content with ten entries. The content starts
  // with no height and the entries with no width: the group sets both, giving a content of 300 x
  // 1000 in a window 200 tall, so there are 800 to scroll.
  void SetUp() override {
    GameObject* canvas = MakeCanvas("Canvas");
    view = Box(canvas, "View", {0, 1}, {300, 200}, {0, 0}, {0, 1});  // x 0..300, y 0..200
    scroll = view->AddComponent<ScrollRect>();
    GameObject* viewport = Add(view, "Viewport");  // fills the view
    viewport->AddComponent<RectTransform>()->Stretch();
    content = Box(viewport, "Content", {0, 1}, {300, 0}, {0, 0}, {0, 1});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->fitToContent = true;
    group->childControlWidth = true;
    for (int i = 0; i < 10; ++i) {
      items.push_back(Box(content, "Item" + std::to_string(i), {0, 0}, {0, 100}));
    }
    scroll->viewport = viewport->GetComponent<RectTransform>();
    scroll->content = content->GetComponent<RectTransform>();
    // Only the y part of the normalized position matters; 1 is the top and 0 the bottom.
    scroll->horizontal = false;
  }

  GameObject* view = nullptr;
  GameObject* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<GameObject*> items;
};

TEST_F(ScrollViewTest, ContentFitsItsEntriesAndNormalizedPositionScrollsIt) {
  ExpectRect(ScreenRect(*content), {0, 0, 300, 1000});  // at the top: y 1 by default

  scroll->SetNormalizedPosition({0, 0});  // bottom end in view
  ExpectRect(ScreenRect(*content), {0, -800, 300, 1000});
  // The last entry starts at 900 in the content; moved up by 800 it fills the lower half of the
  // view.
  ExpectRect(ScreenRect(*items[9]), {0, 100, 300, 100});

  auto* bar = Add(view, "Bar")->AddComponent<Scrollbar>();
  bar->direction = Direction::BottomToTop;
  scroll->verticalScrollbar = bar;
  // Setting the bar moves the content by itself: half of 800 puts it at -400.
  bar->SetValue(0.5f);  // the scroll bar drives its axis
  ExpectRect(ScreenRect(*content), {0, -400, 300, 1000});

  scroll->DragBy({0, 80});  // finger down by 80 px: content follows, towards the top
  // The link works both ways. The drag leaves 320 of 800 above the view, so the bar goes to 1 -
  // 320 / 800 = 0.6.
  EXPECT_NEAR(bar->Value(), 0.6f, 1e-5f);
  ExpectRect(ScreenRect(*content), {0, -320, 300, 1000});

  // The frame carries out the removals; the pointers from items[5] on must not be used after it.
  for (size_t i = 5; i < items.size(); ++i) Destroy(items[i]);
  rt.Frame(1.0 / 60);  // five entries left: 500 tall, still longer than the view
  // The position is kept as a fraction, not in pixels: 300 are left to scroll, and 0.4 of that is
  // 120.
  ExpectRect(ScreenRect(*content), {0, -120, 300, 500});
}

TEST_F(ScrollViewTest, ViewportClipsDrawingAndTapsOfEntriesScrolledAway) {
  auto* button = items[5]->AddComponent<Button>();
  items[5]->AddComponent<Image>();
  int presses = 0;
  button->AddListener([&] { ++presses; });

  EXPECT_FALSE(Tap(rt, *items[5]).ok);  // 500..600 of a 0..200 view
  // The point is on the screen, and nothing else is there to be hit.
  EXPECT_EQ(HitTest(rt, {150, 550}), nullptr) << "the entry is there, but clipped away";

  // Half of 800 moves the content up by 400, which brings the entry into the lower half of the
  // view, where its centre can be tapped.
  scroll->SetNormalizedPosition({0, 0.5f});  // entry 5 now at 100..200
  ASSERT_TRUE(Tap(rt, *items[5]).ok);
  EXPECT_EQ(presses, 1);
  for (const DrawItem& d : BuildDrawList(rt)) {
    if (d.object == items[5]) {
      // The clip is the viewport's rectangle, not the entry's own.
      EXPECT_EQ(d.clip, (Rect{0, 0, 300, 200}));
    }
  }
}

// --- drawing order and colours
// --------------------------------------------------------------------

TEST_F(UiLayoutTest, DrawListOrdersCanvasesBySortOrderThenHierarchyAndAppliesGroupAlpha) {
  // Made first but with the higher sort order, so its items have to come last in the list.
  GameObject* top = MakeCanvas("Top", 5);
  GameObject* bottom = MakeCanvas("Bottom", 1);
  GameObject* panel = Add(bottom, "Panel");
  panel->AddComponent<Image>();
  auto* outer = panel->AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  GameObject* child = Add(panel, "Child");
  auto* inner = child->AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  child->AddComponent<Image>()->color = Color(1, 0, 0, 0.8f);
  GameObject* sibling = Add(bottom, "Sibling");
  sibling->AddComponent<Text>()->text = "hello";
  GameObject* faded = Add(bottom, "Faded");
  // An alpha of 0 leaves the image out of the list altogether, instead of adding it with a
  // transparent colour.
  faded->AddComponent<CanvasGroup>()->alpha = 0.0f;
  faded->AddComponent<Image>();
  GameObject* over = Add(top, "Over");
  over->AddComponent<Image>();
  auto* button = over->AddComponent<Button>();
  button->interactable = false;

  // A snapshot: the changes further down show only in a list built anew.
  const std::vector<DrawItem> items = BuildDrawList(rt);
  std::vector<std::string> order;
  for (const DrawItem& d : items) order.push_back(d.object->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Child", "Sibling", "Over"}));
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  // Groups multiply down the hierarchy: 0.5 * 0.5 = 0.25, times the image's own 0.8 gives 0.2. The
  // colour itself stays as it is.
  EXPECT_FLOAT_EQ(items[1].color.a, 0.8f * 0.25f);
  EXPECT_FLOAT_EQ(items[1].color.r, 1.0f);
  EXPECT_EQ(items[1].canvas, bottom->GetComponent<Canvas>());
  EXPECT_EQ(items[3].canvas, top->GetComponent<Canvas>());
  EXPECT_EQ(button->VisualState(), SelectionState::Disabled);
  // The image on a button that is not interactable is tinted with the button's disabled colour.
  EXPECT_FLOAT_EQ(items[3].color.a, button->disabledColor.a);

  outer->SetEnabled(false);  // a disabled group has no effect
  // Only the inner group still counts, which gives 0.8 * 0.5 = 0.4. The child stays second in the
  // list.
  EXPECT_FLOAT_EQ(BuildDrawList(rt)[1].color.a, 0.8f * 0.5f);
  bottom->GetComponent<Canvas>()->SetEnabled(false);
  // With the lower canvas off, its three items go and "Over" remains.
  EXPECT_EQ(BuildDrawList(rt).size(), 1u);
}

}  // namespace
}  // namespace md::ui
