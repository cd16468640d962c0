#pragma once
// The display page of the settings: the window's size (arrows through the sizes that fit the
// screen), fullscreen, vsync, the frame cap (off, 30, 60) and the performance overlay. Each
// choice acts at once and is stored at once, as F11 is: the window follows it in the same frame
// and the next start opens the same way. Where there is no window to change (headless, a
// phone) the window's rows take no taps; the frame cap and the overlay still count.

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

struct WindowSettings;

namespace ui {
class Button;
class Text;
}  // namespace ui

class DisplaySettings : public Component {
 public:
  static void Describe(ClassBuilder<DisplaySettings>& c);

  ui::Text* sizeText = nullptr;
  ui::Text* fullscreenText = nullptr;
  ui::Text* vsyncText = nullptr;
  ui::Text* frameCapText = nullptr;
  ui::Text* overlayText = nullptr;
  // The buttons of the rows that only a window has (size, fullscreen, vsync).
  std::vector<ui::Button*> windowButtons;

  void OnEnable() override;

  void SizeLeftRightBtn(std::string Btnname);
  void FullscreenBtn();
  void VsyncBtn();
  void FrameCapLeftRightBtn(std::string Btnname);
  void OverlayBtn();

 private:
  void Change(const WindowSettings& settings);
  void Show();
};

}  // namespace md
