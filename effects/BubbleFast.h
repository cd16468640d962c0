#pragma once
// Button pulse: while enabled, the object's scale breathes 1 -> 0.98 -> 1 every 0.4 s on real
// time, so it keeps pulsing while the game is paused. Menus switch it on and off per button.

#include "platform/registry.h"
#include "platform/tween.h"

namespace md {

class BubbleFast : public Component {
 public:
  static void Describe(ClassBuilder<BubbleFast>& c);

  TweenHandle id1 = 0;
  TweenHandle id2 = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShrinkThenGrow();
};

}  // namespace md
