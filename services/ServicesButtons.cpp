#include "services/ServicesButtons.h"

#include "platform/log.h"
#include "services/AdsLoader.h"

namespace md {

namespace {
// A screen opened on its own (a test, --scene) may run without the services object.
AdsLoader* Hub() {
  if (!AdsLoader::instance) Log::Warn("ServicesButtons: no AdsLoader in this run");
  return AdsLoader::instance;
}
}  // namespace

void ServicesButtons::Describe(ClassBuilder<ServicesButtons>& c) {
  c.Op("ShowLeaderboardUI", &ServicesButtons::ShowLeaderboardUI);
  c.Op("ShowAchievementsUI", &ServicesButtons::ShowAchievementsUI);
}

void ServicesButtons::ShowLeaderboardUI() {
  if (AdsLoader* hub = Hub()) hub->ShowLeaderboardUI();
}

void ServicesButtons::ShowAchievementsUI() {
  if (AdsLoader* hub = Hub()) hub->ShowAchievementsUI();
}

MD_COMPONENT(ServicesButtons);

}  // namespace md
