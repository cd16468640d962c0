#pragma once
// Internal: one walk over the drawn UI, shared by drawing, hit testing and the text queries.
//
// Each node's rectangle lives in its parent's layout space (canvas units, y up); `map` takes the
// node's own space (its parent's, scaled about the node's pivot) to screen pixels. A node is
// computed from its parent alone, plus the layout slot its parent's group gives it.

#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/types.h"

#include <array>
#include <optional>
#include <vector>

namespace md::ui::detail {

// A rectangle in layout space (y up).
struct LayoutRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 Size() const { return max - min; }
};

// p -> p * scale + offset: canvas scaling, the y flip and element scales, never rotation.
struct Affine {
  Vec2 scale{1.0f};
  Vec2 offset{0.0f};
  Vec2 Apply(Vec2 p) const { return p * scale + offset; }
};

// The UI components of one object, looked up once per visit.
struct Parts {
  static constexpr int kMaxGraphics = 4;  // the renderer draws at most this many per object

  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;      // enabled or not
  CanvasGroup* group = nullptr;  // enabled only, as below
  LayoutGroup* layout = nullptr;
  ScrollRect* scroll = nullptr;
  Selectable* selectable = nullptr;
  std::array<Graphic*, kMaxGraphics> graphics{};
  int graphic_count = 0;

  bool HasRaycastTarget() const {
    for (int i = 0; i < graphic_count; ++i) {
      if (graphics[i]->raycastTarget) return true;
    }
    return false;
  }
};

struct Node {
  const GameObject* object = nullptr;
  LayoutRect local;
  Affine map;
  Rect screen;      // map(local)
  Rect clip;        // what this node is drawn and tapped inside
  Rect child_clip;  // the same for its children (narrowed by a scroll viewport)
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks = true;
  ScrollRect* viewport_of = nullptr;  // this node is that scroll view's viewport
  float rotation = 0.0f;
  const Graphic* tint_graphic = nullptr;  // a selectable above tints this graphic
  Color tint{1.0f};
};

Parts Scan(const GameObject& o);
Node RootNode(const GameObject& canvas_object, const Parts& parts);
Node ChildNode(const Node& parent, const Parts& parent_parts, const GameObject& child,
               const Parts& child_parts, const LayoutRect* slot);
// Slots for the parent's children, by child index; empty entries are not laid out.
std::vector<std::optional<LayoutRect>> LayoutSlots(const LayoutGroup& group,
                                                   const GameObject& object,
                                                   const LayoutRect& rect);
// Live root canvases in drawing order.
std::vector<const Canvas*> RootCanvases(Runtime& rt);
bool IsDescendantOf(const GameObject& o, const GameObject& ancestor);

template <typename F>
void WalkTree(const GameObject& object, const Node& node, const Parts& parts, F& visit) {
  if (!visit(node, parts)) return;
  std::vector<std::optional<LayoutRect>> slots;
  if (parts.layout) slots = LayoutSlots(*parts.layout, object, node.local);
  const auto& children = object.children();
  for (size_t i = 0; i < children.size(); ++i) {
    const GameObject& child = *children[i];
    if (!child.active_self() || child.IsDestroyed()) continue;
    const Parts child_parts = Scan(child);
    if (child_parts.canvas && !child_parts.canvas->enabled()) continue;
    const LayoutRect* slot = i < slots.size() && slots[i] ? &*slots[i] : nullptr;
    const Node child_node = ChildNode(node, parts, child, child_parts, slot);
    if (child_node.alpha <= 0.0f) continue;  // faded out: neither drawn nor tapped
    WalkTree(child, child_node, child_parts, visit);
  }
}

// Visits every drawn node in drawing order; `visit(node, parts)` returns false to skip the
// node's subtree.
template <typename F>
void Walk(Runtime& rt, F&& visit) {
  for (const Canvas* canvas : RootCanvases(rt)) {
    const GameObject& root = canvas->game_object();
    const Parts parts = Scan(root);
    const Node node = RootNode(root, parts);
    if (node.alpha <= 0.0f) continue;
    WalkTree(root, node, parts, visit);
  }
}

}  // namespace md::ui::detail
