/*
 * Sets up ad network 2 when a game id is configured and shows its ads by zone, paying rewards from
 * the callback that ends a show. Set-up is skipped when the SDK is unsupported or already
 * initialised, so a repeated start leaves a running SDK alone.
 */
#include "services/AdNetwork2Helper.h"

#include "platform/ads/network_sdks.h"
#include "services/AdIds.h"
#include "services/ad_log.h"

namespace md {

using ads::Network2Sdk;
using ads::ShowResult;

void AdNetwork2Helper::Describe(ClassBuilder<AdNetwork2Helper>& c) {
  c.Field("enableTestMode", &AdNetwork2Helper::enableTestMode);
}

void AdNetwork2Helper::OnStart() {
  if (!Network2Sdk::IsSupported() || Network2Sdk::IsInitialized()) return;
  const std::string game_id = AdIds::Get("Network2GameId");
  if (game_id.empty()) {
    AdDiagnostic("AdNetwork2Helper: Network2GameId is empty; network 2 is not initialised");
    return;
  }
  Network2Sdk::Initialize(game_id, enableTestMode);
  AdDiagnostic(std::string("AdNetwork2Helper: initialised") + (enableTestMode ? " in test mode" : ""));
}

bool AdNetwork2Helper::_ShowAd(const std::string& zone) {
  lastZone = zone;
  // The callback captures nothing and reads the static lastZone, so it depends on no component
  // staying alive.
  if (Network2Sdk::IsReady(zone) && Network2Sdk::Show(zone, [](ShowResult result) {
        AdDiagnostic("AdNetwork2Helper: show ended: " + std::string(ads::ShowResultName(result)));
        if (result == ShowResult::kFinished && lastZone != Network2Sdk::kVideoZone) {
          ReportRewardEarned("AdNetwork2Helper");
        }
      })) {
    return true;
  }
  AdDiagnostic("AdNetwork2Helper: zone \"" + zone + "\" not yet available");
  return false;
}

MD_COMPONENT(AdNetwork2Helper);

}  // namespace md
