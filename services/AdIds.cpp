/*
 * Supplies ad ids and keys by field name. On creation the surviving instance fills its empty
 * members from configuration, and Get then answers from those members, or straight from
 * configuration while no instance exists, so callers need not care whether the object has been
 * created yet.
 */
#include "services/AdIds.h"

#include "platform/config.h"
#include "platform/runtime.h"

namespace md {

void AdIds::Describe(ClassBuilder<AdIds>& c) {
  c.Field("Network0AppId", &AdIds::Network0AppId);
  c.Field("Network0BannerId", &AdIds::Network0BannerId);
  c.Field("Network0InterstitialId", &AdIds::Network0InterstitialId);
  c.Field("Network0RewardedVideoId", &AdIds::Network0RewardedVideoId);
  c.Field("Network2GameId", &AdIds::Network2GameId);
  // Network3AppKey is not a layout field: keys stay out of scene files.
}

// "Network0BannerId" maps to "ads.ids.Network0BannerId" and "Network3AppKey" to
// "ads.keys.Network3AppKey". A new secret field must be added to this test, or it is looked up
// among the plain ids.
std::string AdIds::ConfigKey(std::string_view field) {
  const bool secret = field == "Network3AppKey" || field == "Network1SdkKey";
  return std::string(secret ? "ads.keys." : "ads.ids.") + std::string(field);
}

void AdIds::OnCreate() {
  if (_instance && _instance != this) {
    Destroy(&game_object());
    return;
  }
  BindInstance(_instance);
  for (auto [field, value] : {std::pair{"Network0AppId", &Network0AppId},
                              std::pair{"Network0BannerId", &Network0BannerId},
                              std::pair{"Network0InterstitialId", &Network0InterstitialId},
                              std::pair{"Network0RewardedVideoId", &Network0RewardedVideoId},
                              std::pair{"Network2GameId", &Network2GameId},
                              std::pair{"Network3AppKey", &Network3AppKey}}) {
    // A value set in the scene wins over configuration.
    if (value->empty()) *value = Config::GetString(ConfigKey(field));
  }
}

std::string AdIds::Get(std::string_view field) {
  if (AdIds* ids = _instance) {
    if (field == "Network0AppId") return ids->Network0AppId;
    if (field == "Network0BannerId") return ids->Network0BannerId;
    if (field == "Network0InterstitialId") return ids->Network0InterstitialId;
    if (field == "Network0RewardedVideoId") return ids->Network0RewardedVideoId;
    if (field == "Network2GameId") return ids->Network2GameId;
    if (field == "Network3AppKey") return ids->Network3AppKey;
  }
  // Also reached with a live instance for names not listed above, so a new member needs its own
  // line there to be read from the object.
  return Config::GetString(ConfigKey(field));
}

std::string AdIds::Network1SdkKey() { return Config::GetString(ConfigKey("Network1SdkKey")); }

MD_COMPONENT(AdIds);

}  // namespace md
