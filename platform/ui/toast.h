#pragma once
// Short on-screen notices. Show puts the text on a top-level overlay canvas that is made on
// first use and kept across scene loads; the notice disappears after its time, counted in
// unscaled time, so it also goes away while the game is paused at time scale 0. A new notice
// replaces the one on screen. The overlay takes no taps.

#include <string>
#include <vector>

namespace md {
class Runtime;
}

namespace md::ui {

struct ToastRecord {
  std::string text;
  double seconds = 0.0;
  double shown_at = 0.0;  // unscaled time
};

class Toast {
 public:
  static constexpr int kSortOrder = 30000;  // above every scene canvas

  static void Show(std::string text, double seconds = 2.0);
  // The notice on screen now, or empty.
  static std::string Current();
  static bool IsShowing();
  // Every notice shown by this runtime, oldest first.
  static const std::vector<ToastRecord>& History();
  static const std::vector<ToastRecord>& History(Runtime& rt);
};

}  // namespace md::ui
