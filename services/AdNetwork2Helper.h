#pragma once
// Ad network 2: ads by zone, "video" (interstitial) and "rewardedVideo". A reward is paid when a
// show ends as finished (not skipped, not failed) and the zone last asked for was not "video".
// The show operation is static; the component only carries the set-up and the test-mode flag.

#include "platform/registry.h"

#include <string>

namespace md {

class AdNetwork2Helper : public Component {
 public:
  static void Describe(ClassBuilder<AdNetwork2Helper>& c);

  bool enableTestMode = false;
  // The zone of the last _ShowAd call.
  static inline std::string lastZone;

  void OnStart() override;

  // True when the zone had an ad ready and it went on screen.
  static bool _ShowAd(const std::string& zone);
};

}  // namespace md
