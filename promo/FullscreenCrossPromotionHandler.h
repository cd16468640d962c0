#pragma once
// The full-screen promotion window: the picture and play button of one app inside PromoWindow,
// which the ad scheduler opens (OpenPromotion) and whose close control hides it 0.55 s later.
// While the window is open it holds the game as a full-screen ad does (Runtime::SetHeld), so the
// 0.55 s count real time: game time stands until the window is gone.

#include "promo/picture_promo.h"

namespace md {

class FullscreenCrossPromoUtils : public promo::PromoUtils<FullscreenCrossPromoUtils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "FullscreenCrossPromo.json";
  static constexpr const char* kImagePrefix = "FullscreenCrossPromotion";
  static constexpr const char* kLogPrefix = "SelfCrossPromo: ";
};

class FullscreenCrossPromotionHandler
    : public promo::PicturePromoHandler<FullscreenCrossPromotionHandler, FullscreenCrossPromoUtils> {
 public:
  static void Describe(ClassBuilder<FullscreenCrossPromotionHandler>& c);
  static inline bool _updatesChecked = false;
  static constexpr const char* kConfigKey = "fullscreen";
  static constexpr double kCloseDelay = 0.55;

  Routine updateMoreAppsPage(std::string responseJson) { return UpdateStep(std::move(responseJson)); }
  void OpenPromotion();
  void CloseFullscreenCrosspormotion();
  void Close();

  void OnDisable() override;

 protected:
  bool Quiet() const override { return true; }

 private:
  Routine CloseLater();
};

}  // namespace md
