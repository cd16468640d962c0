#pragma once
// Keyboard and gamepad focus on the UI: arrow keys or the d-pad move the focus to the nearest
// button in that direction, Tab walks them in reading order, and confirm taps the focused one
// (through the runtime's tap, so a covered or disabled button refuses as it would a finger).
// The focus shows as a ring once a key moved it and hides again when the pointer is used.

#include "platform/object.h"

namespace md {
class Runtime;

enum class FocusMove { kUp, kDown, kLeft, kRight, kNext, kPrevious };

class UiFocus {
 public:
  static void Move(Runtime& rt, FocusMove move);
  // Taps the focused button; false when there is none or the tap was refused.
  static bool Confirm(Runtime& rt);
  // The focused button's object while it can still take taps, else nullptr.
  static GameObject* Focused(Runtime& rt);
  static bool RingVisible(Runtime& rt);
  // The pointer was used: hide the ring (the focus stays for the next key).
  static void PointerUsed(Runtime& rt);
  // A screen's obvious next step takes the focus (the ring shows or not as it did), so confirm
  // presses it without a key moving there first.
  static void Focus(Runtime& rt, const GameObject& button);
};

}  // namespace md
