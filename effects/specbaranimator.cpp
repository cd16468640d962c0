#include "effects/specbaranimator.h"

#include "platform/ui/graphic.h"

namespace md {

void specbaranimator::Describe(ClassBuilder<specbaranimator>& c) {
  c.Field("fillAmount", &specbaranimator::fillAmount);
  c.Op("movvv", &specbaranimator::movvv);
}

void specbaranimator::OnEnable() {
  img = game_object().GetComponent<ui::Image>();
  if (!img) return;
  img->fillAmount = 0.0f;
  movvv();
}

void specbaranimator::movvv() {
  if (!img) return;
  Tween::Cancel(tween_);
  ui::Image* target = img;
  // Target and duration are the same number: every bar fills at one bar per second.
  tween_ = Tween::Value(game_object(), target->fillAmount, fillAmount, fillAmount,
                        [target](float v) { target->fillAmount = v; });
}

MD_COMPONENT(specbaranimator);

}  // namespace md
