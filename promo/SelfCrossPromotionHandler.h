#pragma once
// A promotion picture of one of the publisher's other apps with a play button (results screen).

#include "promo/picture_promo.h"

namespace md {

class SelfCrossPromoUtils : public promo::PromoUtils<SelfCrossPromoUtils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "Orvane_SelfCrossPromo.json";
  static constexpr const char* kImagePrefix = "SelfCrossPromo_";
  static constexpr const char* kLogPrefix = "SelfCrossPromo: ";
};

class SelfCrossPromotionHandler
    : public promo::PicturePromoHandler<SelfCrossPromotionHandler, SelfCrossPromoUtils> {
 public:
  static void Describe(ClassBuilder<SelfCrossPromotionHandler>& c);
  static inline bool _updatesChecked = false;
  static constexpr const char* kConfigKey = "picture";
  Routine updateMoreAppsPage(std::string responseJson) { return UpdateStep(std::move(responseJson)); }
 protected:
  void OnPictureShown() override {
    if (PromoWindow) PromoWindow->SetActive(true);
  }
};

}  // namespace md
