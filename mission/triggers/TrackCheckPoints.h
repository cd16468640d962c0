#pragma once
// A checkpoint on the track: something tagged "player" (lower case) driving through switches its
// box collider off and hides it.

#include "platform/registry.h"

namespace md {

class TrackCheckPoints : public Component {
 public:
  static void Describe(ClassBuilder<TrackCheckPoints>& c);

  GameObject* mainCheckPoint = nullptr;

  void OnStart() override;
  void OnTriggerEnter(GameObject& other) override;
};

}  // namespace md
