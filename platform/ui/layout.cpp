/*
 * Holds the scroll position of a view and turns finger movement into it. A drag reads the position
 * in effect, shifts it by the share of the hidden length that the finger covered, and stores it
 * again, which also moves the bound scroll bars. The shared pointer state tells whether a finger
 * still holds the view.
 */
#include "platform/ui/layout.h"

#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/state.h"
#include "platform/ui/tree.h"

#include <algorithm>
#include <cmath>

namespace md::ui {

void VerticalLayoutGroup::Describe(ClassBuilder<VerticalLayoutGroup>& c) { DescribeLayout(c); }

void HorizontalLayoutGroup::Describe(ClassBuilder<HorizontalLayoutGroup>& c) { DescribeLayout(c); }

void ScrollRect::Describe(ClassBuilder<ScrollRect>& c) {
  c.Field("content", &ScrollRect::content);
  c.Field("viewport", &ScrollRect::viewport);
  c.Field("horizontal", &ScrollRect::horizontal);
  c.Field("vertical", &ScrollRect::vertical);
  c.Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
  c.Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
  c.Field("normalizedPosition", &ScrollRect::normalized_position_);
}

Vec2 ScrollRect::NormalizedPosition() const {
  // The stored field can be set directly through Describe, so it is clamped on reading as well.
  Vec2 p = glm::clamp(normalized_position_, Vec2(0.0f), Vec2(1.0f));
  if (horizontalScrollbar) p.x = horizontalScrollbar->Value();
  if (verticalScrollbar) p.y = verticalScrollbar->Value();
  return p;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  if (std::isnan(position.x) || std::isnan(position.y)) return;
  normalized_position_ = glm::clamp(position, Vec2(0.0f), Vec2(1.0f));
  if (horizontalScrollbar) horizontalScrollbar->SetValue(normalized_position_.x);
  if (verticalScrollbar) verticalScrollbar->SetValue(normalized_position_.y);
}

// Example: content 1000 px wide in a 600 px viewport has 400 px to travel, so a finger moving 40
// px right lowers x by 0.1. An axis whose content fits is left alone, which also keeps the divisor
// above zero.
void ScrollRect::DragBy(Vec2 screen_delta) {
  if (!content) return;
  const auto c = ScreenRect(content->game_object());
  const auto v = ScreenRect(ViewportObject());
  if (!c || !v) return;
  Vec2 p = NormalizedPosition();
  // The content follows the finger: moving it right shows its left end (x towards 0), moving
  // it down shows its top (y towards 1; screen y grows downwards).
  if (horizontal && c->width > v->width) p.x -= screen_delta.x / (c->width - v->width);
  if (vertical && c->height > v->height) p.y += screen_delta.y / (c->height - v->height);
  SetNormalizedPosition(p);
}

bool ScrollRect::Held() const {
  const UiState::Pointer& p = State().pointer;
  if (!p.down) return false;
  // The test for a target is needed: with no target and an unbound scroll bar, two null pointers
  // would compare equal.
  return p.scroll == this || (p.target && (p.target == horizontalScrollbar || p.target == verticalScrollbar));
}

const GameObject& ScrollRect::ViewportObject() const {
  return viewport ? viewport->game_object() : game_object();
}

void ScrollRect::OnDisable() {
  UiState::Pointer& p = State().pointer;
  if (p.scroll == this) {
    p.scroll = nullptr;
    p.scrolling = false;
  }
}

MD_COMPONENT(VerticalLayoutGroup);
MD_COMPONENT(HorizontalLayoutGroup);
MD_COMPONENT(ScrollRect);

}  // namespace md::ui
