#pragma once
// The rate-the-app dialog: the player picks one to five stars; four or more offer Submit (the
// app's store page opens and "RateUs" = 1 keeps the dialog closed from then on), fewer offer
// only Thanks. Also home of the store and web addresses the game's rate and link buttons open.

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

namespace ui {
class Button;
}

class RateUs : public Component {
 public:
  static inline RateUs* instance = nullptr;
  static void Describe(ClassBuilder<RateUs>& c);

  // The lowest rating that is sent to the store.
  static constexpr int kSubmitRating = 4;

  // This app's page in the platform's store app: the store's deep link and the app id.
  static std::string StorePageUrl();
  // The publisher's developer page.
  static std::string DeveloperPageUrl();
  // The privacy-policy document of the configured publisher account.
  static std::string PrivacyPolicyUrl();

  std::string star;        // sprite of an empty star
  std::string FilledStar;  // sprite of a filled star
  std::vector<ui::Button*> Stars;
  GameObject* ThanksButton = nullptr;
  GameObject* SubmitButton = nullptr;
  GameObject* MainPanel = nullptr;

  void OnCreate() override;

  // Shows the dialog unless the player has rated already.
  void OpenRateUs();
  // A star button: value 1 .. number of stars.
  void Rate(int value);
  void Submit();
  void Thanks();
  void Close();
};

}  // namespace md
