#pragma once
// A splash that fades away and then hides its object.

#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace md {
namespace ui { class Image; }

class FadeOut : public Component {
 public:
  static void Describe(ClassBuilder<FadeOut>& c);

  ui::Image* splashImage = nullptr;
  float time = 1.0f;

  void OnStart() override;
  void FadeInFun();
  void FadeOutFun();

 private:
  Routine Vanish();
  TweenHandle fade_ = 0;
};

}  // namespace md
