/*
 * Looks up component classes by name or type, calls their operations by name, and translates
 * bindings and template references to and from layout JSON. A binding is checked while the layout
 * is read: its class, operation and argument must fit what the registry holds. Its target object
 * is looked up only in a deferred step, when the whole tree exists. Invoking it later finds the
 * component afresh on the target and goes through the general by-name call.
 */
#include "platform/registry.h"

#include "platform/log.h"
#include "platform/runtime.h"

namespace md {

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::kNone: return "nothing";
    case ArgKind::kInt: return "an integer";
    case ArgKind::kFloat: return "a number";
    case ArgKind::kString: return "a string";
    case ArgKind::kBool: return "a boolean";
  }
  return "nothing";
}

// The match is by JSON type, except that a float operation also takes whole numbers: 3 becomes
// 3.0f, while an integer operation refuses 3.0. Storing the exact alternative matters, because
// Unwrap gives zero or an empty value when the variant holds another type.
std::optional<OpArg> ArgFromJson(const Json& value, ArgKind kind) {
  switch (kind) {
    case ArgKind::kNone:
      if (value.is_null()) return OpArg{};
      return std::nullopt;
    case ArgKind::kInt:
      if (value.is_number_integer()) return OpArg{static_cast<int32_t>(value.get<int64_t>())};
      return std::nullopt;
    case ArgKind::kFloat:
      if (value.is_number()) return OpArg{value.get<float>()};
      return std::nullopt;
    case ArgKind::kString:
      if (value.is_string()) return OpArg{value.get<std::string>()};
      return std::nullopt;
    case ArgKind::kBool:
      if (value.is_boolean()) return OpArg{value.get<bool>()};
      return std::nullopt;
  }
  return std::nullopt;
}

const FieldInfo* ClassInfo::FindField(std::string_view field) const {
  for (const auto& f : fields) {
    if (f.name == field) return &f;
  }
  return nullptr;
}

const OpInfo* ClassInfo::FindOp(std::string_view op) const {
  for (const auto& o : ops) {
    if (o.name == op) return &o;
  }
  return nullptr;
}

// Built on first use, because MD_COMPONENT registers classes from static initialisers, whose order
// across source files is not fixed.
Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

const ClassInfo* Registry::Find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::Find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : by_name_) out.push_back(name);
  return out;
}

std::unique_ptr<Component> Registry::Create(std::string_view name) const {
  const ClassInfo* info = Find(name);
  return info ? info->create() : nullptr;
}

bool CallOperation(Component& component, std::string_view op, const OpArg& arg) {
  const ClassInfo* info = component.class_info();
  const OpInfo* found = info ? info->FindOp(op) : nullptr;
  if (!found) {
    Log::Error("{} has no operation \"{}\"", component.TypeName(), op);
    return false;
  }
  // An operation with several arguments is registered with call_args only; its `call` stays empty,
  // and running an empty std::function throws.
  if (found->TakesSeveral()) {
    Log::Error("{}.{} takes {} arguments, not one", component.TypeName(), op, found->args.size());
    return false;
  }
  found->call(component, arg);
  return true;
}

void OpBinding::Invoke() const {
  if (!target || target->IsDestroyed()) {
    Log::Warn("binding {}: its target is gone", Describe());
    return;
  }
  Component* c = target->GetComponent(component);
  if (!c) {
    Log::Warn("binding {}: \"{}\" has no {}", Describe(), target->Path(), component);
    return;
  }
  CallOperation(*c, op, arg);
}

void FieldCodec<OpBinding>::Read(OpBinding& out, const Json& j, FieldContext& ctx) {
  // The contains checks must come first: operator[] on a const Json may not be given an absent
  // key.
  if (!j.is_object() || !j.contains("target") || !j["target"].is_string() || !j.contains("call") ||
      !j["call"].is_string()) {
    ctx.Fail("a binding needs \"target\" (object path) and \"call\" (\"Class.Operation\")");
    return;
  }
  const std::string call = j["call"].get<std::string>();
  // Splits at the first dot: "LoadingManager.LoadLevel" gives component "LoadingManager" and op
  // "LoadLevel".
  const size_t dot = call.find('.');
  if (dot == std::string::npos) {
    ctx.Fail("binding call \"" + call + "\" is not of the form Class.Operation");
    return;
  }
  out.component = call.substr(0, dot);
  out.op = call.substr(dot + 1);
  const ClassInfo* info = Registry::Global().Find(out.component);
  if (!info) {
    ctx.Fail("binding names unknown component \"" + out.component + "\"");
    return;
  }
  const OpInfo* op = info->FindOp(out.op);
  if (!op) {
    ctx.Fail("component " + out.component + " has no operation \"" + out.op + "\"");
    return;
  }
  if (op->TakesSeveral()) {
    ctx.Fail("operation " + call + " takes " + std::to_string(op->args.size()) +
             " arguments; a binding passes one at most");
    return;
  }
  // An absent "arg" is treated as null, which only an operation without arguments accepts; one
  // that takes an integer must be given it.
  const Json arg = j.contains("arg") ? j["arg"] : Json();
  auto converted = ArgFromJson(arg, op->arg);
  if (!converted) {
    ctx.Fail("operation " + call + " takes " + std::string(ArgKindName(op->arg)) + ", got " +
             arg.dump());
    return;
  }
  out.arg = *converted;
  const std::string path = j["target"].get<std::string>();
  const std::string component = out.component;
  // The step can run after this method has returned, so path and component are captured by value.
  // out and ctx are captured by reference: both must stay alive at the same address until then.
  ctx.Defer([&out, path, component, &ctx] {
    out.target = ctx.ResolvePath(path);
    if (out.target && !out.target->GetComponent(component)) {
      ctx.Fail("binding target \"" + path + "\" has no " + component + " component");
    }
  });
}

Json FieldCodec<OpBinding>::Write(const OpBinding& b) {
  Json j{{"target", b.target ? Json(b.target->Path()) : Json(nullptr)}, {"call", b.Describe()}};
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // A binding without an argument leaves "arg" out, which Read takes as null again.
        if constexpr (!std::is_same_v<V, std::monostate>) j["arg"] = v;
      },
      b.arg);
  return j;
}

void FieldCodec<const Template*>::Read(const Template*& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) {
    ctx.Fail("expected a template name");
    return;
  }
  std::string name = j.get<std::string>();
  // Deferred like a binding's target, so out keeps its old value until the step runs.
  ctx.Defer([&out, name, &ctx] { out = ctx.ResolveTemplate(name); });
}

Json FieldCodec<const Template*>::Write(const Template* const& v) {
  return v ? Json(v->name()) : Json(nullptr);
}

}  // namespace md
