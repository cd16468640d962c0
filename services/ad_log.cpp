#include "services/ad_log.h"

#include "platform/log.h"
#include "results/OnRewardedComplete.h"
#include "services/AdsLoader.h"

namespace md {

void AdDiagnostic(const std::string& line) {
  Log::Info("{}", line);
  if (AdsLoader::instance) AdsLoader::instance->Log(line);
}

void ReportRewardEarned(const std::string& network) {
  if (!OnRewardedComplete::instance) {
    // The dispatcher lives on the services object; without it the reward cannot be paid.
    Log::Error("{}: reward earned, but OnRewardedComplete is not in the scene", network);
    return;
  }
  OnRewardedComplete::instance->GiveReward();
}

}  // namespace md
