/*
 * Reads and writes the screen size held in each runtime's UI state; the overloads without a
 * runtime use the current one, and both setters end in the same clamp to one pixel.
 */
#include "platform/ui/screen.h"

#include "platform/ui/state.h"

#include <algorithm>

namespace md::ui {

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }
Vec2 Screen::Size() { return Size(Runtime::Current()); }
void Screen::SetSize(int width, int height) { SetSize(Runtime::Current(), width, height); }

Vec2 Screen::Size(Runtime& rt) {
  const UiState& s = State(rt);
  return Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::SetSize(Runtime& rt, int width, int height) {
  UiState& s = State(rt);
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
}

}  // namespace md::ui
