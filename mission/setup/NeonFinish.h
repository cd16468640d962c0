#pragma once
// A neon chaser over the finish: the lights come on one by one every 0.15 s, then all go dark
// for one step, and again (from 0.5 s after start).

#include "platform/registry.h"

#include <vector>

namespace md {

class NeonFinish : public Component {
 public:
  static void Describe(ClassBuilder<NeonFinish>& c);

  std::vector<GameObject*> neonObject;
  int i = 0;

  void OnStart() override;
  void Chase();
};

}  // namespace md
