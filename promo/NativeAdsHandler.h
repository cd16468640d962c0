#pragma once
// The native-ad promotion: the same picture and play button as the self promotion, with its own
// cache files and log prefix.

#include "promo/picture_promo.h"

namespace md {

class NativeAdsUtils : public promo::PromoUtils<NativeAdsUtils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "Orvane_NativeAds.json";
  static constexpr const char* kImagePrefix = "NativeAds_";
  static constexpr const char* kLogPrefix = "NativeAds: ";
};

class NativeAdsHandler : public promo::PicturePromoHandler<NativeAdsHandler, NativeAdsUtils> {
 public:
  static void Describe(ClassBuilder<NativeAdsHandler>& c);
  static inline bool _updatesChecked = false;
  static constexpr const char* kConfigKey = "native";
  Routine updateNativeAds(std::string responseJson) { return UpdateStep(std::move(responseJson)); }
 protected:
  void OnPictureShown() override {
    if (PromoWindow) PromoWindow->SetActive(true);
  }
};

}  // namespace md
