#pragma once
// Small value types of the UI model and their layout codecs.
//
// Coordinates. Screen space is in pixels with the origin at the top-left corner of the window,
// x to the right and y down (the way window and touch events arrive, and the space of
// ImmediateGui rects). Layout space (RectTransform anchors, pivots and offsets) has y up:
// anchor (0, 0) is the bottom-left corner of the parent, (1, 1) the top-right, and a positive
// anchoredPosition.y moves an element up. The canvas is the one place that flips between them.

#include "platform/log.h"
#include "platform/registry.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace md::ui {

// A rectangle in screen pixels (y down): x, y is the top-left corner.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  float x_max() const { return x + width; }
  float y_max() const { return y + height; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half-open, so two elements that share an edge never both take a tap on it.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  // Closed, so a zero-sized element inside `o` still overlaps it.
  bool Overlaps(const Rect& o) const {
    return x <= o.x_max() && o.x <= x_max() && y <= o.y_max() && o.y <= y_max();
  }
  Rect Intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

// A number kept inside 0..1 on every write (fill amounts, alphas, scroll positions); NaN reads
// as 0. Converts to float, so game code and tweens read and write it like one.
class Fraction {
 public:
  constexpr Fraction(float v = 0.0f) : v_(Clamp(v)) {}  // NOLINT: implicit on purpose
  Fraction& operator=(float v) {
    v_ = Clamp(v);
    return *this;
  }
  Fraction& operator+=(float d) { return *this = v_ + d; }
  Fraction& operator-=(float d) { return *this = v_ - d; }
  constexpr operator float() const { return v_; }  // NOLINT: implicit on purpose

 private:
  static constexpr float Clamp(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
  float v_;
};

// Inner margins of a layout group, in canvas units.
struct Padding {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  bool operator==(const Padding&) const = default;
};

// Where content sits inside its rect: text in its box, children in a layout group.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
// 0 left / upper, 0.5 centre / middle, 1 right / lower.
float HorizontalFactor(TextAnchor a);
float VerticalFactor(TextAnchor a);

// Which way a slider or scroll bar grows.
enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A call made when a slider or scroll bar value changes. Layout form as for a button binding:
// {"target": "Path", "call": "Class.Op"} hands the new value to an operation that takes a number
// (an integer operation gets it rounded); with an "arg" the fixed argument is passed instead, and
// an operation without argument is simply called.
struct ValueBinding {
  OpBinding call;
  bool pass_value = false;

  void Invoke(float value) const;
};

// Listeners added from C++, removable by the id AddListener returned. Calls go to a copy of the
// list, so a listener may add or remove listeners while it runs.
template <typename... Args>
class ListenerList {
 public:
  using Fn = std::function<void(Args...)>;
  uint64_t Add(Fn fn) {
    entries_.push_back({next_id_, std::move(fn)});
    return next_id_++;
  }
  bool Remove(uint64_t id) {
    return std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0;
  }
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  // Runs every listener; one that throws is logged under `who` and the others still run.
  void Call(std::string_view who, Args... args) const {
    if (entries_.empty()) return;
    const std::vector<Entry> copy = entries_;
    for (const Entry& e : copy) {
      try {
        e.fn(args...);
      } catch (const std::exception& ex) {
        Log::Error("{}: a listener threw: {}", who, ex.what());
      } catch (...) {
        Log::Error("{}: a listener threw", who);
      }
    }
  }

 private:
  struct Entry {
    uint64_t id;
    Fn fn;
  };
  std::vector<Entry> entries_;
  uint64_t next_id_ = 1;
};

// Runs layout bindings; one that throws is logged under `who` and the others still run.
void CallBindings(std::string_view who, const std::vector<OpBinding>& bindings);
void CallBindings(std::string_view who, const std::vector<ValueBinding>& bindings, float value);

}  // namespace md::ui

namespace md {

template <>
struct EnumNames<ui::TextAnchor> {
  static constexpr std::string_view kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};
};

template <>
struct EnumNames<ui::Direction> {
  static constexpr std::string_view kNames[] = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                "TopToBottom"};
};

// A number; values outside 0..1 are clamped, as the element would do at run time.
template <>
struct FieldCodec<ui::Fraction> {
  static void Read(ui::Fraction& out, const Json& j, FieldContext& ctx);
  static Json Write(const ui::Fraction& v) { return static_cast<float>(v); }
};

// [left, right, top, bottom] or {"left": .., "right": .., "top": .., "bottom": ..} (absent 0).
template <>
struct FieldCodec<ui::Padding> {
  static void Read(ui::Padding& out, const Json& j, FieldContext& ctx);
  static Json Write(const ui::Padding& p);
};

template <>
struct FieldCodec<ui::ValueBinding> {
  static void Read(ui::ValueBinding& out, const Json& j, FieldContext& ctx);
  static Json Write(const ui::ValueBinding& b);
};

}  // namespace md
