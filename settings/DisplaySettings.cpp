/*
 * Shows the display settings and changes them from button presses. Each window or frame cap
 * handler copies the current settings, alters one member and passes the copy to Change, which
 * applies it, stores all five values and refreshes the labels. The labels are read from the
 * display control and the overlay, not from members here, so the page keeps no settings of its
 * own. The overlay lies outside those settings and is switched and stored separately.
 */
#include "settings/DisplaySettings.h"

#include "core/keys.h"
#include "platform/display.h"
#include "platform/render/perf_overlay.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <algorithm>
#include <array>

namespace md {
namespace {

// Frame caps in the order the arrows step through them; 0 is none.
constexpr std::array<int, 3> kCaps{0, 30, 60};

void SetText(ui::Text* text, std::string value) {
  if (text) text->text = std::move(value);
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// Any name other than the two arrows gives 0, which the callers take as nothing to do.
int Step(std::string_view arrow) { return arrow == "Left" ? -1 : arrow == "Right" ? 1 : 0; }

}  // namespace

void DisplaySettings::Describe(ClassBuilder<DisplaySettings>& c) {
  c.Field("sizeText", &DisplaySettings::sizeText);
  c.Field("fullscreenText", &DisplaySettings::fullscreenText);
  c.Field("vsyncText", &DisplaySettings::vsyncText);
  c.Field("frameCapText", &DisplaySettings::frameCapText);
  c.Field("overlayText", &DisplaySettings::overlayText);
  c.Field("windowButtons", &DisplaySettings::windowButtons);
  c.Op("SizeLeftRightBtn", &DisplaySettings::SizeLeftRightBtn);
  c.Op("FullscreenBtn", &DisplaySettings::FullscreenBtn);
  c.Op("VsyncBtn", &DisplaySettings::VsyncBtn);
  c.Op("FrameCapLeftRightBtn", &DisplaySettings::FrameCapLeftRightBtn);
  c.Op("OverlayBtn", &DisplaySettings::OverlayBtn);
}

// Runs on each enabling, so the labels pick up changes made while the page was hidden.
void DisplaySettings::OnEnable() {
  const bool window = DisplayControl::Of(Runtime::Current()).has_window;
  for (ui::Button* b : windowButtons)
    if (b) b->interactable = window;
  Show();
}

void DisplaySettings::SizeLeftRightBtn(std::string Btnname) {
  const DisplayControl& d = DisplayControl::Of(Runtime::Current());
  const int step = Step(Btnname);
  // An empty list has to stop here: the clamp below would get an upper bound of -1, under its
  // lower bound of 0.
  if (!d.has_window || step == 0 || d.sizes.empty()) return;
  // The size now in effect, or the first offered one above it, counts as where the arrows are.
  const auto at = std::find_if(d.sizes.begin(), d.sizes.end(), [&d](WindowSize s) {
    return s.width >= d.current.size.width && s.height >= d.current.size.height;
  });
  // The search relies on the sizes being listed from small to large. A window larger than every
  // offered size gets the index one past the end, so Left leads to the largest offered size.
  long i = at == d.sizes.end() ? static_cast<long>(d.sizes.size()) : at - d.sizes.begin();
  // With 1280x720, 1600x900 and 1920x1080 offered and a window of 1400x800, the search finds index
  // 1. Right first drops to 0 and then steps to 1, giving 1600x900; Left steps from 1 to 0, giving
  // 1280x720. Without the decrement Right would skip 1600x900.
  if (at != d.sizes.end() && *at != d.current.size && step > 0) --i;  // between two sizes: the next one up
  i = std::clamp(i + step, 0L, static_cast<long>(d.sizes.size()) - 1);
  WindowSettings next = d.current;
  next.size = d.sizes[static_cast<size_t>(i)];
  Change(next);
}

void DisplaySettings::FullscreenBtn() {
  const DisplayControl& d = DisplayControl::Of(Runtime::Current());
  if (!d.has_window) return;
  WindowSettings next = d.current;
  next.fullscreen = !next.fullscreen;
  Change(next);
}

void DisplaySettings::VsyncBtn() {
  const DisplayControl& d = DisplayControl::Of(Runtime::Current());
  if (!d.has_window) return;
  WindowSettings next = d.current;
  next.vsync = !next.vsync;
  Change(next);
}

void DisplaySettings::FrameCapLeftRightBtn(std::string Btnname) {
  const DisplayControl& d = DisplayControl::Of(Runtime::Current());
  const int step = Step(Btnname);
  if (step == 0) return;
  const auto at = std::find(kCaps.begin(), kCaps.end(), d.current.frame_cap);
  // A cap that is not in the list counts as index 0: from 45, Right gives 30 and Left gives 0. The
  // clamp below stops at both ends instead of wrapping round.
  const long i = at == kCaps.end() ? 0 : at - kCaps.begin();
  WindowSettings next = d.current;
  next.frame_cap = kCaps[static_cast<size_t>(std::clamp(i + step, 0L, static_cast<long>(kCaps.size()) - 1))];
  Change(next);
}

void DisplaySettings::OverlayBtn() {
  PerfOverlay& overlay = PerfOverlay::Of(Runtime::Current());
  overlay.shown = !overlay.shown;
  keys::kPerfOverlay.Set(overlay.shown ? 1 : 0);
  Show();
}

void DisplaySettings::Change(const WindowSettings& settings) {
  DisplayControl::Of(Runtime::Current()).Apply(settings);
  // Declared ahead of the five writes so that it is in scope for all of them. Values the user did
  // not touch are written too, because settings is a full copy of the current ones.
  PrefTransaction store;
  keys::kWindowWidth.Set(settings.size.width);
  keys::kWindowHeight.Set(settings.size.height);
  keys::kFullscreen.Set(settings.fullscreen ? 1 : 0);
  keys::kVSync.Set(settings.vsync ? 1 : 0);
  keys::kFrameCap.Set(settings.frame_cap);
  Show();
}

void DisplaySettings::Show() {
  Runtime& rt = Runtime::Current();
  const DisplayControl& d = DisplayControl::Of(rt);
  const WindowSettings& s = d.current;
  SetText(sizeText, std::to_string(s.size.width) + " x " + std::to_string(s.size.height));
  SetText(fullscreenText, OnOff(s.fullscreen));
  SetText(vsyncText, OnOff(s.vsync));
  // Zero, the uncapped choice, reads as "OFF" instead of as a number.
  SetText(frameCapText, s.frame_cap > 0 ? std::to_string(s.frame_cap) : std::string("OFF"));
  SetText(overlayText, OnOff(PerfOverlay::Of(rt).shown));
}

MD_COMPONENT(DisplaySettings);

}  // namespace md
