#pragma once
// The UI as the renderer and the hit tester see it: screen rectangles, drawing order, colours
// with group alpha applied. Everything here is computed on demand from the live objects; nothing
// is cached between calls, so what is asked for is always up to date.

#include "platform/object.h"
#include "platform/ui/types.h"

#include <optional>
#include <vector>

namespace md {
class Runtime;
}

namespace md::ui {

class Canvas;
class Graphic;

// The object's rectangle on screen (pixels, y down), or nullopt when it is not under a canvas.
// Computed whether or not the object is shown.
std::optional<Rect> ScreenRect(const GameObject& object);

struct DrawItem {
  const GameObject* object = nullptr;
  const Graphic* graphic = nullptr;  // a Text, Image or RawImage
  const Canvas* canvas = nullptr;
  Rect rect;           // screen pixels
  Rect clip;           // draw only inside this (the screen, or a scroll view's viewport)
  Color color{1.0f};   // the graphic's colour x its button's tint, alpha x group alpha
  float scale = 1.0f;  // pixels per canvas unit here (canvas scale x transform scales): font sizes
  float rotation = 0.0f;  // degrees, counter-clockwise, about `pivot`; drawing only
  Vec2 pivot{0.0f};       // screen pixels
};

// Everything to draw, bottom first: canvases by sortOrder, each depth-first in hierarchy order.
// Hidden objects, disabled graphics and subtrees whose group alpha is 0 are left out.
std::vector<DrawItem> BuildDrawList(Runtime& rt);

// The topmost raycast target at a screen point: an active, visible element with an enabled
// graphic whose raycastTarget is set, not under a CanvasGroup with blocksRaycasts off, and
// inside its clip. nullptr when nothing takes the point.
GameObject* HitTest(Runtime& rt, Vec2 screen_point);
GameObject* HitTest(Vec2 screen_point);

}  // namespace md::ui
