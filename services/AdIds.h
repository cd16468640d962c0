#pragma once
// The ad networks' ids and keys. Fields left empty in the scene are taken from configuration
// ("ads.ids.<field>"; the keys from the secret "ads.keys.<field>"), so no key lives in a scene.

#include "platform/registry.h"

#include <string>
#include <string_view>

namespace md {

class AdIds : public Component {
 public:
  static inline AdIds* _instance = nullptr;
  static void Describe(ClassBuilder<AdIds>& c);

  std::string Network0AppId;
  std::string Network0BannerId;
  std::string Network0InterstitialId;
  std::string Network0RewardedVideoId;
  std::string Network2GameId;
  std::string Network3AppKey;

  void OnCreate() override;

  // The value of `field` from the live AdIds, or from configuration when there is none.
  static std::string Get(std::string_view field);
  // Network 1's SDK key (configuration only: "ads.keys.Network1SdkKey").
  static std::string Network1SdkKey();
  static std::string ConfigKey(std::string_view field);
};

}  // namespace md
