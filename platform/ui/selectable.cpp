/*
 * Turns presses and drags on buttons, sliders and scroll bars into value changes and
 * notifications. The shared pointer state names the control being pressed; a control reads it for
 * its look and clears it when disabled or destroyed. A drag becomes a fraction of the track and
 * goes through the same setter that code uses, which stores the value, moves the visible parts
 * through their anchors and only then calls bindings and listeners.
 */
#include "platform/ui/selectable.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/state.h"
#include "platform/ui/tree.h"

#include <algorithm>
#include <cmath>

namespace md::ui {
namespace {

std::string Who(const Component& c) {
  return std::string(c.TypeName()) + " \"" + c.game_object().Path() + "\"";
}

// Where a screen point lies along a rectangle in a direction, 0..1 (unclamped).
std::optional<float> AlongDirection(const Rect& r, Direction d, Vec2 p) {
  const bool horizontal = d == Direction::LeftToRight || d == Direction::RightToLeft;
  const float extent = horizontal ? r.width : r.height;
  if (!(extent > 0.0f)) return std::nullopt;
  switch (d) {
    case Direction::LeftToRight:
      return (p.x - r.x) / extent;
    case Direction::RightToLeft:
      return (r.x_max() - p.x) / extent;
    case Direction::BottomToTop:
      return (r.y_max() - p.y) / extent;  // screen y grows downwards
    case Direction::TopToBottom:
      return (p.y - r.y) / extent;
  }
  return std::nullopt;
}

// Anchors of a part that covers [from, to] (fractions along `d`) and the whole cross axis.
void PlaceAlong(RectTransform& part, Direction d, float from, float to) {
  switch (d) {
    case Direction::LeftToRight:
      part.anchorMin = {from, 0.0f};
      part.anchorMax = {to, 1.0f};
      break;
    case Direction::RightToLeft:
      part.anchorMin = {1.0f - to, 0.0f};
      part.anchorMax = {1.0f - from, 1.0f};
      break;
    case Direction::BottomToTop:
      part.anchorMin = {0.0f, from};
      part.anchorMax = {1.0f, to};
      break;
    case Direction::TopToBottom:
      part.anchorMin = {0.0f, 1.0f - to};
      part.anchorMax = {1.0f, 1.0f - from};
      break;
  }
}

}  // namespace

// --- Selectable ---------------------------------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable && !BlockingGroup(); }

// Looks at the object itself and then at each ancestor, and returns the nearest enabled group that
// switches interaction off, or null. One such group anywhere above is enough to block.
const Component* Selectable::BlockingGroup() const {
  for (const GameObject* o = &game_object(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (g && g->enabled() && !g->IsDestroyed() && !g->interactable) return g;
    }
  }
  return nullptr;
}

bool Selectable::IsPressed() const {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return false;
  const UiState::Pointer& p = ui::State(*rt).pointer;
  // A press that has turned into a scroll no longer counts as a press on the control.
  return p.down && p.target == this && !p.scrolling;
}

SelectionState Selectable::VisualState() const {
  // Tested before the press, so a control that is switched off while held looks disabled at once.
  if (!IsInteractable()) return SelectionState::Disabled;
  return IsPressed() ? SelectionState::Pressed : SelectionState::Normal;
}

Color Selectable::Tint() const {
  switch (VisualState()) {
    case SelectionState::Normal:
      return normalColor;
    case SelectionState::Pressed:
      return pressedColor;
    case SelectionState::Disabled:
      return disabledColor;
  }
  return normalColor;
}

const Graphic* Selectable::TintedGraphic() const {
  return targetGraphic ? targetGraphic : game_object().GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  UiState::Pointer& p = ui::State().pointer;
  // The pointer state must not go on naming a control that is hidden or destroyed.
  if (p.target == this) p.target = nullptr;
}

void Selectable::OnDestroy() { OnDisable(); }

// --- Button -------------------------------------------------------------------------------------

void Button::Describe(ClassBuilder<Button>& c) {
  DescribeSelectable(c);
  c.Field("onClick", &Button::onClick);
  c.Op("Press", &Button::Press);
}

uint64_t Button::AddListener(std::function<void()> listener) {
  return listeners_.Add(std::move(listener));
}

bool Button::RemoveListener(uint64_t id) { return listeners_.Remove(id); }

void Button::RemoveAllListeners() { listeners_.Clear(); }

// Bindings run before listeners. Interactability is not tested here, so a caller that cares must
// ask first.
void Button::Press() {
  const std::string who = Who(*this);
  CallBindings(who, onClick);
  listeners_.Call(who);
}

// --- Slider -------------------------------------------------------------------------------------

void Slider::Describe(ClassBuilder<Slider>& c) {
  DescribeSelectable(c);
  c.Field("minValue", &Slider::min_value_);
  c.Field("maxValue", &Slider::max_value_);
  c.Field("wholeNumbers", &Slider::whole_numbers_);
  c.Field("value", &Slider::value_);
  c.Field("direction", &Slider::direction);
  c.Field("fillRect", &Slider::fillRect);
  c.Field("handleRect", &Slider::handleRect);
  c.Field("onValueChanged", &Slider::onValueChanged);
  c.Op("SetValue", &Slider::SetValue);
}

float Slider::Normalize(float v) const {
  const float lo = std::min(min_value_, max_value_);
  const float hi = std::max(min_value_, max_value_);
  // Must come before the clamp, which would let NaN through.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_numbers_) {
    float r = std::round(v);
    if (r < lo) r = std::ceil(lo);
    if (r > hi) r = std::floor(hi);
    if (r >= lo && r <= hi) v = r;  // a range without a whole number in it keeps the clamped value
  }
  return v;
}

void Slider::Set(float value, bool notify) {
  if (std::isnan(value)) {
    Log::Warn("{}: refused a value that is not a number", Who(*this));
    return;
  }
  const float before = Value();
  value_ = value;
  Settle(before, notify);
}

// Shared last step of every setter; `before` is the value prior to the change. Listeners hear of a
// change only if the settled value differs: with range 0 to 10 and `before` 10, a new 15 settles
// at 10 and stays silent.
void Slider::Settle(float before, bool notify) {
  value_ = Normalize(value_);
  // Runs even when the value is unchanged, since a new range moves the handle: 5 sits at 0.5 in 0
  // to 10 but at 0.25 in 0 to 20.
  PlaceVisuals();
  if (!notify || value_ == before) return;
  const std::string who = Who(*this);
  CallBindings(who, onValueChanged, value_);
  listeners_.Call(who, value_);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

// Can notify: a value of 8 becomes 5 when the range shrinks to 0 to 5.
void Slider::SetRange(float min_value, float max_value) {
  if (std::isnan(min_value) || std::isnan(max_value)) {
    Log::Warn("{}: refused a range that is not a number", Who(*this));
    return;
  }
  const float before = Value();  // under the old range
  min_value_ = min_value;
  max_value_ = max_value;
  value_ = before;
  Settle(before, true);
}

void Slider::SetWholeNumbers(bool whole_numbers) {
  const float before = Value();
  whole_numbers_ = whole_numbers;
  value_ = before;
  Settle(before, true);
}

float Slider::NormalizedValue() const {
  // An empty range would divide zero by zero. A reversed one works: 8 in a range from 10 to 0
  // gives -2 / -10 = 0.2.
  if (max_value_ == min_value_) return 0.0f;
  return (Value() - min_value_) / (max_value_ - min_value_);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  t = std::clamp(t, 0.0f, 1.0f);
  SetValue(min_value_ + (max_value_ - min_value_) * t);
}

uint64_t Slider::AddListener(std::function<void(float)> listener) {
  return listeners_.Add(std::move(listener));
}

bool Slider::RemoveListener(uint64_t id) { return listeners_.Remove(id); }

// Returns false when the drag is refused: the slider is not interactable or enabled, or its track
// has no usable rectangle. Points beyond the ends are clamped by SetNormalizedValue.
bool Slider::DragTo(Vec2 screen_point) {
  if (!IsInteractable() || !enabled()) return false;
  const auto rect = ScreenRect(game_object());
  const auto t = rect ? AlongDirection(*rect, direction, screen_point) : std::nullopt;
  if (!t) return false;
  SetNormalizedValue(*t);
  return true;
}

void Slider::OnCreate() {
  // Described fields are written straight to the members, so the starting value is brought into
  // range here, without notifying.
  value_ = Normalize(value_);
  PlaceVisuals();
}

void Slider::PlaceVisuals() const {
  const float t = NormalizedValue();
  if (fillRect) PlaceAlong(*fillRect, direction, 0.0f, t);
  // Equal anchors make the box empty along the track, so the handle's length there comes from its
  // own sizeDelta.
  if (handleRect) PlaceAlong(*handleRect, direction, t, t);
}

// --- Scrollbar ----------------------------------------------------------------------------------

void Scrollbar::Describe(ClassBuilder<Scrollbar>& c) {
  DescribeSelectable(c);
  c.Field("value", &Scrollbar::value_);
  c.Field("size", &Scrollbar::size);
  c.Field("direction", &Scrollbar::direction);
  c.Field("handleRect", &Scrollbar::handleRect);
  c.Field("onValueChanged", &Scrollbar::onValueChanged);
  c.Op("SetValue", &Scrollbar::SetValue);
}

void Scrollbar::Set(float value, bool notify) {
  if (std::isnan(value)) {
    Log::Warn("{}: refused a value that is not a number", Who(*this));
    return;
  }
  const float before = value_;
  value_ = value;
  PlaceVisuals();
  // Compares what the member holds after the store, not the argument that was passed in.
  if (!notify || static_cast<float>(value_) == before) return;
  const std::string who = Who(*this);
  CallBindings(who, onValueChanged, value_);
  listeners_.Call(who, value_);
}

void Scrollbar::SetValue(float value) { Set(value, true); }
void Scrollbar::SetValueWithoutNotify(float value) { Set(value, false); }

uint64_t Scrollbar::AddListener(std::function<void(float)> listener) {
  return listeners_.Add(std::move(listener));
}

bool Scrollbar::RemoveListener(uint64_t id) { return listeners_.Remove(id); }

bool Scrollbar::DragTo(Vec2 screen_point) {
  if (!IsInteractable() || !enabled()) return false;
  const auto rect = ScreenRect(game_object());
  const auto t = rect ? AlongDirection(*rect, direction, screen_point) : std::nullopt;
  if (!t) return false;
  const float travel = 1.0f - size;
  if (travel <= 0.0f) return true;  // the handle fills the track: nothing to move
  // Puts the middle of the handle under the finger, the inverse of PlaceVisuals. With size 0.2, a
  // point at 0.5 gives (0.5 - 0.1) / 0.8 = 0.5, which places the handle from 0.4 to 0.6.
  SetValue((*t - size * 0.5f) / travel);
  return true;
}

void Scrollbar::OnCreate() { PlaceVisuals(); }

void Scrollbar::PlaceVisuals() const {
  if (!handleRect) return;
  // The handle travels only the part of the track it does not cover, so at value 1 it ends exactly
  // at the track's end.
  const float from = value_ * (1.0f - size);
  PlaceAlong(*handleRect, direction, from, from + size);
}

MD_COMPONENT(Button);
MD_COMPONENT(Slider);
MD_COMPONENT(Scrollbar);

}  // namespace md::ui
