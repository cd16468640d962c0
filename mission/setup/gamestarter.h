#pragma once
// The first-time switch: the very first mission shows the opening things, every later one the
// game things straight away.

#include "platform/registry.h"

#include <vector>

namespace md {

class gamestarter : public Component {
 public:
  static void Describe(ClassBuilder<gamestarter>& c);

  std::vector<GameObject*> gameThings;
  std::vector<GameObject*> cutSceneThings;

  void OnStart() override;
};

}  // namespace md
