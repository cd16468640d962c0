#pragma once
// Ad network 1: interstitials and rewarded videos, reported through the network's text events.
// A reward is paid when an event whose text contains "REWARDAPPROVEDINFO" arrives while the
// device is online; then the next rewarded video loads.

#include "platform/registry.h"

#include <string>

namespace md {

class AdNetwork1Controller : public Component {
 public:
  static inline AdNetwork1Controller* instance = nullptr;
  static void Describe(ClassBuilder<AdNetwork1Controller>& c);

  void OnStart() override;
  void OnDestroy() override;

  bool _ShowInterstitial();
  bool _ShowRewardedInterstitial();
  // Network 1's banner, at the bottom edge, centred.
  void ShowBanner();

  void OnSdkEvent(const std::string& text);
};

}  // namespace md
