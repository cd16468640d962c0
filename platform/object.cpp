/*
 * Implements the object tree: ownership and parenting, transforms, and the life of components from
 * creation to disabling. A parent owns its children, while a root in the world is held by the
 * Runtime, which also keeps the live list, the start queue, timed calls and routines. SetActive,
 * SetParent and SetEnabled compare the state before and after a change and run hooks when it
 * really changed. Hooks may alter the tree they are called from, so flags are set before each call
 * and tested again after it.
 */
#include "platform/object.h"

#include "platform/guarded.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/runtime.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <atomic>
#include <exception>

namespace md {
namespace {

// Starts at 1 and is atomic, so objects made on different threads still get different ids.
std::atomic<uint64_t> g_next_object_id{1};

using detail::Guarded;

}  // namespace

Quat EulerDegrees(const Vec3& degrees) {
  // Applied as yaw (y), then pitch (x), then roll (z).
  const Vec3 r = glm::radians(degrees);
  // The rightmost factor acts on a vector first: about fixed axes this is roll, pitch, yaw, and
  // about the object's own turning axes yaw, pitch, roll.
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
         glm::angleAxis(r.z, Vec3(0, 0, 1));
}

Vec3 ToEulerDegrees(const Quat& q) {
  // Inverse of EulerDegrees (Y-X-Z order).
  const glm::mat3 m = glm::mat3_cast(q);
  // glm indexes column first, so this is column 2, row 1, which holds minus the sine of the pitch.
  const float sx = -m[2][1];
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  const float x = std::asin(std::clamp(sx, -1.0f, 1.0f));
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near straight up or down (pitch beyond about 89.2 degrees) yaw and roll turn about the same
    // axis and cannot be told apart, so roll is set to 0 and yaw takes both. Yaw 30, pitch 90,
    // roll 10 comes back as yaw 20, pitch 90, roll 0: the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return glm::degrees(Vec3(x, y, z));
}

// --- GameObject ---------------------------------------------------------------------------------

GameObject::GameObject(std::string name) : id_(g_next_object_id++), name_(std::move(name)) {
  if (Runtime* rt = Runtime::CurrentOrNull()) rt->GiveHandle(*this);
}

GameObject::~GameObject() {
  // In the order the members would go, then the handle: each child releases its own slot.
  components_.clear();
  children_.clear();
  // Members are destroyed after a destructor's body, so without the clears above this handle would
  // be released before the children's.
  if (owner_) owner_->ReleaseHandle(*this);
}

ObjectRef::ObjectRef(GameObject* object) {
  if (!object || !object->owner()) return;
  handle_ = object->handle();
  runtime_ = object->owner();
}

GameObject* ObjectRef::get() const {
  // Only the running runtime is asked: a reference kept past its runtime reads as null.
  const Runtime* rt = Runtime::CurrentOrNull();
  // runtime_ is only compared here, not followed, so it may point to a runtime that has ended.
  return rt && rt == runtime_ ? rt->Resolve(handle_) : nullptr;
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  // In the world the runtime makes the change, and it is called while tag_ still holds the old
  // tag.
  if (in_world_ && owner_) owner_->Retag(*this, std::move(tag));
  else tag_ = std::move(tag);
}

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->active_self_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (active == active_self_) return;
  // The flag alone does not decide. Under an inactive parent both `was` and `now` are false, so no
  // hook runs and the new flag takes effect when the parent is activated.
  const bool was = ActiveInHierarchy();
  active_self_ = active;
  if (!in_world_ || destroy_requested_) return;
  const bool now = ActiveInHierarchy();
  if (!was && now) ActivateTree();
  if (was && !now) DeactivateTree();
}

void GameObject::SetDeferredContents(std::unique_ptr<DeferredContents> contents) {
  // Only stored here; the build waits for ActivateTree or a FindChild that passes through this
  // object. Contents still waiting are dropped unbuilt.
  deferred_ = std::move(contents);
}

bool GameObject::BuildDeferredContents() {
  if (!deferred_) return true;
  // Its paths name objects of the scene, so it builds only once it is part of one.
  if (!in_world_ || destroy_requested_) return false;
  // Taken first: built once, even when it fails, and never again from inside its own build.
  std::unique_ptr<DeferredContents> contents = std::move(deferred_);
  // Dormant while it is built, so nothing under it comes alive half-made; the caller brings the
  // whole tree to life afterwards.
  struct Restore {
    // Bound to active_self_ itself, while `value` is a copy taken before the flag is cleared. The
    // destructor puts that copy back on every way out, an exception from Build included.
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{active_self_, active_self_};
  active_self_ = false;
  return contents->Build(*this);
}

// Expects an object in the world whose whole chain of parents is active. Components come alive
// before children, so a parent's hooks run ahead of those below it.
void GameObject::ActivateTree() {
  if (deferred_) {
    BuildDeferredContents();
    if (!ActiveInHierarchy() || destroy_requested_) return;
  }
  Runtime& rt = Runtime::Current();
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroy_requested_) continue;
    if (!c->created_) {
      // Set before the hook, so a hook that switches the object off and on again does not run
      // OnCreate twice. Disabled components get OnCreate as well.
      c->created_ = true;
      Guarded(*c, "OnCreate", [c] { c->OnCreate(); });
      if (!ActiveInHierarchy() || destroy_requested_) return;  // the hook hid or killed us
    }
    // live_ is tested again because OnCreate may already have brought the component to life, for
    // instance by disabling and enabling itself.
    if (c->enabled_ && !c->live_ && !c->destroy_requested_) {
      // Marked and registered before OnEnable, so a SetEnabled(false) inside that hook finds a
      // live component and takes it down properly.
      c->live_ = true;
      rt.RegisterLive(*c);
      if (!c->started_) rt.QueueStart(*c);
      Guarded(*c, "OnEnable", [c] { c->OnEnable(); });
      if (!ActiveInHierarchy() || destroy_requested_) return;
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    GameObject* child = children_[i].get();
    // A child switched off by its own flag is skipped with everything under it; its own SetActive
    // wakes it later.
    if (child->active_self_ && !child->destroy_requested_) child->ActivateTree();
    if (!ActiveInHierarchy()) return;
  }
}

void GameObject::DeactivateTree() {
  Runtime& rt = Runtime::Current();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->live_) {
      // Cleared before the hook, so a nested deactivation does not run OnDisable a second time.
      c->live_ = false;
      rt.UnregisterLive(*c);
      Guarded(*c, "OnDisable", [c] { c->OnDisable(); });
    }
    // Outside the live_ test because SetEnabled(false) does not stop routines, so a disabled
    // component may still have some. Coming after OnDisable, it also ends those that hook starts.
    c->StopAllRoutines();
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    GameObject* child = children_[i].get();
    // A child with its own flag off was already inactive, so its subtree has nothing to take down.
    if (child->active_self_) child->DeactivateTree();
  }
}

GameObject* GameObject::Child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// A root is looked up among the runtime's roots. The result 0 means either first place or not
// found.
size_t GameObject::SiblingIndex() const {
  if (!parent_) {
    if (Runtime* rt = Runtime::CurrentOrNull()) {
      const auto& roots = rt->roots();
      for (size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].get() == this) return i;
      }
    }
    return 0;
  }
  for (size_t i = 0; i < parent_->children_.size(); ++i) {
    if (parent_->children_[i].get() == this) return i;
  }
  return 0;
}

void GameObject::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const auto& p) { return p.get() == this; });
  if (it == siblings.end()) return;
  // Moved out before the erase, since erasing a slot that still holds the object would delete it.
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  // The index counts the siblings left after the removal. With A B C D, moving A to 2 gives B C A
  // D; an index past the end puts it last.
  index = std::min(index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

// The local transform is left alone, so the object generally shifts in the world when its parent
// changes. It becomes the last child of the new parent.
void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_) return;
  // The walk starts at the new parent itself, so parenting an object to itself is refused too. A
  // cycle would make every loop up the parents endless.
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("cannot parent \"{}\" under its own descendant", Path());
      return;
    }
  }
  const bool was = in_world_ && ActiveInHierarchy();
  std::unique_ptr<GameObject> self;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& p) { return p.get() == this; });
    self = std::move(*it);
    siblings.erase(it);
  } else if (in_world_) {
    self = Runtime::Current().TakeRoot(this);
  }
  // An object outside the world with no parent is owned by its caller, so there is no pointer to
  // take over; AddChild is the way in for it.
  if (!self) {
    Log::Error("\"{}\" has no owner to move from", name_);
    return;
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(self));
  } else {
    Runtime::Current().AddRoot(std::move(self));
  }
  const bool now = in_world_ && ActiveInHierarchy();
  // Moving between two active places runs no hooks; only a change of the overall state does.
  if (!was && now) ActivateTree();
  if (was && !now) DeactivateTree();
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  if (!child) return nullptr;
  // In the world the runtime takes the child in; outside it the child is merely linked, and no
  // hook runs from here.
  if (in_world_) return Runtime::Current().Adopt(std::move(child), this);
  GameObject* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  return raw;
}

// An empty path returns this object. Each step takes the first child of that name without going
// back: with two children "a", "a/b" is searched in the first one only.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // Waiting contents are built on the way so that their children can be found, which is why a
    // const search may change the tree.
    if (at->deferred_ && at->in_world_) const_cast<GameObject*>(at)->BuildDeferredContents();
    const GameObject* next = nullptr;
    for (const auto& child : at->children_) {
      if (child->name_ == part && !child->destroy_requested_) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

// Includes the root's own name, whereas FindChild starts below the object it is called on.
std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

glm::mat4 GameObject::LocalToWorld() const {
  // Scale acts first, then rotation, then translation. Nothing is cached: each call multiplies up
  // to the root.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), transform_.local_position) *
                    glm::mat4_cast(transform_.local_rotation) *
                    glm::scale(glm::mat4(1.0f), transform_.local_scale);
  return parent_ ? parent_->LocalToWorld() * local : local;
}

Vec3 GameObject::Position() const {
  if (!parent_) return transform_.local_position;
  // The object's own rotation and scale do not move its origin, so the parent's matrix is enough;
  // the 1 lets its translation count.
  return Vec3(parent_->LocalToWorld() * Vec4(transform_.local_position, 1.0f));
}

void GameObject::SetPosition(const Vec3& world) {
  if (!parent_) {
    transform_.local_position = world;
    return;
  }
  // Undoes the parent's matrix: under a parent at x 10 with scale 2, world x 16 becomes local x 3.
  // A parent chain with a zero scale has no inverse.
  transform_.local_position = Vec3(glm::inverse(parent_->LocalToWorld()) * Vec4(world, 1.0f));
}

Quat GameObject::Rotation() const {
  return parent_ ? parent_->Rotation() * transform_.local_rotation : transform_.local_rotation;
}

void GameObject::SetRotation(const Quat& world) {
  // Chosen so that the parent's rotation times the local one gives `world` again; scale plays no
  // part.
  transform_.local_rotation = parent_ ? glm::inverse(parent_->Rotation()) * world : world;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // typeid on the dereferenced pointer gives the derived class, which is the type the registry is
  // asked for.
  if (!raw->object_) detail::AttachComponent(*this, *raw, typeid(*raw));
  components_.push_back(std::move(component));
  // On an inactive object or outside the world the component is just stored, and ActivateTree runs
  // its hooks later.
  if (in_world_ && !destroy_requested_ && ActiveInHierarchy()) {
    Runtime& rt = Runtime::Current();
    raw->created_ = true;
    Guarded(*raw, "OnCreate", [raw] { raw->OnCreate(); });
    if (raw->enabled_ && !raw->live_ && !raw->destroy_requested_ && ActiveInHierarchy()) {
      raw->live_ = true;
      rt.RegisterLive(*raw);
      rt.QueueStart(*raw);
      Guarded(*raw, "OnEnable", [raw] { raw->OnEnable(); });
    }
  }
  return raw;
}

Component* GameObject::GetComponent(std::string_view type_name) const {
  for (const auto& c : components_) {
    // Matches the exact type name, so a base class's name does not find a derived component.
    if (!c->destroy_requested_ && c->TypeName() == type_name) return c.get();
  }
  return nullptr;
}

namespace detail {
void AttachComponent(GameObject& object, Component& component, std::type_index type) {
  component.object_ = &object;
  component.type_ = type;
  component.class_info_ = Registry::Global().Find(type);
}
}  // namespace detail

// --- Component ----------------------------------------------------------------------------------

Component::~Component() {
  for (void** slot : instance_slots_) {
    // A slot is cleared only while it still points here; another component may have taken it
    // since.
    if (*slot == this) *slot = nullptr;
  }
}

std::string_view Component::TypeName() const {
  // A type the registry does not know falls back to the compiler's own name for it, which differs
  // between compilers.
  return class_info_ ? std::string_view(class_info_->name) : std::string_view(type_.name());
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is already stored at this point, so ActivateTree picks it up when the component's
  // turn comes.
  if (!object_ || !object_->in_world_ || !created_ || destroy_requested_) return;
  if (!object_->ActiveInHierarchy()) return;
  Runtime& rt = Runtime::Current();
  if (enabled && !live_) {
    live_ = true;
    rt.RegisterLive(*this);
    if (!started_) rt.QueueStart(*this);
    Guarded(*this, "OnEnable", [this] { OnEnable(); });
  } else if (!enabled && live_) {
    live_ = false;
    rt.UnregisterLive(*this);
    Guarded(*this, "OnDisable", [this] { OnDisable(); });
  }
}

void Component::Invoke(std::string_view operation, double delay) {
  // Copied because the view may be gone by the time the delayed call runs.
  std::string op(operation);
  Runtime::Current().ScheduleInvoke(
      *this, [this, op] { CallOperation(*this, op); }, op, delay, -1.0);
}

void Component::InvokeRepeating(std::string_view operation, double first_delay, double period) {
  std::string op(operation);
  // Invoke passes -1.0 in the period's place for a single call, so a negative period is raised to
  // 0 to keep it from looking like one.
  Runtime::Current().ScheduleInvoke(
      *this, [this, op] { CallOperation(*this, op); }, op, first_delay,
      std::max(period, 0.0));
}

void Component::Invoke(std::function<void()> call, double delay) {
  Runtime::Current().ScheduleInvoke(*this, std::move(call), {}, delay, -1.0);
}

void Component::CancelInvoke() { Runtime::Current().CancelInvokes(*this, {}); }

void Component::CancelInvoke(std::string_view operation) {
  // CancelInvoke() passes an empty name to cancel everything, so an empty name here must not get
  // through.
  if (operation.empty()) return;
  Runtime::Current().CancelInvokes(*this, operation);
}

bool Component::IsInvoking(std::string_view operation) const {
  return Runtime::Current().HasInvoke(*this, operation);
}

uint64_t Component::StartRoutine(Routine routine) {
  return Runtime::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(uint64_t handle) {
  for (RoutineRecord* r : routines_) {
    // Only this component's routines are searched, and an unknown handle does nothing. The loop
    // ends right after the stop because StopRoutine edits the list being walked.
    if (r->id == handle) {
      Runtime::Current().StopRoutine(r);
      return;
    }
  }
}

void Component::StopAllRoutines() {
  // StopRoutine edits the list; a running routine stays listed until it returns.
  std::vector<RoutineRecord*> copy = routines_;
  for (RoutineRecord* r : copy) Runtime::Current().StopRoutine(r);
}

void Destroy(GameObject* object) { Runtime::Current().Destroy(object); }
void Destroy(Component* component) { Runtime::Current().Destroy(component); }
void DontDestroyOnLoad(GameObject* object) { Runtime::Current().DontDestroyOnLoad(object); }
GameObject* CreateObject(std::string name) {
  return Runtime::Current().CreateObject(std::move(name));
}

}  // namespace md
