#pragma once
// The live (active and enabled) components of one kind, so the renderer walks a short list
// instead of the whole scene. Components add themselves in OnEnable and leave in OnDisable.
// The list belongs to the running runtime (empty while none runs).

#include "platform/runtime.h"

#include <algorithm>
#include <vector>

namespace md {

template <typename T>
class LiveList {
 public:
  static const std::vector<T*>& Items() {
    static const std::vector<T*> kNone;
    const State* s = Runtime::CurrentModuleState<State>();
    return s ? s->items : kNone;
  }
  static void Add(T* item) {
    State* s = Runtime::CurrentModuleState<State>();
    if (!s) return;
    if (std::find(s->items.begin(), s->items.end(), item) == s->items.end()) s->items.push_back(item);
  }
  static void Remove(T* item) {
    State* s = Runtime::CurrentModuleState<State>();
    if (!s) return;
    auto it = std::find(s->items.begin(), s->items.end(), item);
    if (it != s->items.end()) s->items.erase(it);
  }

 private:
  struct State {
    std::vector<T*> items;
  };
};

}  // namespace md
