#include "menus/user_Pref.h"

#include "core/keys.h"
#include "platform/log.h"
#include "platform/ui/graphic.h"

namespace md {

void user_Pref::Describe(ClassBuilder<user_Pref>& c) {
  c.Field("avatarAll", &user_Pref::avatarAll);
  c.Field("displayAvatar", &user_Pref::displayAvatar);
  c.Field("displayField", &user_Pref::displayField);
}

void user_Pref::ShowAvatar(ui::Image* display, const std::vector<GameObject*>& avatars, int index) {
  if (!display) return;
  const ui::Image* picture = nullptr;
  if (index >= 0 && index < static_cast<int>(avatars.size()) && avatars[static_cast<size_t>(index)]) {
    picture = avatars[static_cast<size_t>(index)]->GetComponent<ui::Image>();
  }
  if (!picture) {
    Log::Warn("profile: avatar {} is not among the {} avatars; the picture stays", index, avatars.size());
    return;
  }
  display->sprite = picture->sprite;
  display->color = picture->color;
}

void user_Pref::OnStart() {
  if (displayField) displayField->text = keys::kPlayerNameOnBadge.Get();
  ShowAvatar(displayAvatar, avatarAll, keys::kUserAvatarOnBadge.Get());
}

MD_COMPONENT(user_Pref);

}  // namespace md
