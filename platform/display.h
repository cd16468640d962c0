#pragma once
// The window's display settings while the game runs. The window loop says what it has (a window
// at all, the sizes that fit the screen, what is in effect) and how to change it; the settings
// screens read that and ask for changes, which take effect at once. Headless and on a phone there
// is no window to change: the requests are still kept in `current`, so a test reads what a window
// would have got. Per runtime, like the rest of the game's state.

#include "platform/key_bindings.h"

#include <functional>
#include <vector>

namespace md {

class Runtime;

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct WindowSettings {
  WindowSize size{1280, 720};  // the window when not fullscreen; fullscreen takes the screen's own size
  bool fullscreen = false;
  bool vsync = true;
  int frame_cap = 0;           // frames a second; 0 unlimited
  bool operator==(const WindowSettings&) const = default;
};

struct DisplayControl {
  bool has_window = false;
  WindowSettings current;
  std::vector<WindowSize> sizes;  // window sizes to offer, smallest first
  // Set by the window loop: applies the settings to the window and its pacing.
  std::function<void(const WindowSettings&)> apply;
  // Set by the window loop: the driving keys from now on.
  std::function<void(const KeyBindings&)> rebind;
  // Set by the window loop: the gamepad's driving controls from now on.
  std::function<void(const PadBindings&)> rebind_pad;

  static DisplayControl& Of(Runtime& rt);
  // `current` becomes `settings`, and the window follows where there is one.
  void Apply(const WindowSettings& settings);
  void Rebind(const KeyBindings& bindings) const;
  void RebindPad(const PadBindings& bindings) const;
};

// The window sizes to offer on a screen whose usable area is `screen`: the common 16:9 sizes from
// 960x540 up that fit it, with `current` among them when it fits and is none of them.
std::vector<WindowSize> OfferedWindowSizes(WindowSize screen, WindowSize current);

}  // namespace md
