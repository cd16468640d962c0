#pragma once
// Elements that take taps: buttons, sliders and scroll bars.
//
// An element takes a tap only while its object is active in hierarchy, it is interactable (its
// own flag and every enabled CanvasGroup on its object and above), and no raycast target drawn
// above it covers the tapped point (see platform/ui/automation.h for Tap and TapAt).

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/ui/types.h"

#include <functional>
#include <vector>

namespace md::ui {

class Graphic;
class RectTransform;

// What the renderer shows: the tint of the element's target graphic follows it.
enum class SelectionState { Normal, Pressed, Disabled };

class Selectable : public Component {
 public:
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  // null: the first graphic on this object
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Own flag AND every enabled CanvasGroup on this object and its ancestors.
  bool IsInteractable() const;
  // The CanvasGroup that switches interaction off here, or nullptr.
  const Component* BlockingGroup() const;
  // A pointer went down on this element and is still held.
  bool IsPressed() const;
  SelectionState VisualState() const;
  // The colour the target graphic is multiplied by in its state.
  Color Tint() const;
  // The graphic that carries the tint.
  const Graphic* TintedGraphic() const;

  void OnDisable() override;
  void OnDestroy() override;

 protected:
  template <typename T>
  static void DescribeSelectable(ClassBuilder<T>& c) {
    c.template Field<bool>("interactable", &T::interactable);
    c.template Field<Graphic*>("targetGraphic", &T::targetGraphic);
    c.template Field<Color>("normalColor", &T::normalColor);
    c.template Field<Color>("pressedColor", &T::pressedColor);
    c.template Field<Color>("disabledColor", &T::disabledColor);
  }
};

class Button : public Selectable {
 public:
  static void Describe(ClassBuilder<Button>& c);

  // Layout bindings, run in order on every press: {"target": "Path", "call": "Class.Op", "arg": ..}
  std::vector<OpBinding> onClick;

  // C++ listeners, run after the bindings. The id removes the listener again.
  uint64_t AddListener(std::function<void()> listener);
  bool RemoveListener(uint64_t id);
  void RemoveAllListeners();
  size_t ListenerCount() const { return listeners_.size(); }

  // Runs the bindings, then the listeners. A call that throws is logged and the rest still run.
  // Press itself does not test interactable: taps do (Tap, TapAt, the pointer routing).
  void Press();

 private:
  ListenerList<> listeners_;
};

// A value between minValue and maxValue. Value changes notify the onValueChanged bindings, then
// the listeners, only when the value actually changes. fillRect and handleRect, when set, are
// placed by the value (their anchors are taken over along the slider's direction).
class Slider : public Selectable {
 public:
  static void Describe(ClassBuilder<Slider>& c);

  std::vector<ValueBinding> onValueChanged;
  RectTransform* fillRect = nullptr;
  RectTransform* handleRect = nullptr;
  Direction direction = Direction::LeftToRight;

  float Value() const { return Normalize(value_); }
  // Clamps to the range (and rounds with wholeNumbers); NaN is refused with a warning.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float MinValue() const { return min_value_; }
  float MaxValue() const { return max_value_; }
  bool WholeNumbers() const { return whole_numbers_; }
  // Changing the range or rounding re-clamps the value, notifying when it moves.
  void SetRange(float min_value, float max_value);
  void SetWholeNumbers(bool whole_numbers);
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  uint64_t AddListener(std::function<void(float)> listener);
  bool RemoveListener(uint64_t id);

  // Moves the value to where the screen point lies along the slider's rectangle. Refused
  // (false) while not interactable.
  bool DragTo(Vec2 screen_point);

  void OnCreate() override;

 private:
  float Normalize(float v) const;
  void Set(float value, bool notify);
  // Clamps the stored value and notifies when it differs from `before`.
  void Settle(float before, bool notify);
  void PlaceVisuals() const;

  float min_value_ = 0.0f;
  float max_value_ = 1.0f;
  bool whole_numbers_ = false;
  float value_ = 0.0f;
  ListenerList<float> listeners_;
};

// A scroll position 0..1 with a handle `size` (0..1 of the track). Value changes notify only
// when the value actually changes. handleRect, when set, is placed by value and size.
class Scrollbar : public Selectable {
 public:
  static void Describe(ClassBuilder<Scrollbar>& c);

  std::vector<ValueBinding> onValueChanged;
  RectTransform* handleRect = nullptr;
  Direction direction = Direction::LeftToRight;
  Fraction size = 0.2f;

  float Value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);

  uint64_t AddListener(std::function<void(float)> listener);
  bool RemoveListener(uint64_t id);

  // Centres the handle on the screen point, as far as the track allows. Refused while not
  // interactable.
  bool DragTo(Vec2 screen_point);

  void OnCreate() override;

 private:
  void Set(float value, bool notify);
  void PlaceVisuals() const;

  Fraction value_ = 0.0f;
  ListenerList<float> listeners_;
};

}  // namespace md::ui
