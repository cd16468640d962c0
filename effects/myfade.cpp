/*
 * Looks the image up again on each enable and sets its fill to zero; without an image nothing
 * happens.
 */
#include "effects/myfade.h"

#include "platform/ui/graphic.h"

namespace md {

void myfade::Describe(ClassBuilder<myfade>& c) { c.Op("movvv", &myfade::movvv); }

void myfade::OnEnable() {
  img = game_object().GetComponent<ui::Image>();
  if (img) img->fillAmount = 0.0f;
}

MD_COMPONENT(myfade);

}  // namespace md
