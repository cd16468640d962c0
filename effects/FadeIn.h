#pragma once
// A splash that fades in and, 1.5 s after the fade-in began, out again.

#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace md {
namespace ui { class Image; }

class FadeIn : public Component {
 public:
  static void Describe(ClassBuilder<FadeIn>& c);

  ui::Image* splashImage = nullptr;
  float time = 1.0f;

  void OnStart() override;
  void FadeInFun();
  void FadeOut();

 private:
  Routine Splash();
  TweenHandle fade_ = 0;
};

}  // namespace md
