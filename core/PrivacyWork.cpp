/*
 * Chooses the start-up path from the stored PrivacyPanel flag: at 1 the loader is attached at once
 * and the panel hidden, otherwise time stops and the panel waits for AcceptPrivacy. Both paths end
 * in AttachLoader, whose component starts the wait for the next scene. The flag holding_time_ ties
 * OnCreate, AcceptPrivacy and OnDestroy together, so the clock is released on acceptance or on
 * teardown. OnStart resolves the policy address once and VisitWeb later opens that stored value.
 */
#include "core/PrivacyWork.h"

#include "core/LoadingSplashPrivacy.h"
#include "core/keys.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace md {

void PrivacyWork::Describe(ClassBuilder<PrivacyWork>& c) {
  c.Field("EmptyObj", &PrivacyWork::EmptyObj);
  c.Field("PrivacyPannel", &PrivacyWork::PrivacyPannel);
  c.Field("SelectedAccountName", &PrivacyWork::SelectedAccountName);
  c.Field("PrivacyURL", &PrivacyWork::PrivacyURL);
  c.Op("AcceptPrivacy", &PrivacyWork::AcceptPrivacy);
  c.Op("VisitWeb", &PrivacyWork::VisitWeb);
}

// The position in kNames is cast straight to the enum, so both lists must keep the same order:
// "account3" sits at index 3. Matching is exact, including case.
std::optional<PrivacyAccount> PrivacyWork::ParseAccount(std::string_view name) {
  const auto& names = EnumNames<PrivacyAccount>::kNames;
  for (size_t i = 0; i < std::size(names); ++i) {
    if (names[i] == name) return static_cast<PrivacyAccount>(i);
  }
  return std::nullopt;
}

PrivacyAccount PrivacyWork::EffectiveAccount() const {
  // An absent setting falls back silently; one that is present but unknown also warns. "none"
  // counts as a known name and overrides the layout.
  if (!Config::Has("privacy.account")) return SelectedAccountName;
  const std::string name = Config::GetString("privacy.account");
  if (auto account = ParseAccount(name)) return *account;
  Log::Warn(
      "PrivacyWork: privacy.account \"{}\" is not an account (none, account1..account5); "
      "using the layout's {}",
      name, EnumNames<PrivacyAccount>::kNames[static_cast<size_t>(SelectedAccountName)]);
  return SelectedAccountName;
}

std::string PrivacyWork::PolicyUrl(PrivacyAccount account) {
  if (account == PrivacyAccount::none) return {};
  const std::string key =
      "privacy.urls." +
      std::string(EnumNames<PrivacyAccount>::kNames[static_cast<size_t>(account)]);
  if (!Config::Has(key)) Log::Warn("PrivacyWork: {} is not configured", key);
  return Config::GetString(key);
}

void PrivacyWork::OnCreate() {
  EmptyObj = CreateObject("SceneLoaderObj");
  PrivacyPannel = &game_object();
  if (keys::kPrivacyPanel.Get() == 1) {
    AttachLoader();
    PrivacyPannel->SetActive(false);
  } else {
    Time::SetScale(0.0);  // nothing moves behind the notice
    holding_time_ = true;
    PrivacyPannel->SetActive(true);
  }
}

void PrivacyWork::OnStart() { PrivacyURL = PolicyUrl(EffectiveAccount()); }

void PrivacyWork::OnDestroy() {
  // Leaving the scene with the notice still up (a debug jump to another scene) must not leave
  // the whole game frozen.
  if (holding_time_ && Time::Scale() == 0.0) Time::SetScale(1.0);
}

void PrivacyWork::AcceptPrivacy() {
  // The loader's wait runs on game time, so it could not finish while the scale stayed at 0.
  Time::SetScale(1.0);
  holding_time_ = false;
  keys::kPrivacyPanel.Set(1);
  AttachLoader();
  PrivacyPannel->SetActive(false);
}

void PrivacyWork::VisitWeb() {
  if (PrivacyURL.empty()) {
    Log::Warn("PrivacyWork: no privacy policy address for this account");
    return;
  }
  Device::Get().OpenUrl(PrivacyURL);
}

void PrivacyWork::AttachLoader() {
  // One loader only, however often accept is pressed.
  if (EmptyObj && !EmptyObj->IsDestroyed() && !EmptyObj->GetComponent<LoadingSplashPrivacy>()) {
    EmptyObj->AddComponent<LoadingSplashPrivacy>();
  }
}

MD_COMPONENT(PrivacyWork);

}  // namespace md
