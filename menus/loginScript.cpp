/*
 * Shows the profile dialog when created, keeps OK in step with the name entry, and stores the
 * profile on confirmation. Picking an avatar changes only avatarCount and the highlight; nothing
 * is stored until OK. storeName stores the name and then calls okAvatarDialogue, which stores the
 * avatar, closes the dialog and sets the login mark.
 */
#include "menus/loginScript.h"

#include "core/keys.h"
#include "menus/user_Pref.h"
#include "platform/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"

namespace md {

void loginScript::Describe(ClassBuilder<loginScript>& c) {
  c.Field("loginDialogue", &loginScript::loginDialogue);
  c.Field("userName", &loginScript::userName);
  c.Field("inputField", &loginScript::inputField);
  c.Field("displayAvatar", &loginScript::displayAvatar);
  c.Field("displayField", &loginScript::displayField);
  c.Field("avatarAll", &loginScript::avatarAll);
  c.Field("avatarHovers", &loginScript::avatarHovers);
  c.Field("avatarCount", &loginScript::avatarCount);
  c.Field("okButton", &loginScript::okButton);
  c.Op("avatar1", &loginScript::avatar1);
  c.Op("storeName", &loginScript::storeName);
  c.Op("okAvatarDialogue", &loginScript::okAvatarDialogue);
}

void loginScript::OnCreate() {
  const int login = keys::kLogin.Get();
  if (loginDialogue) loginDialogue->SetActive(true);
  // Before the first confirmation the badge is left as it stands, since no profile has been stored
  // yet.
  if (login != 0) {
    user_Pref::ShowName(displayField, keys::kPlayerName.Get());
    user_Pref::ShowAvatar(displayAvatar, avatarAll, keys::kUserAvatar.Get());
  }
  Highlight(0);
}

std::string loginScript::EnteredName() const { return inputField ? inputField->text : std::string(); }

void loginScript::OnLateUpdate() {
  if (okButton) okButton->interactable = !EnteredName().empty();
}

// Switches every highlight off first, so at most one stays lit; an index outside the list leaves
// none.
void loginScript::Highlight(int index) {
  for (GameObject* hover : avatarHovers) {
    if (auto* image = hover ? hover->GetComponent<ui::Image>() : nullptr) image->SetEnabled(false);
  }
  if (index < 0 || index >= static_cast<int>(avatarHovers.size())) return;
  if (GameObject* hover = avatarHovers[static_cast<size_t>(index)]) {
    if (auto* image = hover->GetComponent<ui::Image>()) image->SetEnabled(true);
  }
}

void loginScript::avatar1(int temp) {
  // Refusing a bad number keeps the previous pick and its highlight, so avatarCount is not set to
  // an index without an avatar.
  if (temp < 0 || temp >= static_cast<int>(avatarAll.size())) {
    Log::Warn("profile: there is no avatar {} ({} avatars)", temp, avatarAll.size());
    return;
  }
  Highlight(temp);
  avatarCount = temp;
}

void loginScript::storeName() {
  // OK is switched off while the entry is empty; a press that slips through in the frame the
  // entry was emptied must not store an empty name either.
  const std::string name = EnteredName();
  if (name.empty()) {
    Log::Warn("profile: an empty name is not stored");
    return;
  }
  userName = name;
  user_Pref::ShowName(displayField, userName);
  // Stays open across the okAvatarDialogue call, whose own transaction nests inside it, so name,
  // avatar and login mark belong to one group.
  PrefTransaction profile;
  keys::kPlayerName.Set(userName);
  okAvatarDialogue();
}

void loginScript::okAvatarDialogue() {
  PrefTransaction profile;  // the avatar, with the name when storeName calls, and "login"
  keys::kUserAvatar.Set(avatarCount);
  if (loginDialogue) loginDialogue->SetActive(false);
  user_Pref::ShowAvatar(displayAvatar, avatarAll, keys::kUserAvatar.Get());
  keys::kLogin.Set(1);
}

MD_COMPONENT(loginScript);

}  // namespace md
