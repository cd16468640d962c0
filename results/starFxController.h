#pragma once
// The star reveal of the results screen: shows the mission's stars ("Stars") one by one, the
// first `delay` seconds after the reveal starts and the others at the same spacing.

#include "platform/registry.h"

#include <vector>

namespace md {

class starFxController : public Component {
 public:
  static inline starFxController* myStarFxController = nullptr;
  static void Describe(ClassBuilder<starFxController>& c);

  std::vector<GameObject*> starFX;  // the three stars, in order
  int ea = 0;                       // stars to reveal
  int currentEa = 0;                // stars revealed so far
  float delay = 0.4f;               // seconds between stars
  float currentDelay = 0.0f;        // time left to the next star
  bool isEnd = false;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace md
