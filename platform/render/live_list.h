#pragma once
// The live (active and enabled) components of one kind, so the renderer walks a short list
// instead of the whole scene. Components add themselves in OnEnable and leave in OnDisable.

#include <algorithm>
#include <vector>

namespace md {

template <typename T>
class LiveList {
 public:
  static const std::vector<T*>& Items() { return List(); }
  static void Add(T* item) {
    auto& v = List();
    if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
  }
  static void Remove(T* item) {
    auto& v = List();
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
  }

 private:
  static std::vector<T*>& List() {
    static std::vector<T*> list;
    return list;
  }
};

}  // namespace md
