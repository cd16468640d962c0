/*
 * Registers the self-promotion component with the shared picture fields, OK button included.
 */
#include "promo/SelfCrossPromotionHandler.h"

namespace md {

void SelfCrossPromotionHandler::Describe(ClassBuilder<SelfCrossPromotionHandler>& c) {
  DescribePicture(c, true);
}

MD_COMPONENT(SelfCrossPromotionHandler);

}  // namespace md
