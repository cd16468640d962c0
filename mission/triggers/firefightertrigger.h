#pragma once
// The fire-fighter's arrival at the fire: its animation moves on, the water jet shows and the
// level's fire-fighting sequence starts.

#include "platform/registry.h"

namespace md {

class Animator;

class firefightertrigger : public Component {
 public:
  static inline firefightertrigger* instance = nullptr;
  static void Describe(ClassBuilder<firefightertrigger>& c);

  Animator* anim = nullptr;

  void OnStart() override;
  void OnTriggerEnter(GameObject& other) override;
};

}  // namespace md
