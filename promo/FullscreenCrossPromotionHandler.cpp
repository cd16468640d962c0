/*
 * Opens and closes a promotion window and keeps the runtime held meanwhile. The hold is registered
 * under this object: OpenPromotion takes it, and Close, called directly or after CloseLater's
 * delay, gives it back.
 */
#include "promo/FullscreenCrossPromotionHandler.h"

#include "platform/runtime.h"

namespace md {

void FullscreenCrossPromotionHandler::Describe(ClassBuilder<FullscreenCrossPromotionHandler>& c) {
  DescribePicture(c, false);
  c.Op("OpenPromotion", &FullscreenCrossPromotionHandler::OpenPromotion);
  c.Op("CloseFullscreenCrosspormotion", &FullscreenCrossPromotionHandler::CloseFullscreenCrosspormotion);
  c.Op("Close", &FullscreenCrossPromotionHandler::Close);
}

void FullscreenCrossPromotionHandler::OpenPromotion() {
  if (!PromoWindow) return;
  PromoWindow->SetActive(true);
  Runtime::Current().SetHeld(this, true);
}

void FullscreenCrossPromotionHandler::CloseFullscreenCrosspormotion() { StartRoutine(CloseLater()); }

Routine FullscreenCrossPromotionHandler::CloseLater() {
  co_await WaitRealSeconds{kCloseDelay};
  Close();
}

void FullscreenCrossPromotionHandler::Close() {
  if (PromoWindow) PromoWindow->SetActive(false);
  Runtime::Current().SetHeld(this, false);
}

void FullscreenCrossPromotionHandler::OnDisable() {
  // Gives back a hold still taken when this is disabled without Close; there may be no runtime by
  // then.
  if (Runtime* rt = Runtime::CurrentOrNull()) rt->SetHeld(this, false);
}

MD_COMPONENT(FullscreenCrossPromotionHandler);

}  // namespace md
