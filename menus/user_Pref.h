#pragma once
// The player's profile badge, which any screen can carry: the stored name ("You" before the
// profile dialog was ever confirmed) and the picture of the stored avatar (avatar 1 before then).

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

namespace ui {
class Image;
class Text;
}  // namespace ui

class user_Pref : public Component {
 public:
  static void Describe(ClassBuilder<user_Pref>& c);

  std::vector<GameObject*> avatarAll;  // avatar objects with images, in avatar-number order
  ui::Image* displayAvatar = nullptr;
  ui::Text* displayField = nullptr;

  void OnStart() override;

  // Shows in `display` the picture of avatar `index` of `avatars` (its image's sprite and
  // colour). An index outside the list is logged and leaves the display as it is.
  static void ShowAvatar(ui::Image* display, const std::vector<GameObject*>& avatars, int index);
  // Shows `name` in `display`, cut short with "…" where it would run past the text's box (the
  // badge's name box ends before the welcome card beside it), so the end of a long name is
  // never hidden under what lies next to the badge. The name is stored whole elsewhere.
  static void ShowName(ui::Text* display, const std::string& name);
};

}  // namespace md
