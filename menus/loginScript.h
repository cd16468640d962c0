#pragma once
// The player-profile dialog: the player types a name and picks an avatar; OK stores both and
// shows them on the profile badge. The dialog is shown every time the component is created, so
// it sits on an object that is first shown when the player asks for the dialog. OK can only be
// pressed while a name is entered; the name is stored as typed.

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

namespace ui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace ui

class loginScript : public Component {
 public:
  static void Describe(ClassBuilder<loginScript>& c);

  // --- layout fields, in the game's declaration order ----------------------------------------
  GameObject* loginDialogue = nullptr;
  std::string userName;  // the last confirmed name
  ui::InputField* inputField = nullptr;
  ui::Image* displayAvatar = nullptr;  // the profile badge's picture
  ui::Text* displayField = nullptr;    // ... and name
  std::vector<GameObject*> avatarAll;     // avatars with images; the index is the avatar number
  std::vector<GameObject*> avatarHovers;  // one highlight (with an image) per avatar
  int avatarCount = 0;                    // the avatar picked in the dialog
  ui::Button* okButton = nullptr;

  void OnCreate() override;
  void OnLateUpdate() override;  // after the name entry took this frame's typing

  void avatar1(int temp);
  void storeName();
  void okAvatarDialogue();

 private:
  void Highlight(int index);
  std::string EnteredName() const;
};

}  // namespace md
