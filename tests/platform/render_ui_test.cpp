// Pictures of the UI: the start-up screen as its layout says, and the drawing of each kind of
// element checked where it must show.

#include "render_gl_fixture.h"

#include "platform/render/assets.h"
#include "platform/render/font.h"
#include "platform/render/sprites.h"
#include "platform/ui/ui.h"

#include <set>

namespace md::testing {
namespace {

using ui::Rect;

TEST_F(GlTest, StartupSceneShowsItsLayout) {
  Assets::SetDefaultRoot(MD_CONTENT_DIR);
  source_ = std::make_unique<LayoutSceneSource>(MD_CONTENT_DIR);
  rt_.SetSceneSource(source_.get());
  ASSERT_TRUE(rt_.LoadSceneNow(rt_.SceneNameAt(0)));
  const Image img = Render(640, 360);

  std::set<uint32_t> colours;
  for (int y = 0; y < img.height; y += 3) {
    for (int x = 0; x < img.width; x += 3) {
      const uint8_t* p = img.At(x, y);
      colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
  }
  EXPECT_GT(colours.size(), 20u) << "the screen is not one flat colour";

  // What nothing else is drawn over (a dialog dims what lies under it) must show as the layout
  // says: each button's panel in its colour inside its rectangle, clear of its label, and each
  // text in its colour inside its rectangle.
  const std::vector<ui::DrawItem> items = ui::BuildDrawList(rt_);
  auto on_top = [&](size_t i) {
    for (size_t k = i + 1; k < items.size(); ++k) {
      const bool own = items[k].object == items[i].object ||
                       (items[k].object->parent() && items[k].object->parent() == items[i].object);
      if (!own && !dynamic_cast<const ui::Text*>(items[k].graphic) && items[k].rect.Overlaps(items[i].rect)) return false;
    }
    return true;
  };
  int buttons = 0, texts = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!on_top(i)) continue;
    const ui::DrawItem& item = items[i];
    const Rect r = item.rect;
    if (item.object->GetComponent<ui::Button>() && dynamic_cast<const ui::Image*>(item.graphic)) {
      const Vec3 want = Vec3(item.color);
      EXPECT_TRUE(Near(Pixel(img, Vec2(r.x + r.width * 0.06f, r.y + r.height * 0.5f)), want)) << item.object->Path();
      EXPECT_FALSE(Near(Pixel(img, Vec2(r.x - 6, r.y + r.height * 0.5f)), want)) << item.object->Path() << " ends at its edge";
      ++buttons;
    }
    const auto* text = dynamic_cast<const ui::Text*>(item.graphic);
    if (!text || text->text.empty()) continue;
    int inked = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.height, static_cast<int>(r.y_max())); ++y) {
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(img.width, static_cast<int>(r.x_max())); ++x) {
        if (Near(Pixel(img, x, y), Vec3(item.color), 0.1f)) ++inked;
      }
    }
    EXPECT_GT(inked, 20) << "\"" << text->text << "\" is drawn";
    ++texts;
  }
  EXPECT_GE(buttons, 1);
  EXPECT_GE(texts, 2);
}

class UiPictureTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    canvas_ = rt_.CreateObject("Canvas");
    canvas_->AddComponent<ui::Canvas>();
    auto* bg = Add(canvas_, "Background");
    bg->AddComponent<ui::RectTransform>()->Stretch();
    bg->AddComponent<ui::Image>()->color = Color(0, 0, 0, 1);
  }
  GameObject* Add(GameObject* parent, const std::string& name) {
    return rt_.Adopt(std::make_unique<GameObject>(name), parent);
  }
  // An element at screen rectangle `r` (the canvas is 1:1 with a 1280 x 720 screen).
  GameObject* At(const Rect& r, const std::string& name = "E") {
    GameObject* o = Add(canvas_, name);
    o->AddComponent<ui::RectTransform>()->Place({0, 1}, {r.width, r.height}, {r.x, -r.y}, {0, 1});
    return o;
  }
  ui::Image* Filled(const Rect& r, ui::FillMethod method, int origin, float amount) {
    auto* img = At(r)->AddComponent<ui::Image>();
    img->color = Color(1, 0, 0, 1);
    img->type = ui::ImageType::Filled;
    img->fillMethod = method;
    img->fillOrigin = origin;
    img->fillAmount = amount;
    return img;
  }
  GameObject* canvas_ = nullptr;
};

const Vec3 kRed(1, 0, 0), kBlack(0, 0, 0);

TEST_F(UiPictureTest, FillModesShowTheirShare) {
  Filled({100, 100, 200, 100}, ui::FillMethod::Horizontal, 0, 0.5f);    // left half
  Filled({400, 100, 200, 100}, ui::FillMethod::Horizontal, 1, 0.25f);   // right quarter
  Filled({700, 100, 100, 200}, ui::FillMethod::Vertical, 0, 0.5f);      // bottom half
  Filled({900, 100, 200, 200}, ui::FillMethod::Radial360, 2, 0.25f);    // from the top, clockwise
  const Image img = Render(1280, 720);
  struct Probe {
    Vec2 at;
    Vec3 colour;
    const char* what;
  } probes[] = {
      {{150, 150}, kRed, "horizontal: left half filled"},  {{250, 150}, kBlack, "horizontal: right half empty"},
      {{580, 150}, kRed, "from the right: its last quarter"}, {{500, 150}, kBlack, "from the right: the rest empty"},
      {{750, 250}, kRed, "vertical: bottom half"},        {{750, 150}, kBlack, "vertical: top half empty"},
      {{1050, 150}, kRed, "radial: the top right quarter"}, {{950, 150}, kBlack, "radial: not the top left"},
      {{1050, 250}, kBlack, "radial: not the bottom right"},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(Pixel(img, p.at), p.colour)) << p.what;
}

TEST_F(UiPictureTest, GroupAlphaTintsRawImagesSpritesAndTheToast) {
  // A faded group over black: half the colour.
  GameObject* group = At({100, 100, 200, 100}, "Group");
  group->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Add(group, "Inner");
  inner->AddComponent<ui::RectTransform>()->Stretch();
  inner->AddComponent<ui::Image>()->color = Color(1, 1, 1, 1);
  // A disabled button takes its disabled tint.
  GameObject* button = At({400, 100, 200, 100}, "Button");
  button->AddComponent<ui::Image>()->color = Color(0.2f, 0.4f, 1.0f, 1);
  button->AddComponent<ui::Button>()->interactable = false;
  // A raw image showing only the right texel of a red-blue picture; a sprite by name.
  auto tex = RedBlueTexels();
  Sprites::Register("test/two", tex);
  auto* raw = At({700, 100, 100, 100})->AddComponent<ui::RawImage>();
  raw->texture = "test/two";
  raw->uvRect = Vec4(0.5f, 0.0f, 0.5f, 1.0f);
  auto* sprite = At({900, 100, 100, 100})->AddComponent<ui::Image>();
  sprite->sprite = "test/two";
  ui::Toast::Show("Saved");
  const Image img = Render(1280, 720);
  Sprites::Unregister("test/two");
  EXPECT_TRUE(Near(Pixel(img, 200, 150), Vec3(0.5f), 0.03f)) << "group alpha 0.5";
  const Vec3 disabled = Vec3(0.2f, 0.4f, 1.0f) * Vec3(button->GetComponent<ui::Button>()->disabledColor) *
                        button->GetComponent<ui::Button>()->disabledColor.a;
  EXPECT_TRUE(Near(Pixel(img, 410, 150), disabled, 0.04f)) << "disabled tint";
  EXPECT_TRUE(Near(Pixel(img, 750, 150), Vec3(0, 0, 1))) << "raw image uv rect";
  EXPECT_TRUE(Near(Pixel(img, 920, 150), kRed)) << "sprite left texel";
  EXPECT_TRUE(Near(Pixel(img, 980, 150), Vec3(0, 0, 1))) << "sprite right texel";
  bool toast = false;
  for (const ui::DrawItem& item : ui::BuildDrawList(rt_)) {
    const auto* t = dynamic_cast<const ui::Text*>(item.graphic);
    if (!t || t->text != "Saved") continue;
    int inked = 0;
    for (int y = static_cast<int>(item.rect.y); y < static_cast<int>(item.rect.y_max()); ++y)
      for (int x = static_cast<int>(item.rect.x); x < static_cast<int>(item.rect.x_max()); ++x)
        if (Near(Pixel(img, x, y), Vec3(item.color), 0.1f)) ++inked;
    toast = inked > 20;
  }
  EXPECT_TRUE(toast) << "the toast's text is on screen";
}

// A menu's opaque full-screen background hides the 3D view behind it, so none is drawn; a
// see-through one lets it show.
TEST_F(UiPictureTest, AnOpaqueFullScreenPanelSparesTheViewBehindIt) {
  AddCamera(Vec3(0, 1, -5));
  AddMesh("Box", Mesh::Box(), Plain(Color(1, 0, 0, 1), ShaderKind::kUnlit), Vec3(0, 1, 0), Vec3(3.0f));
  Image img = Render(320, 180);
  EXPECT_TRUE(renderer_->stats().ui_covers_view);
  EXPECT_EQ(renderer_->stats().instances, 0);
  EXPECT_TRUE(Near(Pixel(img, 160, 90), kBlack)) << "the panel's colour everywhere";
  canvas_->FindChild("Background")->GetComponent<ui::Image>()->color = Color(0, 0, 0, 0.5f);
  img = Render(320, 180);
  EXPECT_FALSE(renderer_->stats().ui_covers_view);
  EXPECT_EQ(renderer_->stats().instances, 1);
  EXPECT_TRUE(Near(Pixel(img, 160, 90), Vec3(0.5f, 0, 0), 0.03f)) << "the box through the half-clear panel";
}

// A full-screen page opened over a see-through screen (the app list over the menu): what lies
// under the page is not drawn at all, what lies on it is.
TEST_F(UiPictureTest, AnOpaquePageOverAScreenSparesEverythingUnderIt) {
  AddCamera(Vec3(0, 1, -5));
  AddMesh("Box", Mesh::Box(), Plain(Color(1, 0, 0, 1), ShaderKind::kUnlit), Vec3(0, 1, 0), Vec3(3.0f));
  canvas_->FindChild("Background")->GetComponent<ui::Image>()->color = Color(0, 0, 0, 0.5f);
  At({100, 100, 200, 100}, "Under")->AddComponent<ui::Image>()->color = Color(1, 0, 0, 1);
  GameObject* page = At({0, 0, 1280, 720}, "Page");
  page->AddComponent<ui::Image>()->color = Color(0, 0, 1, 1);
  GameObject* on = Add(page, "On");
  on->AddComponent<ui::RectTransform>()->Place({0, 1}, {100, 100}, {400, -100}, {0, 1});
  on->AddComponent<ui::Image>()->color = Color(0, 1, 0, 1);
  UiBatch batch;
  EXPECT_EQ(DrawUi(rt_, batch, 1280, 720).items, 2) << "the page and what is on it";
  Image img = Render(1280, 720);
  EXPECT_TRUE(renderer_->stats().ui_covers_view);
  EXPECT_EQ(renderer_->stats().instances, 0);
  EXPECT_TRUE(Near(Pixel(img, 150, 150), Vec3(0, 0, 1))) << "the page";
  EXPECT_TRUE(Near(Pixel(img, 450, 150), Vec3(0, 1, 0))) << "on the page";
  // A page that lets the screen through hides nothing.
  page->GetComponent<ui::Image>()->color = Color(0, 0, 1, 0.5f);
  EXPECT_EQ(DrawUi(rt_, batch, 1280, 720).items, 4);
}

// A rounded panel is drawn in pieces (a plain inside, a soft rim): see-through, a seam where two
// pieces overlapped or left a gap would show as a line of another shade.
TEST_F(UiPictureTest, ARoundedPanelIsOneShadeInsideWithSoftCorners) {
  GameObject* button = At({100, 100, 300, 150}, "Button");
  button->AddComponent<ui::Image>()->color = Color(1.0f, 0.5f, 0.0f, 0.5f);
  button->AddComponent<ui::Button>();
  const Image img = Render(1280, 720);
  const Vec3 half(0.5f, 0.25f, 0.0f);
  int off = 0;
  for (int y = 101; y < 249; ++y) {
    for (int x = 101; x < 399; ++x) {
      const bool corner = (x < 116 || x > 383) && (y < 116 || y > 233);
      if (!corner && !Near(Pixel(img, x, y), half, 0.02f)) ++off;
    }
  }
  EXPECT_EQ(off, 0) << "pixels of another shade inside the panel";
  EXPECT_TRUE(Near(Pixel(img, 100, 100), kBlack, 0.02f)) << "the corner is rounded off";
  EXPECT_TRUE(Near(Pixel(img, 110, 110), half, 0.02f)) << "inside the corner's curve";
  int soft = 0;
  for (int y = 100; y < 114; ++y) {
    for (int x = 100; x < 114; ++x) {
      const float r = Pixel(img, x, y).r;
      if (r > 0.05f && r < 0.45f) ++soft;
    }
  }
  EXPECT_GE(soft, 5) << "the curve is antialiased";
  EXPECT_TRUE(Near(Pixel(img, 250, 98), kBlack, 0.02f)) << "nothing outside its edge";
}

// Opaque panels over a 3D view are laid into its depth first, so the view is not shaded where
// they will cover it; see-through ones are not. The view still shows right up to a panel's edge
// at every quality level (Low scales the view, High runs the edge pass, both read neighbours).
TEST_F(UiPictureTest, OpaquePanelsSpareTheViewUnderThemUpToTheirEdge) {
  AddCamera(Vec3(0, 1, -5));
  AddMesh("Wall", Mesh::Box(), Plain(Color(1, 0, 0, 1), ShaderKind::kUnlit), Vec3(0, 1, 10), Vec3(60, 40, 1));
  canvas_->FindChild("Background")->GetComponent<ui::Image>()->color = Color(0, 0, 0, 0);
  At({100, 100, 300, 200}, "Opaque")->AddComponent<ui::Image>()->color = Color(0, 0, 1, 1);
  At({600, 100, 300, 200}, "SeeThrough")->AddComponent<ui::Image>()->color = Color(0, 0, 1, 0.5f);
  At({100, 400, 10, 10}, "Small")->AddComponent<ui::Image>()->color = Color(0, 1, 0, 1);
  for (int level = 0; level < Graphics::kQualityLevels; ++level) {
    Graphics::SetQualityLevel(level);
    const Image img = Render(1280, 720);
    EXPECT_EQ(renderer_->stats().ui_holes, 1) << "only the large opaque panel, level " << level;
    EXPECT_TRUE(Near(Pixel(img, 250, 200), Vec3(0, 0, 1))) << "the panel, level " << level;
    EXPECT_TRUE(Near(Pixel(img, 750, 200), Vec3(0.5f, 0, 0.5f), 0.04f)) << "the view through, level " << level;
    EXPECT_TRUE(Near(Pixel(img, 105, 405), Vec3(0, 1, 0))) << "the small panel, level " << level;
    for (const Vec2 at : {Vec2(99, 200), Vec2(400, 200), Vec2(250, 99), Vec2(250, 300)}) {
      EXPECT_TRUE(Near(Pixel(img, at), kRed)) << "the view next to the panel at " << at.x << "," << at.y << ", level "
                                              << level;
    }
  }
}

// Text layout, without pictures: lines break at spaces to fit, and alignment places the block.
TEST(FontLayout, WrapsAtSpacesAndAligns) {
  Assets::SetDefaultRoot(MD_CONTENT_DIR);
  auto font = Font::Get("");
  ASSERT_TRUE(font);
  const float word = font->Measure("Drive", 20);
  ASSERT_GT(word, 10);
  const Vec2 box(word * 2.5f, 200);
  TextLayout l = font->Layout("Drive Drive Drive", 20, Vec2(0), box, 0, 0, true);
  EXPECT_EQ(l.lines, 2) << "two words fit a line, the third goes below";
  EXPECT_LE(l.size.x, box.x + 0.5f);
  EXPECT_EQ(font->Layout("Drive Drive Drive", 20, Vec2(0), box, 0, 0, false).lines, 1);
  EXPECT_EQ(font->Layout("a\nb\n\nc", 20, Vec2(0), box, 0, 0, true).lines, 4);
  const TextLayout long_word = font->Layout("Supercalifragilistic", 20, Vec2(0), Vec2(word, 200), 0, 0, true);
  EXPECT_GT(long_word.lines, 1) << "a word longer than the box breaks where it runs out";
  EXPECT_LE(long_word.size.x, word + 0.5f);
  // Right and bottom alignment put the block against those edges.
  TextLayout r = font->Layout("Go", 20, Vec2(100, 100), Vec2(300, 100), 1, 1, false);
  ASSERT_FALSE(r.glyphs.empty());
  EXPECT_NEAR(r.glyphs.back().max.x, 400, 4);
  EXPECT_GT(r.glyphs.front().min.y, 160);
  // Bad UTF-8 draws replacement marks instead of stopping.
  EXPECT_EQ(DecodeUtf8("a\xff" "b\xe2\x82").size(), 4u) << "a, mark, b, mark";
  EXPECT_EQ(DecodeUtf8("\xe2\x82\xac")[0], 0x20ACu);
}

}  // namespace
}  // namespace md::testing
