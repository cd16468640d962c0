#pragma once
// The navigation arrow over the player's vehicle: it hovers 1.5 above the vehicle and points at
// its target.

#include "platform/registry.h"

namespace md {

class ArrowFollowTarget : public Component {
 public:
  static inline ArrowFollowTarget* Instance = nullptr;
  static void Describe(ClassBuilder<ArrowFollowTarget>& c);

  ObjectRef Target;
  ObjectRef PositionToFollow;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace md
