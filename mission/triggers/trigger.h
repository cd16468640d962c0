#pragma once
// The sensor volume on the player's vehicle (a child of it): coins are picked up with the star
// sound and a sparkle, checkpoints are removed, and meeting the ground means the vehicle lies on
// its roof — it is swapped for its wreck, the wreck message shows, the controls go and the HUD
// fails the mission 4 s later.

#include "platform/registry.h"

namespace md {

class trigger : public Component {
 public:
  static void Describe(ClassBuilder<trigger>& c);

  const Template* vehicleRagdollPrefab = nullptr;
  const Template* coinParticle = nullptr;

  void OnTriggerEnter(GameObject& other) override;

 private:
  void Wreck();
};

}  // namespace md
