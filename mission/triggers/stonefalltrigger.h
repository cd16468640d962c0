#pragma once
// Drops a stone when the player drives into the volume: one of the stone templates, drawn from
// all but the last of the list, at `stoneInstPos` with no rotation; then the trigger hides.

#include "platform/registry.h"

#include <vector>

namespace md {

class stonefalltrigger : public Component {
 public:
  static void Describe(ClassBuilder<stonefalltrigger>& c);

  std::vector<const Template*> stonePrefab;
  GameObject* stoneInstPos = nullptr;

  // The template index for a list of n: uniform in 0 .. n-2 (0 when n is 1).
  static int PickIndex(int n);

  void OnTriggerEnter(GameObject& other) override;
};

}  // namespace md
