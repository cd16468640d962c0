#pragma once
// The copter's own on-screen controls: while the player's vehicle is a copter its button set is
// shown and the driving controls' groups are hidden; for a car the copter's set stays hidden. Climb and
// descend work the collective, forward and back tilt the nose, the turn buttons yaw; a held button
// counts as full deflection, two opposite ones cancel out.

#include "platform/registry.h"

#include <vector>

namespace md {

class CopterController;

class MobileCopterControls : public Component {
 public:
  static void Describe(ClassBuilder<MobileCopterControls>& c);

  GameObject* copterControl = nullptr;        // the copter's button set
  std::vector<GameObject*> drivingControls;   // hidden while flying
  GameObject* climbButton = nullptr;
  GameObject* descendButton = nullptr;
  GameObject* forwardButton = nullptr;
  GameObject* backButton = nullptr;
  GameObject* turnLeftButton = nullptr;
  GameObject* turnRightButton = nullptr;

  void OnUpdate() override;

 private:
  CopterController* Target();
  GameObject* player_ = nullptr;
  CopterController* found_ = nullptr;
  int flying_ = -1;  // the layout applied: 1 copter, 0 car, -1 not yet
};

}  // namespace md
