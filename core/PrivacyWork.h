#pragma once
// The privacy gate of the start-up scene. On the first start it shows the privacy notice and holds
// the game still (time scale 0) until the player accepts; from then on ("PrivacyPanel" = 1) the
// gate stays hidden and only the start-up loader's wait remains.
//
// Sits on the gate's own panel object. Which account's policy applies: the configuration's
// `privacy.account` when it names one of the accounts, otherwise the layout's
// `SelectedAccountName`; the address is `privacy.urls.<account>` (content/config/).

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace md {

// The publisher accounts a privacy policy can belong to; `none` has no policy address.
enum class PrivacyAccount { none, account1, account2, account3, account4, account5 };

template <>
struct EnumNames<PrivacyAccount> {
  static constexpr std::string_view kNames[] = {"none",     "account1", "account2",
                                                "account3", "account4", "account5"};
};

class PrivacyWork : public Component {
 public:
  static void Describe(ClassBuilder<PrivacyWork>& c);

  GameObject* EmptyObj = nullptr;       // "SceneLoaderObj", made by the gate; carries the loader
  GameObject* PrivacyPannel = nullptr;  // the gate's own panel
  PrivacyAccount SelectedAccountName = PrivacyAccount::none;
  std::string PrivacyURL;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  void AcceptPrivacy();
  void VisitWeb();

  // The account whose policy applies: configuration first, then the layout's choice.
  PrivacyAccount EffectiveAccount() const;
  // The configured policy address of an account (empty for none or when not configured).
  static std::string PolicyUrl(PrivacyAccount account);
  static std::optional<PrivacyAccount> ParseAccount(std::string_view name);

 private:
  void AttachLoader();

  bool holding_time_ = false;  // the notice is up and the clock stands because of it
};

}  // namespace md
