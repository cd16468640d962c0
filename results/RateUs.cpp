/*
 * Runs the rating dialog and builds the addresses its buttons open. Rate repaints the stars and
 * shows either Submit or Thanks; all three ways out hide MainPanel, but Submit alone sets the
 * stored flag that OpenRateUs checks, so a player who leaves by Thanks or Close can be asked
 * again.
 */
#include "results/RateUs.h"

#include "core/keys.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace md {

void RateUs::Describe(ClassBuilder<RateUs>& c) {
  c.Field("star", &RateUs::star);
  c.Field("FilledStar", &RateUs::FilledStar);
  c.Field("Stars", &RateUs::Stars);
  c.Field("ThanksButton", &RateUs::ThanksButton);
  c.Field("SubmitButton", &RateUs::SubmitButton);
  c.Field("MainPanel", &RateUs::MainPanel);
  c.Op("OpenRateUs", &RateUs::OpenRateUs);
  c.Op("Rate", &RateUs::Rate);
  c.Op("Submit", &RateUs::Submit);
  c.Op("Thanks", &RateUs::Thanks);
  c.Op("Close", &RateUs::Close);
}

std::string RateUs::StorePageUrl() {
  return Config::GetString("store.app_link_prefix", "market://details?id=") + Device::Get().AppId();
}

std::string RateUs::DeveloperPageUrl() { return Config::GetString("store.developer_page"); }

// The account name picks the entry under "privacy.urls."; with no account configured the key
// looked up is "privacy.urls.none".
std::string RateUs::PrivacyPolicyUrl() {
  return Config::GetString("privacy.urls." + Config::GetString("privacy.account", "none"));
}

void RateUs::OnCreate() { BindInstance(instance); }

void RateUs::OpenRateUs() {
  if (keys::kRateUs.Get() == 0 && MainPanel) MainPanel->SetActive(true);
}

// Star indices start at 0, so a value of 3 fills indices 0 to 2 and shows Thanks, while 4 fills
// one more and shows Submit. Choosing again simply repaints everything.
void RateUs::Rate(int value) {
  for (size_t i = 0; i < Stars.size(); ++i) {
    if (!Stars[i]) continue;
    if (auto* image = Stars[i]->game_object().GetComponent<ui::Image>()) {
      image->sprite = static_cast<int>(i) < value ? FilledStar : star;
    }
  }
  const bool submit = value >= kSubmitRating;
  if (SubmitButton) SubmitButton->SetActive(submit);
  if (ThanksButton) ThanksButton->SetActive(!submit);
}

void RateUs::Submit() {
  if (MainPanel) MainPanel->SetActive(false);
  Device::Get().OpenUrl(StorePageUrl());
  keys::kRateUs.Set(1);
}

void RateUs::Thanks() {
  if (MainPanel) MainPanel->SetActive(false);
}

void RateUs::Close() {
  if (MainPanel) MainPanel->SetActive(false);
}

MD_COMPONENT(RateUs);

}  // namespace md
