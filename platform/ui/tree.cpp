/*
 * Works out where UI objects land on screen, and from that builds the draw list and finds what a
 * point hits. Scan picks out an object's relevant components, RootNode starts at a canvas, and
 * ChildNode derives each child from its finished parent, so nodes must be built from the top down.
 * When the parent has a layout group, LayoutSlots supplies the child's rectangle first. Rectangles
 * stay in layout units with y up, and each node's map turns them into screen pixels with y down.
 * ScreenRect follows a single chain of ancestors, while BuildDrawList and HitTest visit the nodes
 * through Walk.
 */
#include "platform/ui/tree.h"

#include "platform/ui/screen.h"
#include "platform/ui/state.h"
#include "platform/ui/walk.h"

#include <algorithm>
#include <cmath>

namespace md::ui {
namespace detail {
namespace {

// The root map flips y and a negative local scale can flip either axis, so the mapped corners are
// sorted again to keep width and height positive. With y scale -2 and offset 1000, layout y
// 100..200 maps to 800 and 600, giving y 600 and height 200.
Rect ToScreen(const Affine& m, const LayoutRect& r) {
  const Vec2 a = m.Apply(r.min);
  const Vec2 b = m.Apply(r.max);
  const Vec2 lo = glm::min(a, b);
  const Vec2 hi = glm::max(a, b);
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// outer(inner(p))
Affine Compose(const Affine& outer, const Affine& inner) {
  return Affine{outer.scale * inner.scale, inner.offset * outer.scale + outer.offset};
}

// sizeDelta is added to the span between the anchors. In a parent 1000 wide, anchors 0 and 1 with
// sizeDelta -32, pivot 0.5 and position 0 give a width of 968 around 500, that is 16..984. With
// both anchors at 0.5, the width is sizeDelta itself.
LayoutRect AnchoredRect(const RectTransform& rt, const LayoutRect& parent) {
  const Vec2 size = parent.Size();
  const Vec2 a0 = parent.min + rt.anchorMin * size;
  const Vec2 a1 = parent.min + rt.anchorMax * size;
  const Vec2 own = (a1 - a0) + rt.sizeDelta;
  const Vec2 pivot_at = a0 + (a1 - a0) * rt.pivot + rt.anchoredPosition;
  LayoutRect r;
  r.min = pivot_at - own * rt.pivot;
  r.max = r.min + own;
  return r;
}

// ContentLength and LayoutSlots share this test, so a group's fitted length counts the same
// children that receive slots.
bool LaidOut(const GameObject& child) { return child.active_self() && !child.IsDestroyed(); }

Vec2 PreferredSize(const GameObject& o);

// The length of a group's stacked children along its axis, padding included.
float ContentLength(const LayoutGroup& g, const GameObject& o) {
  const int axis = g.IsVertical() ? 1 : 0;
  float total =
      g.IsVertical() ? g.padding.top + g.padding.bottom : g.padding.left + g.padding.right;
  int n = 0;
  for (const auto& child : o.children()) {
    if (!LaidOut(*child)) continue;
    total += PreferredSize(*child)[axis];
    ++n;
  }
  // Spacing lies only between children: three of length 100 with spacing 10 and padding 5 at both
  // ends make 330.
  if (n > 1) total += g.spacing * static_cast<float>(n - 1);
  return total;
}

// The size an element asks of a layout group: its sizeDelta, or its content along the axis of
// a group of its own that fits its content.
Vec2 PreferredSize(const GameObject& o) {
  // Recurses with ContentLength through nested fitting groups. Anchors play no part, so a
  // stretched element asks only for its sizeDelta.
  const Parts p = Scan(o);
  Vec2 size = p.rect ? p.rect->sizeDelta : Vec2(0.0f);
  if (p.layout && p.layout->fitToContent)
    size[p.layout->IsVertical() ? 1 : 0] = ContentLength(*p.layout, o);
  return size;
}

// Combines the group with the values already in n, so the parent's values must be copied in first.
// Alpha 0.5 inside alpha 0.5 gives 0.25, and a child group cannot switch interaction or blocking
// back on.
void ApplyGroup(Node& n, const Parts& p) {
  if (!p.group) return;
  n.alpha *= p.group->alpha;
  n.interactable = n.interactable && p.group->interactable;
  n.blocks = n.blocks && p.group->blocksRaycasts;
}

// Viewport, clip and tint that the node hands to its children.
void Finish(Node& n, const Parts& parts, const Parts* parent_parts) {
  // A scroll view's viewport is its own object when none is set, otherwise the set object,
  // recognised here as the scroll object itself or its direct child.
  ScrollRect* vp = nullptr;
  if (parts.scroll &&
      (!parts.scroll->viewport || &parts.scroll->viewport->game_object() == n.object)) {
    vp = parts.scroll;
  } else if (parent_parts && parent_parts->scroll && parent_parts->scroll->viewport &&
             &parent_parts->scroll->viewport->game_object() == n.object) {
    vp = parent_parts->scroll;
  }
  n.viewport_of = vp;
  // Needs n.clip and n.screen to be final, which is why Finish runs last. The viewport narrows the
  // clip for its children, not for itself.
  n.child_clip = vp ? n.clip.Intersect(n.screen) : n.clip;
  // A target graphic on another object gets its tint through the nodes below this one. One on the
  // same object is left to BuildDrawList.
  if (parts.selectable && parts.selectable->targetGraphic &&
      &parts.selectable->targetGraphic->game_object() != n.object) {
    n.tint_graphic = parts.selectable->targetGraphic;
    n.tint = parts.selectable->Tint();
  }
}

// Puts a scroll view's content where its normalized position says, along each scrolling axis
// on which it is longer than the viewport.
void Scroll(LayoutRect& content, const LayoutRect& view, const ScrollRect& sr) {
  // With a view of 0..400 and content 1000 long, position 0 puts the content at 0..1000 and
  // position 1 at -600..400. As y points up, vertical position 1 shows the top end. Content that
  // fits keeps its place.
  const Vec2 pos = sr.NormalizedPosition();
  const bool axes[2] = {sr.horizontal, sr.vertical};
  for (int a = 0; a < 2; ++a) {
    const float len = content.max[a] - content.min[a];
    const float room = view.max[a] - view.min[a];
    if (!axes[a] || len <= room) continue;
    content.min[a] = view.min[a] - pos[a] * (len - room);
    content.max[a] = content.min[a] + len;
  }
}

}  // namespace

// The first live component of each kind wins, and graphics beyond kMaxGraphics are ignored.
// RectTransform and Canvas are taken even when disabled, as they are matched before the enabled
// test; the other kinds must be enabled.
Parts Scan(const GameObject& o) {
  Parts p;
  for (const auto& owned : o.components()) {
    Component* c = owned.get();
    if (c->IsDestroyed()) continue;
    if (auto* r = dynamic_cast<RectTransform*>(c)) {
      if (!p.rect) p.rect = r;
    } else if (auto* g = dynamic_cast<Graphic*>(c)) {
      if (g->enabled() && p.graphic_count < Parts::kMaxGraphics) p.graphics[p.graphic_count++] = g;
    } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
      if (!p.canvas) p.canvas = cv;
    } else if (!c->enabled()) {
      continue;
    } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
      if (!p.group) p.group = cg;
    } else if (auto* l = dynamic_cast<LayoutGroup*>(c)) {
      if (!p.layout) p.layout = l;
    } else if (auto* s = dynamic_cast<ScrollRect*>(c)) {
      if (!p.scroll) p.scroll = s;
    } else if (auto* sel = dynamic_cast<Selectable*>(c)) {
      if (!p.selectable) p.selectable = sel;
    }
  }
  return p;
}

// The canvas fills the screen whatever its own RectTransform says. At scale factor 2 a 1000 by 800
// screen is 500 by 400 layout units, with layout (0, 0) at pixel (0, 800) and (500, 400) at pixel
// (1000, 0).
Node RootNode(const GameObject& canvas_object, const Parts& parts) {
  const Vec2 screen = Screen::Size();
  const float k = parts.canvas ? parts.canvas->ScaleFactor() : 1.0f;
  Node n;
  n.object = &canvas_object;
  n.local.min = Vec2(0.0f);
  n.local.max = screen / k;
  n.map = Affine{Vec2(k, -k), Vec2(0.0f, screen.y)};  // y up in layout, y down on screen
  n.screen = Rect{0.0f, 0.0f, screen.x, screen.y};
  n.clip = n.screen;
  ApplyGroup(n, parts);
  Finish(n, parts, nullptr);
  return n;
}

// A slot from the parent's group takes precedence over the anchors, and a child without a
// RectTransform covers its parent's whole rectangle. The parent node must be complete, since its
// rectangle, map, clip and inherited state are all read here.
Node ChildNode(const Node& parent, const Parts& parent_parts, const GameObject& child,
               const Parts& child_parts, const LayoutRect* slot) {
  Node n;
  n.object = &child;
  const Vec2 pivot = child_parts.rect ? child_parts.rect->pivot : Vec2(0.5f);
  LayoutRect r = slot               ? *slot
                 : child_parts.rect ? AnchoredRect(*child_parts.rect, parent.local)
                                    : parent.local;
  // Resizes along the group's axis with the pivot point fixed: 0..100 with pivot 1 and content
  // length 300 becomes -200..100. A slotted child skips this because PreferredSize has already fed
  // its content length into the slot.
  if (!slot && child_parts.layout && child_parts.layout->fitToContent) {
    const int axis = child_parts.layout->IsVertical() ? 1 : 0;
    const float len = ContentLength(*child_parts.layout, child);
    const float pivot_at = r.min[axis] + (r.max[axis] - r.min[axis]) * pivot[axis];
    r.min[axis] = pivot_at - len * pivot[axis];
    r.max[axis] = r.min[axis] + len;
  }
  // Comes after the fit, because the scroll distance depends on the content's final length. The
  // content must be a direct child of the viewport.
  if (parent.viewport_of && parent.viewport_of->content &&
      &parent.viewport_of->content->game_object() == &child) {
    Scroll(r, parent.local, *parent.viewport_of);
  }
  n.local = r;

  n.map = parent.map;
  const Vec3& s = child.transform().local_scale;
  if (s.x != 1.0f || s.y != 1.0f) {
    // The offset keeps the pivot point in place: with the pivot at 100 and scale 2 it is -100, so
    // 100 stays at 100 and 110 goes to 120. The scale lives in the map, which descendants inherit,
    // while n.local stays unscaled.
    const Vec2 at = r.min + r.Size() * pivot;
    const Vec2 scale(s.x, s.y);
    n.map = Compose(parent.map, Affine{scale, at - at * scale});
  }
  n.screen = ToScreen(n.map, r);
  n.clip = parent.child_clip;
  n.alpha = parent.alpha;
  n.interactable = parent.interactable;
  n.blocks = parent.blocks;
  n.rotation = parent.rotation;
  // Angles are only summed for drawing. n.screen remains the unrotated box, and that is what
  // ScreenRect and HitTest use.
  const Quat& q = child.transform().local_rotation;
  if (q.w != 1.0f) n.rotation += ToEulerDegrees(q).z;
  n.tint_graphic = parent.tint_graphic;
  n.tint = parent.tint;
  // Inherited values are in place by now, so the child's group multiplies into them and a nearer
  // selectable's tint can replace the inherited one in Finish.
  ApplyGroup(n, child_parts);
  Finish(n, child_parts, &parent_parts);
  return n;
}

// The result runs parallel to the object's children. Inactive or destroyed children keep an empty
// slot, so indices still match.
std::vector<std::optional<LayoutRect>> LayoutSlots(const LayoutGroup& g, const GameObject& object,
                                                   const LayoutRect& rect) {
  const auto& children = object.children();
  std::vector<std::optional<LayoutRect>> slots(children.size());
  const bool vertical = g.IsVertical();
  const int axis = vertical ? 1 : 0;
  const int cross = 1 - axis;
  LayoutRect inner;
  inner.min = rect.min + Vec2(g.padding.left, g.padding.bottom);
  inner.max = rect.max - Vec2(g.padding.right, g.padding.top);
  const Vec2 room = inner.Size();
  const bool control_main = vertical ? g.childControlHeight : g.childControlWidth;
  const bool control_cross = vertical ? g.childControlWidth : g.childControlHeight;

  std::vector<size_t> items;
  for (size_t i = 0; i < children.size(); ++i) {
    if (LaidOut(*children[i])) items.push_back(i);
  }
  if (items.empty()) return slots;
  const float gaps = g.spacing * static_cast<float>(items.size() - 1);
  // With room 320, spacing 10 and three items, each share is 100. The floor of zero covers gaps
  // wider than the room.
  const float share = std::max(0.0f, (room[axis] - gaps) / static_cast<float>(items.size()));

  std::vector<Vec2> sizes;
  sizes.reserve(items.size());
  // Starts from the gaps alone, as padding has already been taken off in inner.
  float total = gaps;
  for (size_t i : items) {
    Vec2 size = PreferredSize(*children[i]);
    if (control_main) size[axis] = share;
    if (control_cross) size[cross] = room[cross];
    total += size[axis];
    sizes.push_back(size);
  }
  const float main_factor =
      vertical ? VerticalFactor(g.childAlignment) : HorizontalFactor(g.childAlignment);
  const float cross_factor =
      vertical ? HorizontalFactor(g.childAlignment) : VerticalFactor(g.childAlignment);
  // Free space placed before the first child: room 400, total 300 and factor 0.5 give 50. It turns
  // negative when the children overflow, so they spill out according to the alignment.
  const float lead = (room[axis] - total) * main_factor;

  // Since y points up, a vertical group starts at the top edge and moves down, which puts the
  // first child highest.
  float cursor = vertical ? inner.max.y - lead : inner.min.x + lead;
  for (size_t k = 0; k < items.size(); ++k) {
    const Vec2 size = sizes[k];
    LayoutRect r;
    if (vertical) {
      r.max.y = cursor;
      r.min.y = cursor - size.y;
      cursor = r.min.y - g.spacing;
      r.min.x = inner.min.x + (room.x - size.x) * cross_factor;
      r.max.x = r.min.x + size.x;
    } else {
      r.min.x = cursor;
      r.max.x = cursor + size.x;
      cursor = r.max.x + g.spacing;
      r.max.y = inner.max.y - (room.y - size.y) * cross_factor;  // upper rows hug the top
      r.min.y = r.max.y - size.y;
    }
    slots[items[k]] = r;
  }
  return slots;
}

// Skips canvases that have another canvas above them, as those belong to the outer one. The stable
// sort puts higher sort orders later and keeps the order of coming alive among equals.
std::vector<const Canvas*> RootCanvases(Runtime& rt) {
  std::vector<const Canvas*> out;
  for (const Canvas* c : State(rt).canvases) {
    if (!c->IsActiveAndEnabled() || c->IsDestroyed()) continue;
    bool nested = false;
    for (const GameObject* p = c->game_object().parent(); p && !nested; p = p->parent()) {
      nested = p->GetComponent<Canvas>() != nullptr;
    }
    if (!nested) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

// An object counts as a descendant of itself.
bool IsDescendantOf(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p; p = p->parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

}  // namespace detail

using namespace detail;

// Returns nothing when no canvas is at or above the object. Neither active state nor clipping is
// considered, so a hidden or scrolled-out object still gets its rectangle.
std::optional<Rect> ScreenRect(const GameObject& object) {
  std::vector<const GameObject*> chain;
  size_t root = 0;
  bool found = false;
  for (const GameObject* p = &object; p; p = p->parent()) {
    chain.push_back(p);
    if (p->GetComponent<Canvas>()) {
      root = chain.size() - 1;  // keep climbing: the topmost canvas is the root
      found = true;
    }
  }
  if (!found) return std::nullopt;
  chain.resize(root + 1);
  std::reverse(chain.begin(), chain.end());

  Parts parts = Scan(*chain[0]);
  Node node = RootNode(*chain[0], parts);
  for (size_t i = 1; i < chain.size(); ++i) {
    const GameObject& parent = *chain[i - 1];
    const GameObject& child = *chain[i];
    std::optional<LayoutRect> slot;
    if (parts.layout) {
      // Slots are computed from the parent's finished rectangle, hence the walk from the root
      // down. A child with an empty slot falls back to its anchors.
      auto slots = LayoutSlots(*parts.layout, parent, node.local);
      const auto& kids = parent.children();
      for (size_t k = 0; k < kids.size(); ++k) {
        if (kids[k].get() == &child) slot = slots[k];
      }
    }
    const Parts child_parts = Scan(child);
    node = ChildNode(node, parts, child, child_parts, slot ? &*slot : nullptr);
    parts = child_parts;
  }
  return node.screen;
}

std::vector<DrawItem> BuildDrawList(Runtime& rt) {
  std::vector<DrawItem> items;
  const Canvas* canvas = nullptr;
  Walk(rt, [&](const Node& n, const Parts& p) {
    if (p.canvas) {
      // Root canvases start a layer; nested ones belong to their parent's.
      bool nested = false;
      for (const GameObject* a = n.object->parent(); a && !nested; a = a->parent()) {
        nested = a->GetComponent<Canvas>() != nullptr;
      }
      if (!nested) canvas = p.canvas;
    }
    for (int i = 0; i < p.graphic_count; ++i) {
      const Graphic* g = p.graphics[i];
      Color color = g->color;
      // A graphic takes the tint of the selectable on its own object or else the inherited one,
      // never both.
      if (p.selectable && p.selectable->TintedGraphic() == g) {
        color *= p.selectable->Tint();
      } else if (n.tint_graphic == g) {
        color *= n.tint;
      }
      // Group alpha multiplies whatever the tint left: a tint alpha of 0.5 under a group alpha of
      // 0.5 draws an opaque graphic at 0.25.
      color.a *= n.alpha;
      DrawItem d;
      d.object = n.object;
      d.graphic = g;
      d.canvas = canvas;
      d.rect = n.screen;
      d.clip = n.clip;
      d.color = color;
      // The y scale is normally negative because of the flip, so its magnitude is used.
      d.scale = std::abs(n.map.scale.y);
      d.rotation = n.rotation;
      d.pivot = n.map.Apply(n.local.min + n.local.Size() * (p.rect ? p.rect->pivot : Vec2(0.5f)));
      items.push_back(d);
    }
    return true;
  });
  return items;
}

// Each match overwrites the previous one, so the last in Walk's order wins; this relies on later
// nodes being drawn over earlier ones. The point must lie inside both the object's box and its
// clip, so scrolled-out parts take no taps. Returns nullptr when nothing matches.
GameObject* HitTest(Runtime& rt, Vec2 point) {
  const GameObject* top = nullptr;
  Walk(rt, [&](const Node& n, const Parts& p) {
    if (!n.blocks) return false;  // nothing below a non-blocking group takes taps
    if (p.HasRaycastTarget() && n.clip.Contains(point) && n.screen.Contains(point)) top = n.object;
    return true;
  });
  return const_cast<GameObject*>(top);
}

GameObject* HitTest(Vec2 point) { return HitTest(Runtime::Current(), point); }

}  // namespace md::ui
