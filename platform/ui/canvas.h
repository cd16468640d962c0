#pragma once
// Canvases (the roots of the UI, one drawing layer each), the rectangles of UI elements, and
// groups that fade or switch off a whole subtree.
//
// Scaling. A canvas lays its children out in canvas units on a reference resolution (default
// 1280 x 720) and scales them to the screen by one factor, a log-space blend of the width ratio
// and the height ratio:  scale = 2 ^ lerp(log2(screen.w / ref.w), log2(screen.h / ref.h), match)
// with matchWidthOrHeight 0 following the width, 1 the height and 0.5 (default) both equally.
// The canvas rectangle is the whole screen, i.e. screen / scale canvas units; so on a wider
// screen a 0.5-blended canvas gains width, and elements anchored to its edges follow them.
// With fitInside (the default) the factor is the smaller of the two ratios instead, so the
// whole reference layout shows on any screen shape: a 4:3 tablet gains height, a 19.5:9 phone
// width, and nothing anchored to opposite edges runs into its neighbour.
// With uiScaleMode ConstantPixelSize the factor is scaleFactor instead.
//
// Drawing order: canvases by sortOrder (ties in the order they came alive), each drawn
// depth-first in hierarchy order: a parent below its children, later siblings above earlier
// ones. A canvas under another canvas is an ordinary part of its parent's tree (its sortOrder
// is not used). ImmediateGui labels come above every canvas.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/ui/types.h"

namespace md::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  static void Describe(ClassBuilder<Canvas>& c);

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280.0f, 720.0f};
  Fraction matchWidthOrHeight = 0.5f;  // without fitInside
  bool fitInside = true;
  float scaleFactor = 1.0f;  // ConstantPixelSize only
  int sortOrder = 0;

  // Pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // The canvas rectangle in canvas units (origin bottom-left): the whole screen.
  Vec2 SizeInUnits() const;

  void OnEnable() override;
  void OnDisable() override;
};

// Fades and gates a subtree: alphas multiply down the tree, interactable and blocksRaycasts
// are AND-ed. A disabled group has no effect.
class CanvasGroup : public Component {
 public:
  static void Describe(ClassBuilder<CanvasGroup>& c);

  Fraction alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Where an element sits inside its parent's rectangle (layout space, y up, canvas units):
//   the anchors mark a box in the parent (fractions of its size, anchorMin to anchorMax);
//   the element's size is that box's size plus sizeDelta;
//   its pivot (a fraction of its own size) sits at the point of the anchor box given by the
//   pivot, moved by anchoredPosition.
// So point anchors with sizeDelta (w, h) give a w x h element, and anchors (0,0)-(1,1) with
// sizeDelta 0 fill the parent. The object's transform scale (x, y) scales the element and
// its subtree about the pivot (button pulses); its position is not used by the UI. An object
// under a canvas without a RectTransform fills its parent.
// Parents may take over: a layout group places its children, and a scroll view moves its
// content along its scrolling axes.
class RectTransform : public Component {
 public:
  static void Describe(ClassBuilder<RectTransform>& c);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};
  Vec2 anchoredPosition{0.0f, 0.0f};

  // Convenience for code-built UI: fill the parent, inset by the given margins.
  void Stretch(float left = 0, float right = 0, float top = 0, float bottom = 0);
  // Convenience: a w x h element whose pivot sits `offset` away from `anchor` of the parent.
  void Place(Vec2 anchor, Vec2 size, Vec2 offset = {0, 0}, Vec2 pivot_at = {0.5f, 0.5f});
};

}  // namespace md::ui

namespace md {

template <>
struct EnumNames<ui::ScaleMode> {
  static constexpr std::string_view kNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
};

}  // namespace md
