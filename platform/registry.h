#pragma once
// The component registry: every component class declares its fields and operations once, by
// name, so scene layouts can set fields, bind buttons to operations and reference objects, and
// the automation runner can call operations and read fields.
//
//   class LoadingManager : public Component {
//    public:
//     static void Describe(ClassBuilder<LoadingManager>& c) {
//       c.Field("loadingBar", &LoadingManager::loadingBar);
//       c.Op("LoadLevel", &LoadingManager::LoadLevel);
//     }
//     ...
//   };
//   MD_COMPONENT(LoadingManager);   // in the .cpp
//
// Field types are decoded from layout JSON by FieldCodec<T>; other modules add specialisations
// (sprites, clips, ...) next to their types.

#include "platform/object.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <typeindex>
#include <variant>
#include <vector>

namespace md {

using Json = nlohmann::json;
class Template;

// The argument of an operation bound to a button or called by a script.
using OpArg = std::variant<std::monostate, int32_t, float, std::string, bool>;
enum class ArgKind { kNone, kInt, kFloat, kString, kBool };
std::string_view ArgKindName(ArgKind kind);
// Converts a JSON value to the argument an operation takes; nullopt when it does not fit.
std::optional<OpArg> ArgFromJson(const Json& value, ArgKind kind);

// What a field decoder can ask of the loader while it reads one field.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // Records an error for the current field; the loader adds file, object path and field name.
  virtual void Fail(std::string message) = 0;
  // Runs once the whole tree exists (references are resolved then).
  virtual void Defer(std::function<void()> step) = 0;
  // An object by path from the root of the tree being loaded; nullptr after Fail when missing.
  virtual GameObject* ResolvePath(std::string_view path) = 0;
  virtual const Template* ResolveTemplate(std::string_view name) = 0;
};

template <typename T, typename Enable = void>
struct FieldCodec;  // specialise: static void Read(T&, const Json&, FieldContext&); static Json Write(const T&)

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, FieldContext&)> read;
  std::function<Json(const Component&)> write;
};

struct OpInfo {
  std::string name;
  // The argument of an operation taking none or one (kNone for none); `call` runs those.
  ArgKind arg = ArgKind::kNone;
  std::function<void(Component&, const OpArg&)> call;
  // Every argument, in order, and the call that takes them all (set for every operation).
  std::vector<ArgKind> args;
  std::function<void(Component&, const std::vector<OpArg>&)> call_args;

  // Buttons and bindings pass one argument at most; scripts call these with "args".
  bool TakesSeveral() const { return args.size() > 1; }
};

struct ClassInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  const FieldInfo* FindField(std::string_view field) const;
  const OpInfo* FindOp(std::string_view op) const;
};

class Registry {
 public:
  static Registry& Global();

  template <typename T>
  bool Add(std::string name);

  const ClassInfo* Find(std::string_view name) const;
  const ClassInfo* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

  // Creates a component of a registered class (not yet attached to an object).
  std::unique_ptr<Component> Create(std::string_view name) const;

 private:
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> by_name_;
  std::map<std::type_index, const ClassInfo*> by_type_;
};

template <typename T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <typename M>
  ClassBuilder& Field(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](Component& c, const Json& j, FieldContext& ctx) {
      FieldCodec<M>::Read(static_cast<T&>(c).*member, j, ctx);
    };
    f.write = [member](const Component& c) {
      return FieldCodec<M>::Write(static_cast<const T&>(c).*member);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Static fields (such as `instance`) are not layout fields; operations may be any member
  // function whose arguments are ints, floats, bools or strings (the result is dropped).
  template <typename R>
  ClassBuilder& Op(std::string name, R (T::*fn)()) {
    return AddOp(std::move(name), ArgKind::kNone,
                 [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }, {});
  }
  template <typename R, typename A>
  ClassBuilder& Op(std::string name, R (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    constexpr ArgKind kind = KindOf<Arg>();
    return AddOp(std::move(name), kind, [fn](Component& c, const OpArg& a) {
      (static_cast<T&>(c).*fn)(Unwrap<Arg>(a));
    }, {kind});
  }
  template <typename R, typename... A>
    requires(sizeof...(A) > 1)
  ClassBuilder& Op(std::string name, R (T::*fn)(A...)) {
    OpInfo op;
    op.name = std::move(name);
    op.args = {KindOf<std::remove_cvref_t<A>>()...};
    op.call_args = [fn](Component& c, const std::vector<OpArg>& a) {
      CallUnwrapped(static_cast<T&>(c), fn, a, std::index_sequence_for<A...>{});
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }

 private:
  template <typename Arg>
  static constexpr ArgKind KindOf() {
    if constexpr (std::is_same_v<Arg, bool>) return ArgKind::kBool;
    else if constexpr (std::is_integral_v<Arg>) return ArgKind::kInt;
    else if constexpr (std::is_floating_point_v<Arg>) return ArgKind::kFloat;
    else {
      static_assert(std::is_same_v<Arg, std::string>, "operation argument must be int, float, bool or string");
      return ArgKind::kString;
    }
  }
  template <typename Arg>
  static Arg Unwrap(const OpArg& a) {
    if constexpr (std::is_same_v<Arg, bool>) {
      return std::holds_alternative<bool>(a) ? std::get<bool>(a) : false;
    } else if constexpr (std::is_integral_v<Arg>) {
      return std::holds_alternative<int32_t>(a) ? static_cast<Arg>(std::get<int32_t>(a)) : Arg{};
    } else if constexpr (std::is_floating_point_v<Arg>) {
      return std::holds_alternative<float>(a) ? static_cast<Arg>(std::get<float>(a)) : Arg{};
    } else {
      return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
    }
  }
  // Missing arguments read as their type's zero, like a binding without "arg".
  template <typename R, typename... A, size_t... I>
  static void CallUnwrapped(T& c, R (T::*fn)(A...), const std::vector<OpArg>& a,
                            std::index_sequence<I...>) {
    (c.*fn)(Unwrap<std::remove_cvref_t<A>>(I < a.size() ? a[I] : OpArg{})...);
  }
  ClassBuilder& AddOp(std::string name, ArgKind kind,
                      std::function<void(Component&, const OpArg&)> call, std::vector<ArgKind> args) {
    OpInfo op;
    op.name = std::move(name);
    op.arg = kind;
    op.args = std::move(args);
    op.call_args = [call](Component& c, const std::vector<OpArg>& a) {
      call(c, a.empty() ? OpArg{} : a.front());
    };
    op.call = std::move(call);
    info_.ops.push_back(std::move(op));
    return *this;
  }

  ClassInfo& info_;
};

template <typename T>
concept Describable = requires(ClassBuilder<T>& b) { T::Describe(b); };

template <typename T>
bool Registry::Add(std::string name) {
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  info->type = typeid(T);
  info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  if constexpr (Describable<T>) {
    ClassBuilder<T> builder(*info);
    T::Describe(builder);
  }
  by_type_[info->type] = info.get();
  by_name_[std::move(name)] = std::move(info);
  return true;
}

// A call of an operation on a component of a target object: button taps, animation events.
// Layout form: {"target": "Canvas/Panel", "call": "LoadingManager.LoadLevel", "arg": "Game Play"}
struct OpBinding {
  GameObject* target = nullptr;
  std::string component;  // registered class name
  std::string op;
  OpArg arg;

  // Calls the operation on the target's component; logs (never throws) when it is gone.
  void Invoke() const;
  std::string Describe() const { return component + "." + op; }
};

// Calls a registered operation on a component by name (scripts, delayed calls).
bool CallOperation(Component& component, std::string_view op, const OpArg& arg = {});

// --- codecs for the common field types --------------------------------------------------------

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static void Read(T& out, const Json& j, FieldContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
      if (j.is_boolean()) out = j.get<bool>();
      else if (j.is_number_integer()) out = j.get<int64_t>() != 0;
      else ctx.Fail("expected a boolean, got " + std::string(j.type_name()));
    } else if constexpr (std::is_integral_v<T>) {
      if (j.is_number_integer()) out = static_cast<T>(j.get<int64_t>());
      else ctx.Fail("expected an integer, got " + j.dump());
    } else {
      if (j.is_number()) out = static_cast<T>(j.get<double>());
      else ctx.Fail("expected a number, got " + std::string(j.type_name()));
    }
  }
  static Json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static void Read(std::string& out, const Json& j, FieldContext& ctx) {
    if (j.is_string()) out = j.get<std::string>();
    else ctx.Fail("expected a string, got " + std::string(j.type_name()));
  }
  static Json Write(const std::string& v) { return v; }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void Read(V& out, const Json& j, FieldContext& ctx) {
    if (!j.is_array() || j.size() != static_cast<size_t>(N)) {
      // Built in steps: g++ 12 at -O2 misreads the inlined "literal + temporary" as an
      // out-of-bounds copy and fails a warnings-as-errors release build.
      std::string why = "expected an array of ";
      why += std::to_string(N);
      why += " numbers";
      ctx.Fail(why);
      return;
    }
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) {
        // Built in steps: g++ 12 at -O2 misreads the inlined "literal + temporary" as an
      // out-of-bounds copy and fails a warnings-as-errors release build.
      std::string why = "expected an array of ";
      why += std::to_string(N);
      why += " numbers";
      ctx.Fail(why);
        return;
      }
      out[i] = j[i].get<float>();
    }
  }
  static Json Write(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct FieldCodec<GameObject*> {
  static void Read(GameObject*& out, const Json& j, FieldContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) {
      ctx.Fail("expected an object path");
      return;
    }
    std::string path = j.get<std::string>();
    ctx.Defer([&out, path, &ctx] { out = ctx.ResolvePath(path); });
  }
  static Json Write(GameObject* const& v) { return v ? Json(v->Path()) : Json(nullptr); }
};

template <>
struct FieldCodec<ObjectRef> {
  static void Read(ObjectRef& out, const Json& j, FieldContext& ctx) {
    if (j.is_null()) {
      out = ObjectRef();
      return;
    }
    if (!j.is_string()) {
      ctx.Fail("expected an object path");
      return;
    }
    std::string path = j.get<std::string>();
    ctx.Defer([&out, path, &ctx] { out = ObjectRef(ctx.ResolvePath(path)); });
  }
  static Json Write(const ObjectRef& v) { return v ? Json(v->Path()) : Json(nullptr); }
};

template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void Read(T*& out, const Json& j, FieldContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) {
      ctx.Fail("expected an object path");
      return;
    }
    std::string path = j.get<std::string>();
    ctx.Defer([&out, path, &ctx] {
      GameObject* o = ctx.ResolvePath(path);
      if (!o) return;
      out = o->GetComponent<T>();
      if (!out) {
        const ClassInfo* info = Registry::Global().Find(typeid(T));
        ctx.Fail("object \"" + path + "\" has no " +
                 (info ? info->name : std::string(typeid(T).name())) + " component");
      }
    });
  }
  static Json Write(T* const& v) { return v ? Json(v->game_object().Path()) : Json(nullptr); }
};

template <>
struct FieldCodec<const Template*> {
  static void Read(const Template*& out, const Json& j, FieldContext& ctx);
  static Json Write(const Template* const& v);
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static void Read(std::vector<T>& out, const Json& j, FieldContext& ctx) {
    if (!j.is_array()) {
      ctx.Fail("expected a list");
      return;
    }
    out.clear();
    out.resize(j.size());  // sized up front: deferred reference fixups keep element addresses
    for (size_t i = 0; i < j.size(); ++i) {
      T& element = out[i];
      FieldCodec<T>::Read(element, j[i], ctx);
    }
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(FieldCodec<T>::Write(e));
    return a;
  }
};

// Enumerations are written by name in layouts; specialise EnumNames<E> with the names in order.
template <typename E>
struct EnumNames;

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(E& out, const Json& j, FieldContext& ctx) {
    const auto& names = EnumNames<E>::kNames;
    if (j.is_number_integer()) {
      auto v = j.get<int64_t>();
      if (v >= 0 && v < static_cast<int64_t>(std::size(names))) {
        out = static_cast<E>(v);
        return;
      }
    } else if (j.is_string()) {
      for (size_t i = 0; i < std::size(names); ++i) {
        if (names[i] == j.get<std::string>()) {
          out = static_cast<E>(i);
          return;
        }
      }
    }
    std::string list;
    for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    ctx.Fail("expected one of " + list + ", got " + j.dump());
  }
  static Json Write(const E& v) {
    return std::string(EnumNames<E>::kNames[static_cast<size_t>(v)]);
  }
};

template <>
struct FieldCodec<OpBinding> {
  static void Read(OpBinding& out, const Json& j, FieldContext& ctx);
  static Json Write(const OpBinding& b);
};

}  // namespace md

#define MD_COMPONENT(T) \
  [[maybe_unused]] static const bool md_registered_##T = ::md::Registry::Global().Add<T>(#T)
