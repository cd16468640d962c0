#pragma once
// Scene objects and the components attached to them.
//
// Lifecycle of a component (the runtime's promise, pinned by tests/platform/lifecycle_test.cpp):
//   OnCreate   once, the first time its object is active in hierarchy (scene load, instantiation,
//              or later when a hidden object is first shown) — inside the call that shows it;
//   OnEnable   each time it becomes active and enabled;
//   OnStart    once, just before its first OnUpdate (in the frame's start phase);
//   OnUpdate / OnLateUpdate / OnFixedUpdate while live;
//   OnDisable  when it stops being active and enabled;
//   OnDestroy  with its object or its scene (only if OnCreate ran).
// Destruction requested during a frame happens at the end of that frame.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace md {

class Component;
class GameObject;
class Runtime;
struct ClassInfo;
struct RoutineRecord;
class Routine;

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Color = glm::vec4;

// Euler angles in degrees (x pitch, y yaw, z roll) to a rotation, and back.
Quat EulerDegrees(const Vec3& degrees);
Vec3 ToEulerDegrees(const Quat& q);

// A reference to an object that may outlive it: the object's slot in its runtime and that
// slot's generation. Zero is null; once the object is destroyed the handle resolves to nothing
// (Runtime::Resolve), even after the slot is reused.
struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

// What a dormant object builds the first time it is woken or looked into: a level's contents
// cost nothing until the mission plays that level.
class DeferredContents {
 public:
  virtual ~DeferredContents() = default;
  // Adds the components and children to `into`, which is in the world and dormant meanwhile.
  // False (with the errors logged and nothing added) when they cannot be built.
  virtual bool Build(GameObject& into) = 0;
};

struct Transform {
  Vec3 local_position{0.0f};
  Quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 local_scale{1.0f};
};

class GameObject {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  uint64_t id() const { return id_; }
  // Null for an object made while no runtime ran.
  ObjectHandle handle() const { return handle_; }
  // The runtime that gave the handle.
  Runtime* owner() const { return owner_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  // Keeps the runtime's tag index in step.
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool active_self() const { return active_self_; }
  bool ActiveInHierarchy() const;
  // Showing runs the create and enable hooks of the subtree at once; hiding runs the disable
  // hooks and stops the routines of every object that stops being active in hierarchy.
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  GameObject* Child(size_t index) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Moves this object under `parent` (nullptr: a root of the active scene).
  void SetParent(GameObject* parent);
  // Appends an owned tree as the last child. Builders (templates, scene loads) assemble trees
  // outside the world this way; under a live object the tree comes alive as with Runtime::Adopt.
  GameObject* AddChild(std::unique_ptr<GameObject> child);
  // Index among the parent's children (drawing order for UI).
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);

  // Finds a descendant by a "/"-joined path of names relative to this object. A path that goes
  // into an object with deferred contents builds them first (only in the world).
  GameObject* FindChild(std::string_view path) const;

  // Deferred contents: built the first time the object becomes active in hierarchy, or when a
  // path lookup goes into it, or by BuildDeferredContents. Until then it has only what the
  // layout gave the object itself.
  void SetDeferredContents(std::unique_ptr<DeferredContents> contents);
  bool HasDeferredContents() const { return deferred_ != nullptr; }
  // Builds them now (nothing when there are none); false when they failed.
  bool BuildDeferredContents();
  // Path of names from the scene root, joined by "/".
  std::string Path() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Vec3 Position() const;
  void SetPosition(const Vec3& world);
  Quat Rotation() const;
  void SetRotation(const Quat& world);
  glm::mat4 LocalToWorld() const;
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

  template <typename T>
  T* AddComponent();
  Component* AddComponent(std::unique_ptr<Component> component);
  template <typename T>
  T* GetComponent() const;
  Component* GetComponent(std::string_view type_name) const;
  template <typename T>
  T* GetComponentInChildren(bool include_inactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // True once destruction was requested; the object stays readable until the end of the frame.
  bool IsDestroyed() const { return destroy_requested_; }
  // Marked to survive scene loads (only roots can be).
  bool IsPersistent() const { return persistent_; }
  // Part of a live scene (false while a template or a background load builds it).
  bool InWorld() const { return in_world_; }

 private:
  friend class Runtime;
  friend class Component;

  void ActivateTree();    // runs create/enable for the subtree that is active in hierarchy
  void DeactivateTree();  // runs disable for the subtree that was active in hierarchy
  template <typename F>
  void ForEachDescendant(F&& f, bool include_inactive) const;

  uint64_t id_;
  ObjectHandle handle_;
  Runtime* owner_ = nullptr;   // the runtime that gave the handle
  static constexpr uint32_t kUnindexed = UINT32_MAX;
  uint32_t tag_slot_ = kUnindexed;  // place in the runtime's list of its tag, while in the world
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool destroy_requested_ = false;
  bool in_world_ = false;
  bool persistent_ = false;
  GameObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::unique_ptr<DeferredContents> deferred_;
};

// A reference to an object that may be destroyed before its holder (a camera's target, the
// vehicle the hub shows): it reads as null once the object is gone, where a raw pointer would
// dangle. It resolves through the runtime that gave the object its handle.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* object);  // NOLINT: set from a found object like a pointer
  GameObject* get() const;
  operator GameObject*() const { return get(); }  // NOLINT
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  ObjectHandle handle() const { return handle_; }

 private:
  ObjectHandle handle_;
  const Runtime* runtime_ = nullptr;
};

namespace detail {
void AttachComponent(GameObject& object, Component& component, std::type_index type);
}

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& game_object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return live_; }
  bool IsDestroyed() const { return destroy_requested_ || object_->IsDestroyed(); }
  // The registered class name ("UIManager"), or the C++ type name for unregistered classes.
  std::string_view TypeName() const;
  const ClassInfo* class_info() const { return class_info_; }

  // Hooks, called by the runtime.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics events of a fixed step: only new contacts, with the other object.
  virtual void OnTriggerEnter(GameObject& /*other*/) {}
  virtual void OnCollisionEnter(GameObject& /*other*/) {}
  // The application went to the background (true: focus lost, minimised, a phone's home key)
  // or came back (false). Sent to every live component, outside the frame's phases.
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Delayed and repeating calls run on scaled time, keep running while the object is hidden,
  // and end with the component. By name they call a registered no-argument operation.
  void Invoke(std::string_view operation, double delay);
  void InvokeRepeating(std::string_view operation, double first_delay, double period);
  void Invoke(std::function<void()> call, double delay);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking(std::string_view operation) const;

  // Routines: the coroutine runs at once up to its first wait. It stops when its object is
  // hidden or destroyed, never resuming into a dead object.
  uint64_t StartRoutine(Routine routine);
  void StopRoutine(uint64_t handle);
  void StopAllRoutines();

  // Publishes this component in a static reference that is cleared when it is destroyed
  // (only if it still points here).
  template <typename T>
  void BindInstance(T*& slot) {
    slot = static_cast<T*>(this);
    instance_slots_.push_back(reinterpret_cast<void**>(&slot));
  }

 private:
  friend class GameObject;
  friend class Runtime;
  friend struct RoutineRecord;
  friend void detail::AttachComponent(GameObject&, Component&, std::type_index);

  GameObject* object_ = nullptr;
  const ClassInfo* class_info_ = nullptr;
  std::type_index type_{typeid(void)};
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool start_queued_ = false;
  bool destroy_requested_ = false;
  int32_t update_slot_ = -1;  // index in the runtime's live list
  int32_t type_slot_ = -1;    // index in the runtime's live list of its class
  std::vector<void**> instance_slots_;
  std::vector<RoutineRecord*> routines_;
  uint32_t invoke_count_ = 0;
};

// The runtime's entry points that object code uses (implemented in runtime.cpp).
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);
// Creates an empty object as a root of the active scene (active, so its components come alive
// as they are added).
GameObject* CreateObject(std::string name);

template <typename T>
T* GameObject::AddComponent() {
  auto owned = std::make_unique<T>();
  T* raw = owned.get();
  detail::AttachComponent(*this, *raw, typeid(T));
  AddComponent(std::move(owned));
  return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_requested_) return t;
  }
  return nullptr;
}

template <typename F>
void GameObject::ForEachDescendant(F&& f, bool include_inactive) const {
  for (const auto& child : children_) {
    if (!include_inactive && !child->active_self_) continue;
    f(*child);
    child->ForEachDescendant(f, include_inactive);
  }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool include_inactive) const {
  if (!include_inactive && !ActiveInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  T* found = nullptr;
  ForEachDescendant(
      [&](const GameObject& o) {
        if (!found) found = o.GetComponent<T>();
      },
      include_inactive);
  return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool include_inactive) const {
  std::vector<T*> out;
  auto collect = [&](const GameObject& o) {
    for (const auto& c : o.components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_requested_) out.push_back(t);
    }
  };
  if (!include_inactive && !ActiveInHierarchy()) return out;
  collect(*this);
  ForEachDescendant(collect, include_inactive);
  return out;
}

}  // namespace md
