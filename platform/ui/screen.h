#pragma once
// The window as the UI sees it: its size in pixels. The window backend sets it when the window
// opens or is resized; headless runs keep the default 1280 x 720 unless a test sets another.
// Each runtime keeps its own size.

#include "platform/object.h"

namespace md {
class Runtime;
}

namespace md::ui {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  static int Width();
  static int Height();
  static Vec2 Size();
  // Sizes below one pixel are raised to one, so layout never divides by zero.
  static void SetSize(int width, int height);

  static Vec2 Size(Runtime& rt);
  static void SetSize(Runtime& rt, int width, int height);
};

}  // namespace md::ui
