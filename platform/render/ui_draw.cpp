/*
 * Turns the frame's UI into batch geometry. DrawUi takes the ordered draw list, skips what a
 * full-screen backdrop hides, and sends each remaining item by its graphic's type to the text,
 * image or raw image path. Those paths work in y-down pixels and settle size, uvs and corner
 * radius first; Painter then clips or turns the result and flips it to the batch's y-up space.
 * Immediate labels, the performance overlay and the focus ring follow in that order, so each lies
 * over what came before. Geometry is appended to the batch, which is not cleared here.
 */
#include "platform/render/ui_draw.h"

#include "platform/render/font.h"
#include "platform/render/perf_overlay.h"
#include "platform/render/sprites.h"
#include "platform/render/ui_focus.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/immediate.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/strings.h"
#include "platform/ui/toast.h"
#include "platform/ui/tree.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace md {
namespace {

constexpr float kButtonRadius = 14.0f;   // canvas units
constexpr float kRoundedRadius = 16.0f;  // the "Rounded" sprite
// Applies to the image on the button's own object, about its centre. CoversScreen has to know of
// it too, since a shrunk backdrop leaves a border uncovered.
constexpr float kPressedSink = 0.97f;    // pressed buttons shrink to this
const Color kFocusColor{1.0f, 0.78f, 0.20f, 1.0f};

// Screen space is y down (the UI model's); the batch is y up.
struct Painter {
  // Borrowed, so the batch must outlive the painter.
  UiBatch& batch;
  float height;

  // With a height of 720, y 700 becomes 20. Top and bottom swap roles, which is why callers pass a
  // rectangle's y_max to get the batch's minimum corner.
  Vec2 Flip(Vec2 p) const { return Vec2(p.x, height - p.y); }

  // A textured rectangle (screen y down), clipped, rotated about `pivot` by `degrees` (counter-
  // clockwise as seen), uv (0,0) the picture's top left.
  void Rect(ui::Rect r, Vec2 uv0, Vec2 uv1, Color c, const std::shared_ptr<Texture>& tex, const ui::Rect& clip,
            float degrees, Vec2 pivot, UiMode mode = UiMode::kTextured) {
    // Also keeps the division by the size below away from zero.
    if (r.width <= 0 || r.height <= 0) return;
    if (degrees == 0.0f) {
      const ui::Rect k = r.Intersect(clip);
      if (k.width <= 0 || k.height <= 0) return;
      // Uv per pixel, so the picture is cropped with the rectangle instead of squeezed into it. If
      // a 100 wide rectangle with u from 0 to 1 loses its left 60 pixels, u starts at 0.6. Both
      // new corners are worked out from the old r and uv0 before either is overwritten.
      const Vec2 du = (uv1 - uv0) / Vec2(r.width, r.height);
      const Vec2 n0 = uv0 + Vec2(k.x - r.x, k.y - r.y) * du;
      const Vec2 n1 = uv0 + Vec2(k.x_max() - r.x, k.y_max() - r.y) * du;
      r = k;
      uv0 = n0;
      uv1 = n1;
    }
    Vec2 p[4] = {{r.x, r.y_max()}, {r.x_max(), r.y_max()}, {r.x_max(), r.y}, {r.x, r.y}};  // bl br tr tl
    // Picture v grows downwards, so the bottom corners take uv1.y.
    const Vec2 uv[4] = {{uv0.x, uv1.y}, uv1, {uv1.x, uv0.y}, uv0};
    // Turning comes before flipping because the pivot and the sense of the angle are given in
    // y-down space.
    Turn(p, 4, degrees, pivot);
    Vec2 q[4];
    for (int k = 0; k < 4; ++k) q[k] = Flip(p[k]);
    batch.Quad(q, uv, c, tex, mode);
  }

  // Turns the points in place. At 90 degrees an offset of (1, 0) becomes (0, -1), which is upwards
  // on screen.
  static void Turn(Vec2* p, int n, float degrees, Vec2 pivot) {
    if (degrees == 0.0f) return;
    const float a = glm::radians(degrees);
    const float cs = std::cos(a), sn = std::sin(a);
    for (int k = 0; k < n; ++k) {
      const Vec2 d = p[k] - pivot;
      // y down: counter-clockwise as seen
      p[k] = pivot + Vec2(d.x * cs + d.y * sn, -d.x * sn + d.y * cs);
    }
  }

  void Round(ui::Rect r, Color c, float radius, const ui::Rect& clip) {
    const ui::Rect k = r.Intersect(clip);
    if (k.width <= 0 || k.height <= 0) return;
    // The bottom left and top right corners are the ones that become the batch's minimum and
    // maximum after the flip.
    batch.RoundRect(Flip(Vec2(k.x, k.y_max())), Flip(Vec2(k.x_max(), k.y)), c, radius);
  }
};

// Corner radius in pixels, 0 for square corners. Half the shorter side is the upper limit, so the
// corner arcs cannot overlap: a 200 x 40 button at scale 2 asks for 28 and gets 20.
float Radius(const ui::Image& img, const ui::DrawItem& item, const ui::Rect& r) {
  const float half = std::min(r.width, r.height) * 0.5f;
  if (img.sprite == "Circle") return half;
  if (img.sprite == "Rounded") return std::min(half, kRoundedRadius * item.scale);
  if (img.sprite.empty() && item.object->GetComponent<ui::Button>()) return std::min(half, kButtonRadius * item.scale);
  // A plain overlay that fills its button exactly (a lock, a highlight) follows its corners.
  if (img.sprite.empty() && item.object->parent() && item.object->parent()->GetComponent<ui::Button>()) {
    // Half a pixel of tolerance absorbs rounding in the two layouts. DrawImage passes the
    // rectangle left after a linear fill, so a half-filled overlay fails this match.
    const auto parent = ui::ScreenRect(*item.object->parent());
    if (parent && std::abs(parent->x - r.x) < 0.5f && std::abs(parent->y - r.y) < 0.5f &&
        std::abs(parent->width - r.width) < 0.5f && std::abs(parent->height - r.height) < 0.5f)
      return std::min(half, kButtonRadius * item.scale);
  }
  // The toast's plate is a rounded pill like the buttons.
  if (img.sprite.empty() && item.canvas && item.canvas->sortOrder == ui::Toast::kSortOrder)
    return std::min(half, kRoundedRadius * item.scale);
  return 0.0f;
}

// The part of the rectangle a horizontal or vertical fill shows, with its uvs.
void LinearFill(const ui::Image& img, ui::Rect& r, Vec2& uv0, Vec2& uv1) {
  // Rectangle and uvs shrink by the same fraction, so the fill uncovers the picture without
  // stretching it. From the right with x 100, width 200 and fill 0.25, the result is x 250, width
  // 50 and u from 0.75 to 1.
  const float f = img.fillAmount;
  if (img.fillMethod == ui::FillMethod::Horizontal) {
    const float w = r.width * f;
    if (img.fillOrigin == 1) {  // from the right
      r.x = r.x_max() - w;
      uv0.x = uv1.x - (uv1.x - uv0.x) * f;
    } else {
      uv1.x = uv0.x + (uv1.x - uv0.x) * f;
    }
    // Set last, because the origin on the right needs x_max() of the full width.
    r.width = w;
  } else {
    const float h = r.height * f;
    if (img.fillOrigin == 1) {  // from the top
      uv1.y = uv0.y + (uv1.y - uv0.y) * f;
    } else {  // from the bottom (screen y grows down, picture v too)
      // Needs the full height, so r.height is replaced only afterwards.
      r.y = r.y_max() - h;
      uv0.y = uv1.y - (uv1.y - uv0.y) * f;
    }
    r.height = h;
  }
}

// Draws the visible sector as a fan of triangles from the centre to the rectangle's outline.
void RadialFill(Painter& pt, const ui::Image& img, const ui::Rect& r, Vec2 uv0, Vec2 uv1, Color c,
                const std::shared_ptr<Texture>& tex, const ui::DrawItem& item) {
  const float f = img.fillAmount;
  if (f <= 0.0f) return;
  const Vec2 centre = r.Center();
  const Vec2 half(r.width * 0.5f, r.height * 0.5f);
  // Start directions in screen space (y down): bottom, right, top, left. Increasing angles turn
  // clockwise as seen.
  const float starts[4] = {glm::half_pi<float>(), 0.0f, -glm::half_pi<float>(), glm::pi<float>()};
  // The clamp keeps an out-of-range origin inside the table.
  const float start = starts[std::clamp(img.fillOrigin, 0, 3)];
  const float sweep = f * glm::two_pi<float>() * (img.fillClockwise ? 1.0f : -1.0f);
  // A full turn takes 96 steps of 3.75 degrees and a quarter takes 24; the minimum of 4 serves
  // very small fills.
  const int segments = std::max(4, static_cast<int>(std::ceil(96.0f * f)));
  // Where a ray from the centre leaves the rectangle: the nearer of its crossings with the
  // vertical and horizontal sides. A ray almost parallel to a pair of sides gets a huge distance
  // instead of a division by nearly zero, so the other pair decides.
  auto edge = [&](float a) {
    const Vec2 d(std::cos(a), std::sin(a));
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f;
    return centre + d * std::min(tx, ty);
  };
  auto uv_of = [&](Vec2 p) { return uv0 + (p - Vec2(r.x, r.y)) / Vec2(r.width, r.height) * (uv1 - uv0); };
  Vec2 prev = edge(start);
  for (int s = 1; s <= segments; ++s) {
    // Each angle is computed from the start rather than added up, so rounding does not build up.
    const Vec2 next = edge(start + sweep * static_cast<float>(s) / segments);
    Vec2 p[3] = {centre, prev, next};
    // Uvs are measured in the unturned rectangle and so must be taken before Turn. p holds copies,
    // which leaves prev and next unturned for the next step.
    const Vec2 uv[3] = {uv_of(p[0]), uv_of(p[1]), uv_of(p[2])};
    Painter::Turn(p, 3, item.rotation, item.pivot);
    const Vec2 q[3] = {pt.Flip(p[0]), pt.Flip(p[1]), pt.Flip(p[2])};
    pt.batch.Triangle(q, uv, c, tex);
    prev = next;
  }
}

// The order matters: the pressed shrink and the aspect fit settle the rectangle first, then the
// fill cuts its fraction from that, and the radius is chosen from what is left.
void DrawImage(Painter& pt, const ui::Image& img, const ui::DrawItem& item) {
  std::shared_ptr<Texture> tex;
  // These are drawn from geometry alone, so no texture is looked up for them.
  const bool shape = img.sprite.empty() || img.sprite == "Rounded" || img.sprite == "Circle";
  if (!shape) tex = Sprites::Find(img.sprite);
  ui::Rect r = item.rect;
  if (const auto* b = item.object->GetComponent<ui::Button>(); b && b->IsPressed()) {
    const Vec2 c = r.Center();
    r = ui::Rect{c.x - r.width * kPressedSink * 0.5f, c.y - r.height * kPressedSink * 0.5f, r.width * kPressedSink,
                 r.height * kPressedSink};
  }
  if (img.preserveAspect && tex && tex->height() > 0 && r.height > 0) {
    const float aspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
    const Vec2 c = r.Center();
    // Shrinks the side that is too long and keeps the centre. A square picture in a 200 x 100 box
    // becomes 100 x 100, moved 50 to the right.
    if (r.width / r.height > aspect) r.width = r.height * aspect;
    else r.height = r.width / aspect;
    r.x = c.x - r.width * 0.5f;
    r.y = c.y - r.height * 0.5f;
  }
  Vec2 uv0(0.0f), uv1(1.0f);
  if (img.type == ui::ImageType::Filled) {
    if (img.fillMethod == ui::FillMethod::Radial360) {
      RadialFill(pt, img, r, uv0, uv1, item.color, tex, item);
      return;
    }
    LinearFill(img, r, uv0, uv1);
  }
  const float radius = tex ? 0.0f : Radius(img, item, r);
  // Round takes no angle, so a turned image goes to Rect below.
  if (radius > 0.5f && item.rotation == 0.0f) {
    pt.Round(r, item.color, radius, item.clip);
    return;
  }
  pt.Rect(r, uv0, uv1, item.color, tex, item.clip, item.rotation, item.pivot);
}

void DrawRaw(Painter& pt, const ui::RawImage& raw, const ui::DrawItem& item) {
  std::shared_ptr<Texture> tex = raw.texture.empty() ? nullptr : Sprites::Find(raw.texture);
  // uvRect counts y up from the picture's bottom; our uvs count down from its top.
  const Vec2 uv0(raw.uvRect.x, 1.0f - (raw.uvRect.y + raw.uvRect.w));
  // uvRect holds x, y, width, height. The bottom quarter of a picture (y 0, height 0.25) becomes v
  // from 0.75 to 1.
  const Vec2 uv1(raw.uvRect.x + raw.uvRect.z, 1.0f - raw.uvRect.y);
  pt.Rect(item.rect, uv0, uv1, item.color, tex, item.clip, item.rotation, item.pivot);
}

// Returns the number of glyphs laid out, including those the clip then removes. Every glyph turns
// about the same pivot, so a rotated string stays in one piece.
int DrawString(Painter& pt, const std::string& s, const std::string& font_name, float px, const ui::Rect& box,
               ui::TextAnchor anchor, bool wrap, Color c, const ui::Rect& clip, float degrees, Vec2 pivot) {
  if (s.empty() || px < 1.0f) return 0;
  auto font = Font::Get(font_name);
  if (!font) return 0;
  const TextLayout layout = font->Layout(s, px, Vec2(box.x, box.y), Vec2(box.width, box.height),
                                         ui::HorizontalFactor(anchor), ui::VerticalFactor(anchor), wrap);
  for (const PlacedGlyph& g : layout.glyphs) {
    pt.Rect(ui::Rect{g.min.x, g.min.y, g.max.x - g.min.x, g.max.y - g.min.y}, g.uv_min, g.uv_max, c, font->atlas(),
            clip, degrees, pivot, UiMode::kText);
  }
  return static_cast<int>(layout.glyphs.size());
}

void FocusRing(Painter& pt, Runtime& rt) {
  if (!UiFocus::RingVisible(rt)) return;
  GameObject* o = UiFocus::Focused(rt);
  // The ring flag can be on while no button qualifies, for example when a dialog now covers the
  // focused one.
  if (!o) return;
  auto r = ui::ScreenRect(*o);
  if (!r) return;
  // The ring is 3 pixels wide and drawn inside the enlarged rectangle, so 2 pixels stay free
  // around the button.
  const float pad = 5.0f;
  // Adding the pad to the button's radius keeps the two curves concentric.
  const float radius = o->GetComponent<ui::Image>() ? kButtonRadius + pad : pad;
  pt.batch.RoundRing(pt.Flip(Vec2(r->x - pad, r->y_max() + pad)), pt.Flip(Vec2(r->x_max() + pad, r->y - pad)), kFocusColor,
                     radius);
}

// The performance overlay in the top right corner: a dark plate, the line of figures and a bar a
// frame (the newest on the right), 50 ms high, with a mark at 60 frames a second. Bars are green
// up to that mark, yellow up to 30 frames a second and red beyond.
int DrawPerfOverlay(Painter& pt, const PerfOverlay& overlay, int width, int height) {
  // Sizes are designed for a window 720 high: 1080 gives 1.5, and anything under 360 stays at 0.5.
  const float s = std::max(0.5f, static_cast<float>(height) / 720.0f);
  const float bar = 2.25f * s, graph_h = 60.0f * s, text_px = 17.0f * s, pad = 8.0f * s;
  // Sized for the full history, so the plate keeps its width while frames are still being
  // collected.
  const float w = bar * static_cast<float>(FrameTimes::kHistory) + 2.0f * pad;
  const float h = graph_h + text_px * 1.4f + 2.0f * pad;
  const ui::Rect plate{static_cast<float>(width) - w - pad, pad, w, h};
  const ui::Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
  const Vec2 none(0.0f);
  pt.Rect(plate, none, none, Color{0.0f, 0.0f, 0.0f, 0.62f}, nullptr, screen, 0.0f, none);
  const int glyphs = DrawString(pt, overlay.Caption(), "", text_px,
                                ui::Rect{plate.x + pad, plate.y + pad * 0.5f, w - 2.0f * pad, text_px * 1.4f},
                                ui::TextAnchor::MiddleLeft, false, Color{1.0f, 1.0f, 1.0f, 1.0f}, screen, 0.0f, none);
  constexpr double kTop = 0.050;  // seconds at the top of the graph
  const float base = plate.y_max() - pad;
  const FrameTimes& f = overlay.frames;
  // While the history is short the bars start further right, which keeps the newest at the right
  // end.
  const float first = plate.x + pad + bar * static_cast<float>(FrameTimes::kHistory - f.Count());
  for (std::size_t i = 0; i < f.Count(); ++i) {
    const double t = f.At(i);
    // At scale 1 a 25 ms frame is 30 pixels high. Longer frames than kTop stop at the full 60, and
    // very short ones keep one visible pixel.
    const float bh = std::max(1.0f, graph_h * static_cast<float>(std::min(t, kTop) / kTop));
    // The limits sit slightly past 60 and 30 frames a second, so a 17 ms frame still counts as
    // green.
    const Color c = t <= 1.0 / 58.0   ? Color{0.35f, 0.85f, 0.40f, 1.0f}
                    : t <= 1.0 / 29.0 ? Color{0.95f, 0.80f, 0.25f, 1.0f}
                                      : Color{0.95f, 0.30f, 0.25f, 1.0f};
    pt.Rect(ui::Rect{first + bar * static_cast<float>(i), base - bh, std::max(1.0f, bar - 0.5f * s), bh}, none, none,
            c, nullptr, screen, 0.0f, none);
  }
  // 16.7 of 50 ms is a third of the graph, 20 pixels above the base at scale 1.
  const float mark = base - graph_h * static_cast<float>((1.0 / 60.0) / kTop);
  pt.Rect(ui::Rect{plate.x + pad, mark, w - 2.0f * pad, std::max(1.0f, s)}, none, none, Color{1.0f, 1.0f, 1.0f, 0.45f},
          nullptr, screen, 0.0f, none);
  return glyphs;
}

// A plain opaque rectangle over the whole screen (a full-screen page's backdrop): nothing drawn
// before it can show.
bool CoversScreen(const ui::DrawItem& item, float width, float height) {
  // These tests must agree with what DrawImage really paints: a wrong yes would drop visible items
  // beneath. Fills, rotation and rounded corners each leave part of the screen open.
  const auto* img = dynamic_cast<const ui::Image*>(item.graphic);
  if (!img || !img->sprite.empty() || img->type != ui::ImageType::Simple || item.color.a < 1.0f ||
      item.rotation != 0.0f || Radius(*img, item, item.rect) > 0.0f)
    return false;
  if (const auto* b = item.object->GetComponent<ui::Button>(); b && b->IsPressed()) return false;
  // Only the clipped part counts, so a large image inside a small scroll view does not qualify.
  const ui::Rect r = item.rect.Intersect(item.clip);
  return r.x <= 0.0f && r.y <= 0.0f && r.x_max() >= width && r.y_max() >= height;
}

}  // namespace

UiDrawStats DrawUi(Runtime& rt, UiBatch& batch, int width, int height) {
  UiDrawStats stats;
  Painter pt{batch, static_cast<float>(height)};
  const std::vector<ui::DrawItem> items = ui::BuildDrawList(rt);
  // What lies under the topmost full-screen opaque backdrop is never seen: start there (the
  // renderer then paints that backdrop with its clear and skips the 3D view).
  size_t first = 0;
  // Searching from the end finds the topmost cover. The decrement inside the condition lets the
  // unsigned index reach 0 and handles an empty list.
  for (size_t i = items.size(); i-- > 0;) {
    if (items[i].graphic && CoversScreen(items[i], static_cast<float>(width), static_cast<float>(height))) {
      first = i;
      break;
    }
  }
  for (size_t i = first; i < items.size(); ++i) {
    const ui::DrawItem& item = items[i];
    // Invisible items are left out of the counts as well.
    if (item.color.a <= 0.0f || !item.graphic) continue;
    ++stats.items;
    if (const auto* text = dynamic_cast<const ui::Text*>(item.graphic)) {
      ++stats.texts;
      // Font size is scaled from canvas units to pixels; the rectangle is already in pixels.
      stats.glyphs += DrawString(pt, Strings::Show(rt, text->text), text->font, static_cast<float>(text->fontSize) * item.scale, item.rect,
                                 text->alignment, text->wrap, item.color, item.clip, item.rotation, item.pivot);
    } else if (const auto* img = dynamic_cast<const ui::Image*>(item.graphic)) {
      DrawImage(pt, *img, item);
    } else if (const auto* raw = dynamic_cast<const ui::RawImage*>(item.graphic)) {
      DrawRaw(pt, *raw, item);
    }
  }
  const ui::Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
  // Labels are not part of the draw list, so a backdrop found above never hides them. Their clip
  // is the whole screen.
  for (const ui::ImmediateLabel& label : ui::ImmediateGui::Labels(rt)) {
    ++stats.texts;
    stats.glyphs += DrawString(pt, Strings::Show(rt, label.text), "", static_cast<float>(label.style.fontSize), label.rect,
                               label.style.alignment, label.style.wrap, label.style.color, screen, 0.0f, Vec2(0.0f));
  }
  if (const PerfOverlay& overlay = PerfOverlay::Of(rt); overlay.shown) {
    ++stats.texts;
    stats.glyphs += DrawPerfOverlay(pt, overlay, width, height);
  }
  FocusRing(pt, rt);
  return stats;
}

}  // namespace md
