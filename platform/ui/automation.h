#pragma once
// Taps and queries for tests, the automation runner and the window backend. Taps are resolved
// here, in the runtime, so a scenario can tap a button by object path and the window backend
// only turns mouse and touch events into calls of TapAt or the Pointer functions.

#include "platform/object.h"
#include "platform/ui/types.h"

#include <string>
#include <vector>

namespace md {
class Runtime;
}

namespace md::ui {

class Button;

struct TapResult {
  bool ok;
  std::string message;
};

// Taps a button by object. Fails with a clear message when the object is hidden (not active in
// hierarchy), not visible (no enabled canvas above it, or group alpha 0), has no enabled
// Button, is not interactable (own flag or a CanvasGroup), lies outside the visible area at its
// centre (off screen, or scrolled out of its scroll view), or is covered at its centre by a
// raycast target drawn above it (the message names the blocker's path). Otherwise presses it.
TapResult Tap(Runtime& rt, GameObject& target);
// The same for an object found by path (Runtime::Find).
TapResult Tap(Runtime& rt, std::string_view path);

// A tap at a screen point: the topmost raycast target there, then the nearest enabled Button,
// Slider or Scrollbar on it or above it, which is pressed (or moved to the point) if
// interactable.
TapResult TapAt(Runtime& rt, Vec2 screen_point);

// Pointer routing for the window backend (one pointer). A button is pressed on release when
// the pointer is still over it; sliders and scroll bars follow the pointer while held; a drag
// that starts inside a scroll view and moves further than kDragThreshold pixels scrolls it and
// cancels the press.
inline constexpr float kDragThreshold = 10.0f;
void PointerDown(Runtime& rt, Vec2 screen_point);
void PointerMove(Runtime& rt, Vec2 screen_point);
void PointerUp(Runtime& rt, Vec2 screen_point);

// Active in hierarchy, under an enabled canvas (every canvas above it enabled), group alpha > 0.
bool IsVisible(const GameObject& o);

// The texts a player can read now, in drawing order: enabled Text components of visible
// objects with a non-empty text, a colour alpha (times group alpha) above 0 and their rectangle
// inside the visible area; the toast is one of them; then the immediate labels of the frame.
std::vector<std::string> VisibleTexts(Runtime& rt);

// Every Button of the loaded objects (hidden ones too), in scene order.
std::vector<Button*> AllButtons(Runtime& rt);

}  // namespace md::ui
