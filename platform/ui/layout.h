#pragma once
// List containers: layout groups that stack their children, and scroll views.
//
// Both work on demand: nothing runs per frame; the rectangles they imply are computed whenever
// a rectangle is asked for (drawing, hit testing, ScreenRect), so adding, hiding or resizing an
// entry is seen at once.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/ui/types.h"

namespace md::ui {

class RectTransform;
class Scrollbar;

// Places the active children of its object one after another, in sibling order (inactive and
// destroyed children take no room), inside the group's rectangle less `padding`, `spacing`
// apart. A child keeps its own size (its sizeDelta) unless childControlWidth / childControlHeight
// makes the group set it: across the stacking axis it then fills the inner rectangle, along it
// the children share the inner length equally. childAlignment places the stack along the axis
// when it is shorter than the group, and each child across it when it is narrower. With
// fitToContent the group's own length along its axis becomes that of its stacked children plus
// padding (a list's content that grows with its entries).
class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0.0f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool fitToContent = false;

  virtual bool IsVertical() const = 0;

 protected:
  template <typename T>
  static void DescribeLayout(ClassBuilder<T>& c) {
    c.template Field<Padding>("padding", &T::padding);
    c.template Field<float>("spacing", &T::spacing);
    c.template Field<TextAnchor>("childAlignment", &T::childAlignment);
    c.template Field<bool>("childControlWidth", &T::childControlWidth);
    c.template Field<bool>("childControlHeight", &T::childControlHeight);
    c.template Field<bool>("fitToContent", &T::fitToContent);
  }
};

// Top to bottom.
class VerticalLayoutGroup : public LayoutGroup {
 public:
  static void Describe(ClassBuilder<VerticalLayoutGroup>& c);
  bool IsVertical() const override { return true; }
};

// Left to right.
class HorizontalLayoutGroup : public LayoutGroup {
 public:
  static void Describe(ClassBuilder<HorizontalLayoutGroup>& c);
  bool IsVertical() const override { return false; }
};

// A scroll view: `content` (a child of `viewport`; no viewport means this object is the
// viewport) moves inside the viewport, which clips what is drawn and tapped inside it. Along a
// scrolling axis on which the content is longer than the viewport, the normalized position puts
// it: x 0 shows the content's left end, 1 its right end; y 0 its bottom, 1 its top. A bound
// scroll bar drives its axis (its value is the position there), so setting the scroll bar
// scrolls the view.
class ScrollRect : public Component {
 public:
  static void Describe(ClassBuilder<ScrollRect>& c);

  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;
  bool horizontal = true;
  bool vertical = true;
  Scrollbar* horizontalScrollbar = nullptr;
  Scrollbar* verticalScrollbar = nullptr;

  // The position in effect (bound scroll bars win over the stored one).
  Vec2 NormalizedPosition() const;
  // Stores the position, clamped to 0..1, and moves bound scroll bars (which notify).
  void SetNormalizedPosition(Vec2 position);
  // Moves the content with a finger that moved by `screen_delta` pixels.
  void DragBy(Vec2 screen_delta);
  // A finger that went down on this view or on one of its scroll bars is still down.
  bool Held() const;

  // The object whose rectangle clips the content.
  const GameObject& ViewportObject() const;

  void OnDisable() override;  // lets go of a drag in progress

 private:
  Vec2 normalized_position_{0.0f, 1.0f};
};

}  // namespace md::ui
