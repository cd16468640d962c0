/*
 * Passes window settings and key or pad bindings on to hooks, each of which may be unset, and
 * works out which window sizes to offer for a screen. Only the window settings are remembered
 * here.
 */
#include "platform/display.h"

#include "platform/runtime.h"

#include <algorithm>

namespace md {

DisplayControl& DisplayControl::Of(Runtime& rt) { return rt.ModuleState<DisplayControl>(); }

void DisplayControl::Apply(const WindowSettings& settings) {
  // Stored before the hook runs, so the new settings are kept even when no hook is set.
  current = settings;
  if (apply) apply(settings);
}

void DisplayControl::Rebind(const KeyBindings& bindings) const {
  if (rebind) rebind(bindings);
}

void DisplayControl::RebindPad(const PadBindings& bindings) const {
  if (rebind_pad) rebind_pad(bindings);
}

std::vector<WindowSize> OfferedWindowSizes(WindowSize screen, WindowSize current) {
  static constexpr WindowSize kCommon[] = {{960, 540},   {1280, 720},  {1600, 900},
                                           {1920, 1080}, {2560, 1440}, {3840, 2160}};
  const auto fits = [&screen](WindowSize s) { return s.width <= screen.width && s.height <= screen.height; };
  std::vector<WindowSize> out;
  for (WindowSize s : kCommon)
    if (fits(s)) out.push_back(s);
  if (current.width > 0 && current.height > 0 && fits(current) &&
      std::find(out.begin(), out.end(), current) == out.end())
    out.push_back(current);
  // A screen smaller than every common size still gets the window it has.
  if (out.empty()) out.push_back(current.width > 0 ? current : screen);
  // The current size was added at the end, so the list needs sorting: 1366x768 moves between
  // 1280x720 and 1600x900.
  std::sort(out.begin(), out.end(), [](WindowSize a, WindowSize b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return out;
}

}  // namespace md
