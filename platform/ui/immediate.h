#pragma once
// Immediate-mode labels: code that wants a label on screen (a frame-rate counter) calls
// ImmediateGui::Label every frame from a per-frame hook (OnUpdate or OnLateUpdate); the renderer
// draws the labels of the frame above every canvas, and VisibleTexts lists them.
//
// Clearing: labels belong to the frame in which they were made. The first Label call of a new
// frame drops the previous frame's labels, and Labels() returns nothing once a frame has begun
// in which no label was made. Between frames, Labels() is therefore the set of the frame that
// just completed; there is no per-frame work when nobody draws labels.

#include "platform/object.h"
#include "platform/ui/types.h"

#include <string>
#include <vector>

namespace md {
class Runtime;
}

namespace md::ui {

struct LabelStyle {
  int fontSize = 14;  // pixels
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
};

struct ImmediateLabel {
  Rect rect;  // screen pixels, y down
  std::string text;
  LabelStyle style;
};

class ImmediateGui {
 public:
  static void Label(const Rect& rect, std::string text, const LabelStyle& style = {});
  // The labels of the current frame (between frames: of the last completed one), in call order.
  static const std::vector<ImmediateLabel>& Labels();
  static const std::vector<ImmediateLabel>& Labels(Runtime& rt);
};

}  // namespace md::ui
