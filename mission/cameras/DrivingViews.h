#pragma once
// The driving camera's views, one after the other on the VIEW button: the chase view, the view
// from above, and a close follow view (the rig's SmoothFollowCamera, with the chase camera off).

#include "platform/registry.h"

namespace md {

class DrivingViews : public Component {
 public:
  static void Describe(ClassBuilder<DrivingViews>& c);
  void NextView();
  void OnUpdate() override;
};

}  // namespace md
