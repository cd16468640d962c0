/*
 * Lets runtime tests write down what they expect as a list of hook names. Recorder adds each hook
 * it hears to one shared journal, prefixed with its label. A scene passes from Add through Begin
 * to a Build with its own copy of the entry, whose Step calls count up until the builder runs and
 * TakeRoots moves the objects out. RunFrames and RunSeconds then drive the runtime with equal time
 * steps.
 */
#pragma once
// Shared helpers for runtime tests: a scene source built from lambdas and a component that
// records its hooks into a shared journal.

#include "platform/runtime.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace md::testing {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  // Not owned. The test points it at its journal and must clear it before that journal dies; while
  // it is null, hooks record nothing.
  static inline Journal* journal = nullptr;
  std::string label = "R";

  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnFixedUpdate() override { Note("fixed"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnTriggerEnter(GameObject& other) override { Note("trigger:" + other.name()); }
  void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }

  void Note(const std::string& what) {
    if (journal) journal->push_back(label + "." + what);
  }
};

// A scene built by a function, optionally spread over `steps` calls of Step().
class LambdaSceneSource final : public SceneSource {
 public:
  using Builder = std::function<std::vector<std::unique_ptr<GameObject>>()>;

  void Add(std::string name, Builder build, int steps = 1) {
    // Copies the name before the next line moves from it.
    order_.push_back(name);
    scenes_[std::move(name)] = {std::move(build), steps};
  }
  std::vector<std::string> SceneNames() const override { return order_; }
  std::unique_ptr<SceneBuild> Begin(std::string_view name) override {
    auto it = scenes_.find(std::string(name));
    if (it == scenes_.end()) return nullptr;
    return std::make_unique<Build>(it->second);
  }

 private:
  struct Entry {
    Builder build;
    int steps;
  };
  class Build final : public SceneBuild {
   public:
    explicit Build(const Entry& e) : entry_(e) {}
    bool Step() override {
      // With 4 steps the first three calls only count, and the fourth builds. The empty check
      // stops a further call from replacing roots not yet taken.
      if (++done_steps_ >= entry_.steps && roots_.empty()) roots_ = entry_.build();
      return done_steps_ >= entry_.steps;
    }
    float Progress() const override {
      return static_cast<float>(done_steps_) / static_cast<float>(entry_.steps);
    }
    bool Failed() const override { return false; }
    std::string Error() const override { return {}; }
    std::vector<std::unique_ptr<GameObject>> TakeRoots() override { return std::move(roots_); }

   private:
    Entry entry_;
    int done_steps_ = 0;
    std::vector<std::unique_ptr<GameObject>> roots_;
  };

  std::vector<std::string> order_;
  std::map<std::string, Entry> scenes_;
};

inline constexpr double kStep = 1.0 / 60.0;

inline void RunFrames(Runtime& rt, int n, double dt = kStep) {
  for (int i = 0; i < n; ++i) rt.Frame(dt);
}

inline void RunSeconds(Runtime& rt, double seconds, double dt = kStep) {
  // Adding 0.5 rounds to the nearest frame, so a quotient of 14.999 still gives 15.
  const int n = static_cast<int>(seconds / dt + 0.5);
  RunFrames(rt, n, dt);
}

}  // namespace md::testing
