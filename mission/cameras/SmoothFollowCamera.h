#pragma once
// Follows a target from behind at a set distance, easing its turn and its height towards the
// target's, and looks at it. Runs last in the frame, after the target has moved.

#include "platform/registry.h"

namespace md {

class SmoothFollowCamera : public Component {
 public:
  static void Describe(ClassBuilder<SmoothFollowCamera>& c);

  ObjectRef target;
  float distance{6.0f};
  float height{1.5f};
  float heightDamping{2.0f};
  float rotationDamping{3.0f};
  ObjectRef tempObj;

  void OnStart() override;
  void OnLateUpdate() override;
};

}  // namespace md
