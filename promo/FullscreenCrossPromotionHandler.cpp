#include "promo/FullscreenCrossPromotionHandler.h"

namespace md {

void FullscreenCrossPromotionHandler::Describe(ClassBuilder<FullscreenCrossPromotionHandler>& c) {
  DescribePicture(c, false);
  c.Op("OpenPromotion", &FullscreenCrossPromotionHandler::OpenPromotion);
  c.Op("CloseFullscreenCrosspormotion", &FullscreenCrossPromotionHandler::CloseFullscreenCrosspormotion);
  c.Op("Close", &FullscreenCrossPromotionHandler::Close);
}

void FullscreenCrossPromotionHandler::OpenPromotion() {
  if (PromoWindow) PromoWindow->SetActive(true);
}

void FullscreenCrossPromotionHandler::CloseFullscreenCrosspormotion() { Invoke("Close", kCloseDelay); }

void FullscreenCrossPromotionHandler::Close() {
  if (PromoWindow) PromoWindow->SetActive(false);
}

MD_COMPONENT(FullscreenCrossPromotionHandler);

}  // namespace md
