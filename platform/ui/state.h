#pragma once
// Internal: what the UI model keeps per runtime (Runtime::ModuleState).

#include "platform/runtime.h"
#include "platform/ui/immediate.h"
#include "platform/ui/screen.h"
#include "platform/ui/toast.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace md::ui {

class Canvas;
class Selectable;
class ScrollRect;
class ToastView;

struct UiState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;

  // Live canvases, in the order they came alive (the tie-break of equal sort orders).
  std::vector<Canvas*> canvases;

  uint64_t label_frame = std::numeric_limits<uint64_t>::max();
  std::vector<ImmediateLabel> labels;

  GameObject* toast_root = nullptr;  // cleared by the overlay when it is destroyed
  ToastView* toast_view = nullptr;
  std::vector<ToastRecord> toast_history;

  struct Pointer {
    bool down = false;
    Selectable* target = nullptr;  // the element the pointer went down on
    ScrollRect* scroll = nullptr;  // the scroll view a drag would move
    bool scrolling = false;
    Vec2 start{0.0f};
    Vec2 last{0.0f};
  } pointer;
};

inline UiState& State(Runtime& rt) { return rt.ModuleState<UiState>(); }
inline UiState& State() { return State(Runtime::Current()); }

}  // namespace md::ui
