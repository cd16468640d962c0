#pragma once
// A stat bar that fills up each time it is shown: from empty to `fillAmount`, at one full bar
// per second.

#include "platform/registry.h"
#include "platform/tween.h"

namespace md {
namespace ui { class Image; }

class specbaranimator : public Component {
 public:
  static void Describe(ClassBuilder<specbaranimator>& c);

  ui::Image* img = nullptr;
  float fillAmount = 1.0f;

  void OnEnable() override;
  // Fills again from where the bar stands now.
  void movvv();

 private:
  TweenHandle tween_ = 0;
};

}  // namespace md
