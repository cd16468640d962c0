#pragma once
// The list of the publisher's apps ("MORE APPS"): the built-in list of the scene first, replaced
// by the downloaded catalogue as soon as its first picture is ready. Each entry shows the app's
// picture and name; a tap opens its store page. `_moreAppsBtn`, the screen's button that opens
// the list, stays hidden until the list has an entry.

#include "promo/MoreAppsScrollController.h"
#include "promo/promo_handler.h"

namespace md {

class Utils : public promo::PromoUtils<Utils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "Orvane_MoreApps.json";
  static constexpr const char* kImagePrefix = "MoreAppIcon_";
  static constexpr const char* kLogPrefix = "MoreAppsPage: ";
};

class MoreAppsHandler : public promo::PromoHandler<MoreAppsHandler, MoreAppsDescriptor, Utils> {
 public:
  static void Describe(ClassBuilder<MoreAppsHandler>& c);
  static inline bool _updatesChecked = false;
  static constexpr const char* kConfigKey = "more_apps";

  GameObject* _moreAppsBtn = nullptr;

  Routine updateMoreAppsPage(std::string responseJson) { return UpdateStep(std::move(responseJson)); }
  Routine updateUI(bool forceReplace) override;
  void loadStaticItems();
  void RemoveItemLoader();

 protected:
  void BeforeStartUp() override;
};

}  // namespace md
