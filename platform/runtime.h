#pragma once
// The runtime: the live scene, the frame loop, time, deferred work and scene loading.
//
// One frame (Runtime::Frame), in order:
//   1. zero or more fixed steps of 0.02 s scaled time: OnFixedUpdate, the physics simulation,
//      then the trigger and contact events of that step (new contacts only);
//   2. OnStart of components that became live since the last frame;
//   3. OnUpdate of every live component, then the engine's update hooks (tweens);
//   4. background scene loads step; due delayed calls; resumed routines (frame, scaled, real,
//      asynchronous and condition waits);
//   5. OnLateUpdate (components that must run last in the frame);
//   6. drawing (the backend's draw callback);
//   7. end-of-frame waits;
//   8. destruction requested during the frame, then a scene switch requested during it.
// Time: delta = min(unscaled delta, max delta) × time scale (0 while the game is held, see
// SetHeld). The fixed step is scaled time, so a time scale of 0 runs no fixed steps; per-frame
// hooks and frame waits still run every frame.

#include "platform/object.h"
#include "platform/routine.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace md {

class Runtime;
class LogJournal;

// A template (prefab): builds a fresh object tree, not yet part of any scene.
class Template {
 public:
  virtual ~Template() = default;
  virtual const std::string& name() const = 0;
  virtual std::unique_ptr<GameObject> Build() const = 0;
};

// Builds a scene's object tree step by step, so a background load spreads over frames.
class SceneBuild {
 public:
  virtual ~SceneBuild() = default;
  // Does a slice of the work; true once the tree is complete (or failed).
  virtual bool Step() = 0;
  virtual float Progress() const = 0;  // 0..1 of the build
  virtual bool Failed() const = 0;
  virtual std::string Error() const = 0;
  virtual std::vector<std::unique_ptr<GameObject>> TakeRoots() = 0;
};

// Where scenes come from: the build's scene list.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual std::vector<std::string> SceneNames() const = 0;  // position 0 is the start-up scene
  virtual std::unique_ptr<SceneBuild> Begin(std::string_view name) = 0;
};

// A scene load in the background. Progress runs 0..0.9 while activation is held; releasing it
// lets the scene replace the current one at the end of that frame, after which IsDone is true.
class SceneLoadOperation final : public AsyncOperation {
 public:
  bool IsDone() const override { return done_; }
  float Progress() const override { return progress_; }
  bool allow_scene_activation = true;
  const std::string& scene() const { return scene_; }
  // The scene could not be built (the error is logged); such a load never becomes done.
  bool Failed() const { return failed_; }

 private:
  friend class Runtime;
  std::string scene_;
  std::unique_ptr<SceneBuild> build_;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
};

// Receives the physics step (the physics backend plugs in here).
class PhysicsStepper {
 public:
  virtual ~PhysicsStepper() = default;
  virtual void Step(double dt) = 0;
};

struct TimeState {
  double delta = 0.0;             // scaled, this frame (fixed step inside fixed steps)
  double unscaled_delta = 0.0;    // clamped to max delta
  double time = 0.0;              // scaled game time since start
  double unscaled_time = 0.0;     // unscaled game time since start
  double realtime = 0.0;          // real seconds since start (unclamped)
  double fixed_time = 0.0;
  double time_scale = 1.0;
  double fixed_step = 0.02;
  double max_delta = 1.0 / 3.0;
  uint64_t frame = 0;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime the game code talks to: the one made or stepped last (its constructor, Frame
  // and LoadSceneNow make it current), none once it is destroyed. Several may live in one
  // process; each reaches only its own state and services.
  static Runtime& Current();
  static Runtime* CurrentOrNull();
  void MakeCurrent() { current_ = this; }
  // This game's log lines (platform/log.h); it begins with what was logged before it started.
  LogJournal& journal() { return *journal_; }

  // Advances one frame by `unscaled_dt` real seconds.
  void Frame(double unscaled_dt);
  // Drawing hook, called in the frame's drawing phase.
  std::function<void()> on_draw;
  void SetPhysics(PhysicsStepper* physics) { physics_ = physics; }
  // Engine systems (tweens, ...) that step once per frame right after the per-frame hooks.
  uint64_t AddUpdateHook(std::function<void()> hook);
  void RemoveUpdateHook(uint64_t id);

  // The application's pause (in the background) and resume: on a change, OnApplicationPause
  // of every live component; the same value again sends nothing.
  void SetApplicationPaused(bool paused);
  bool ApplicationPaused() const { return application_paused_; }

  // Something full-screen that is not the game (an ad, a full-screen promotion) holds the game
  // while it covers it, the way a phone stops a game under another screen: game time stands (no
  // fixed steps and a scaled delta of 0, so the mission clock, physics, traffic, animations and
  // every delay or routine on game time wait) while frames go on with unscaled time, the UI and
  // drawing, so the cover itself plays, counts down and takes taps. Holds are kept per holder
  // and end when the last holder lets go; the game then goes on exactly where it stood. The
  // game's own time scale is left alone. `on_hold` hears the start and the end of a hold (the
  // app holds the game's sound there).
  void SetHeld(const void* holder, bool held);
  bool Held() const { return !holders_.empty(); }
  std::function<void(bool)> on_hold;
  // Hears the runtime's journal at the very end of its destructor, after the scene and the
  // module states have gone (the game keeps its earlier runs' lines with it).
  std::function<void(LogJournal&)> on_end;

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  // --- scenes --------------------------------------------------------------------------------
  void SetSceneSource(SceneSource* source) { source_ = source; }
  SceneSource* scene_source() const { return source_; }
  const std::string& ActiveSceneName() const { return scene_name_; }
  // Direct load: the scene replaces the current one at the end of this frame.
  void LoadScene(std::string_view name);
  void LoadScene(int build_index);
  // Loads at once, outside a frame (start-up and tests). Returns false when the scene failed.
  bool LoadSceneNow(std::string_view name);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  std::string SceneNameAt(int build_index) const;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // --- objects -------------------------------------------------------------------------------
  GameObject* CreateObject(std::string name);
  // Adds a built tree to the active scene (under `parent` if given) and brings it to life.
  GameObject* Adopt(std::unique_ptr<GameObject> tree, GameObject* parent = nullptr);
  GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);

  // A path from a scene root ("Canvas/Panel/Accept") or a bare name unique among loaded objects.
  // Hidden objects are found too. Sets `error` (if given) when missing or ambiguous.
  GameObject* Find(std::string_view path_or_name, std::string* error = nullptr) const;
  // The object of a handle; nullptr for null, for an object destroyed (or being destroyed) and
  // for a handle of another runtime.
  GameObject* Resolve(ObjectHandle handle) const;
  // Active objects with the tag, in scene order. A tag index kept by SetTag, scene loads and
  // destruction makes these cost the objects of that tag, not the scene.
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool include_inactive = false) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool include_inactive = false) const;
  // The live (active and enabled) components of exactly the class T, in the order they came
  // alive: costs the components of that class, not the scene.
  template <typename T>
  std::vector<T*> LiveComponents() const;
  std::vector<Component*> LiveComponents(std::type_index type) const;
  // Visits every loaded object, in scene order (persistent objects first).
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;

  // --- physics events ------------------------------------------------------------------------
  // Queues a new contact between two objects; delivered in the next fixed step's event phase.
  void QueueContact(GameObject& a, GameObject& b, bool is_trigger);

  // --- module state ------------------------------------------------------------------------
  // State a platform module keeps per runtime (the UI model's screen size, canvases, toasts),
  // made on first use and dropped with the runtime, after its scene.
  template <typename T>
  T& ModuleState() {
    std::shared_ptr<void>& slot = module_state_[typeid(T)];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // The module state of the running runtime; nullptr while none runs (tools, a test between
  // games), where callers fall back to uncached work and defaults.
  template <typename T>
  static T* CurrentModuleState() {
    return current_ ? &current_->ModuleState<T>() : nullptr;
  }

  // --- services ----------------------------------------------------------------------------
  // The services the game lends this runtime (configuration, preferences, the device, ...),
  // which their facades (`Prefs::Store()`, `Device::Get()`) reach through the current runtime.
  // A binding is one pointer per service interface; it goes with the runtime, after the scene
  // and the module states, so their destroy hooks still reach the services. nullptr unbinds.
  template <typename T>
  void BindService(T* service) {
    if (service) services_[typeid(T)] = static_cast<void*>(service);
    else services_.erase(typeid(T));
  }
  template <typename T>
  T* Service() const {
    const auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // The service bound to the current runtime; nullptr when none runs or it has none bound.
  template <typename T>
  static T* CurrentService() {
    return current_ ? current_->Service<T>() : nullptr;
  }

  // --- internals used by objects, components and routines ----------------------------------
  void GiveHandle(GameObject& object);
  void ReleaseHandle(GameObject& object);
  void Retag(GameObject& object, std::string tag);
  // Whether `a` comes before `b` in scene order (persistent roots first, then depth first).
  bool SceneOrderLess(const GameObject& a, const GameObject& b) const;
  std::unique_ptr<GameObject> TakeRoot(GameObject* root);
  void AddRoot(std::unique_ptr<GameObject> root);
  void RegisterLive(Component& c);
  void UnregisterLive(Component& c);
  void QueueStart(Component& c);
  size_t LiveCount() const { return live_count_; }
  size_t PendingRoutineWaits() const;

  uint64_t ScheduleInvoke(Component& owner, std::function<void()> call, std::string op,
                          double delay, double period);
  void CancelInvokes(Component& owner, std::string_view op);  // empty op: all
  bool HasInvoke(const Component& owner, std::string_view op) const;

  uint64_t StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineRecord* record);

  enum class WaitKind { kScaled, kReal, kFrame, kEndOfFrame, kCondition, kOperation };
  void AddWait(Routine::Handle h, WaitKind kind, double seconds = 0.0,
               std::function<bool()> condition = {}, std::shared_ptr<AsyncOperation> op = {});

 private:
  struct Invocation {
    uint64_t id;
    Component* owner;
    std::function<void()> call;
    std::string op;
    double due;
    double period;  // < 0: once
    bool cancelled = false;
  };
  struct Wait {
    std::coroutine_handle<> handle;
    RoutineRecord* record;
    uint32_t generation;
    double due = 0.0;
    uint64_t frame = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> op;
  };
  // Kept trivially copyable: thousands of these move through the heap every frame.
  struct TimedWait {
    double due;
    uint64_t seq;
    std::coroutine_handle<> handle;
    RoutineRecord* record;
    uint32_t generation;
    uint64_t frame;
    bool operator>(const TimedWait& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  using TimedQueue = std::priority_queue<TimedWait, std::vector<TimedWait>, std::greater<>>;

  void RunFixedStep();
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunInvokes();
  void RunRoutineWaits();
  void RunEndOfFrameWaits();
  void StepBackgroundLoads();
  void FlushDestroyed();
  void ApplyPendingScene();
  void ResumeWait(std::coroutine_handle<> handle, RoutineRecord* record, uint32_t generation);
  void DestroyTreeNow(std::unique_ptr<GameObject> tree);
  // OnDestroy (if created) and the end of everything the component owns in the runtime.
  void EndComponent(Component& component);
  void MarkInWorld(GameObject& tree);
  void IndexTag(GameObject& object);
  void UnindexTag(GameObject& object);
  void ReplaceScene(std::string name, std::vector<std::unique_ptr<GameObject>> roots);
  void CompactLive();

  static inline Runtime* current_ = nullptr;

  // The first members are destroyed last: components may still reach the module states in
  // their hooks, and what the module states log as they go still lands in the journal.
  std::unique_ptr<LogJournal> journal_;
  std::map<std::type_index, void*> services_;
  std::map<std::type_index, std::shared_ptr<void>> module_state_;
  TimeState time_;
  double fixed_accumulator_ = 0.0;
  bool in_frame_ = false;
  bool application_paused_ = false;
  std::vector<const void*> holders_;
  PhysicsStepper* physics_ = nullptr;
  SceneSource* source_ = nullptr;

  std::string scene_name_;
  std::vector<std::unique_ptr<GameObject>> roots_;  // persistent roots are flagged per object

  // Object slots for handles; slot 0 stays empty so a zero handle is null.
  struct Slot {
    GameObject* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_{Slot{}};
  std::vector<uint32_t> free_slots_;
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Objects in the world by tag, in no particular order (queries sort what they return).
  std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> tags_;

  std::vector<Component*> live_;
  size_t live_count_ = 0;
  // The live components by class; unregistering leaves a hole that a later pass closes.
  struct TypeList {
    std::vector<Component*> items;
    size_t holes = 0;
  };
  std::unordered_map<std::type_index, TypeList> live_by_type_;
  bool live_dirty_ = false;
  std::vector<Component*> start_queue_;

  std::vector<GameObject*> destroy_objects_;
  std::vector<Component*> destroy_components_;

  std::vector<std::unique_ptr<Invocation>> invokes_;
  uint64_t next_invoke_id_ = 1;

  std::vector<std::unique_ptr<RoutineRecord>> routine_pool_;
  std::vector<RoutineRecord*> free_records_;
  uint64_t next_routine_id_ = 1;
  uint64_t wait_seq_ = 0;
  TimedQueue scaled_waits_;
  TimedQueue real_waits_;
  std::vector<TimedWait> frame_waits_;
  std::vector<TimedWait> end_of_frame_waits_;
  std::vector<TimedWait> frame_scratch_;
  std::vector<Wait> polled_waits_;  // conditions and operations

  std::vector<std::pair<uint64_t, std::function<void()>>> update_hooks_;
  uint64_t next_hook_id_ = 1;

  struct Contact {
    GameObject* a;
    GameObject* b;
    bool trigger;
  };
  std::vector<Contact> contacts_;

  std::string pending_scene_;
  bool has_pending_scene_ = false;
  std::vector<std::shared_ptr<SceneLoadOperation>> background_loads_;
  std::shared_ptr<SceneLoadOperation> activating_load_;
};

// One top-level routine and the component that owns it.
struct RoutineRecord {
  Component* owner = nullptr;
  Routine::Handle root;
  uint64_t id = 0;
  uint32_t generation = 0;
  bool alive = false;
  bool running = false;
  bool stop_requested = false;
};

// Time as game code sees it.
class Time {
 public:
  static double Delta() { return Runtime::Current().time().delta; }
  static double UnscaledDelta() { return Runtime::Current().time().unscaled_delta; }
  static double Now() { return Runtime::Current().time().time; }
  static double UnscaledNow() { return Runtime::Current().time().unscaled_time; }
  static double Realtime() { return Runtime::Current().time().realtime; }
  static double FixedStep() { return Runtime::Current().time().fixed_step; }
  static double Scale() { return Runtime::Current().time().time_scale; }
  static void SetScale(double scale) { Runtime::Current().time().time_scale = scale < 0 ? 0 : scale; }
  static uint64_t FrameCount() { return Runtime::Current().time().frame; }
};

template <typename T>
T* Runtime::FindObjectOfType(bool include_inactive) const {
  T* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (found || (!include_inactive && !o.ActiveInHierarchy())) return;
    found = o.GetComponent<T>();
  });
  return found;
}

template <typename T>
std::vector<T*> Runtime::LiveComponents() const {
  std::vector<T*> out;
  for (Component* c : LiveComponents(typeid(T))) out.push_back(static_cast<T*>(c));
  return out;
}

template <typename T>
std::vector<T*> Runtime::FindObjectsOfType(bool include_inactive) const {
  std::vector<T*> out;
  ForEachObject([&](GameObject& o) {
    if (!include_inactive && !o.ActiveInHierarchy()) return;
    for (const auto& c : o.components()) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    }
  });
  return out;
}

}  // namespace md
