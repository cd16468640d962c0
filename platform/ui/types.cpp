/*
 * Turns layout JSON into UI values and runs the calls bound to UI events. The codecs check the
 * shape of their input and report a mismatch through the FieldContext. For a value binding the
 * codec sets `pass_value`, and ValueBinding::Invoke later uses that flag to choose between the
 * stored argument and the new value. Both CallBindings overloads work through a copy of their list
 * and send the calls through Guard, so one that throws does not stop the rest.
 */
#include "platform/ui/types.h"

#include <algorithm>
#include <cmath>

namespace md::ui {

// Rectangles that do not meet give a size of 0, not a negative one: spans 0..10 and 20..30 give x0
// = 20, x1 = 10 and width 0.
Rect Rect::Intersect(const Rect& o) const {
  const float x0 = std::max(x, o.x);
  const float y0 = std::max(y, o.y);
  const float x1 = std::min(x_max(), o.x_max());
  const float y1 = std::min(y_max(), o.y_max());
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Relies on the enum running row by row, three to a row, so the remainder is the column:
// MiddleRight is 5, 5 % 3 = 2, factor 1.
float HorizontalFactor(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }

// The division must stay in integers to give the row: LowerCenter is 7, 7 / 3 = 2, factor 1.
float VerticalFactor(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

void ValueBinding::Invoke(float value) const {
  if (!pass_value) {
    call.Invoke();
    return;
  }
  // The value goes into a copy, so the stored binding keeps its own argument.
  OpBinding dynamic = call;
  const ClassInfo* info = Registry::Global().Find(call.component);
  const OpInfo* op = info ? info->FindOp(call.op) : nullptr;
  if (op && op->arg == ArgKind::kInt) {
    // lround takes halves away from zero: 2.5 becomes 3.
    dynamic.arg = static_cast<int32_t>(std::lround(value));
  } else {
    dynamic.arg = value;
  }
  dynamic.Invoke();
}

namespace {

template <typename F>
void Guard(std::string_view who, const std::string& what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{}: {} threw: {}", who, what, e.what());
  } catch (...) {
    Log::Error("{}: {} threw", who, what);
  }
}

}  // namespace

void CallBindings(std::string_view who, const std::vector<OpBinding>& bindings) {
  if (bindings.empty()) return;
  const std::vector<OpBinding> copy = bindings;  // a call may edit the list
  for (const OpBinding& b : copy) Guard(who, b.Describe(), [&] { b.Invoke(); });
}

void CallBindings(std::string_view who, const std::vector<ValueBinding>& bindings, float value) {
  if (bindings.empty()) return;
  const std::vector<ValueBinding> copy = bindings;
  for (const ValueBinding& b : copy) Guard(who, b.call.Describe(), [&] { b.Invoke(value); });
}

}  // namespace md::ui

namespace md {

void FieldCodec<ui::Fraction>::Read(ui::Fraction& out, const Json& j, FieldContext& ctx) {
  if (!j.is_number()) {
    ctx.Fail("expected a number from 0 to 1, got " + std::string(j.type_name()));
    return;
  }
  out = j.get<float>();
}

void FieldCodec<ui::Padding>::Read(ui::Padding& out, const Json& j, FieldContext& ctx) {
  float* parts[] = {&out.left, &out.right, &out.top, &out.bottom};
  if (j.is_array()) {
    // Size and element types are checked before the first write, so a bad array leaves `out` as it
    // was.
    if (j.size() != 4 ||
        !std::all_of(j.begin(), j.end(), [](const Json& v) { return v.is_number(); })) {
      ctx.Fail("expected padding as [left, right, top, bottom]");
      return;
    }
    for (size_t i = 0; i < 4; ++i) *parts[i] = j[i].get<float>();
    return;
  }
  if (j.is_object()) {
    static constexpr const char* kKeys[] = {"left", "right", "top", "bottom"};
    // An unknown key is an error, so a misspelt side is reported and not silently read as 0.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const auto key = std::find(std::begin(kKeys), std::end(kKeys), it.key());
      if (key == std::end(kKeys) || !it.value().is_number()) {
        ctx.Fail("padding takes numbers under left, right, top and bottom; got \"" + it.key() +
                 "\"");
        return;
      }
    }
    // Starts from zeros, not from `out`: {"left": 8} gives 8, 0, 0, 0 whatever was there before.
    ui::Padding p;
    float* fresh[] = {&p.left, &p.right, &p.top, &p.bottom};
    for (size_t i = 0; i < 4; ++i) {
      if (j.contains(kKeys[i])) *fresh[i] = j[kKeys[i]].get<float>();
    }
    out = p;
    return;
  }
  ctx.Fail("expected padding as [left, right, top, bottom] or an object");
}

Json FieldCodec<ui::Padding>::Write(const ui::Padding& p) {
  return Json::array({p.left, p.right, p.top, p.bottom});
}

void FieldCodec<ui::ValueBinding>::Read(ui::ValueBinding& out, const Json& j, FieldContext& ctx) {
  // Without an argument, an operation that takes a number receives the changed value; the
  // binding is then read as one with a placeholder argument of the right kind.
  out.pass_value = false;
  if (j.is_object() && !j.contains("arg") && j.contains("call") && j["call"].is_string()) {
    const std::string call = j["call"].get<std::string>();
    const size_t dot = call.find('.');
    const ClassInfo* info =
        dot == std::string::npos ? nullptr : Registry::Global().Find(call.substr(0, dot));
    const OpInfo* op = info ? info->FindOp(call.substr(dot + 1)) : nullptr;
    if (op && (op->arg == ArgKind::kFloat || op->arg == ArgKind::kInt)) {
      // The 0 only satisfies the OpBinding codec; Invoke replaces it with the changed value.
      Json with_arg = j;
      with_arg["arg"] = 0;
      FieldCodec<OpBinding>::Read(out.call, with_arg, ctx);
      out.pass_value = true;
      return;
    }
  }
  FieldCodec<OpBinding>::Read(out.call, j, ctx);
}

Json FieldCodec<ui::ValueBinding>::Write(const ui::ValueBinding& b) {
  Json j = FieldCodec<OpBinding>::Write(b.call);
  // The placeholder must not be written out, or reading it back would make it a fixed argument of
  // 0.
  if (b.pass_value) j.erase("arg");
  return j;
}

}  // namespace md
