#pragma once
// A one-line text entry. Activating it (a Button on the same object binds
// InputField.ActivateInputField, so a tap does it) gives it the keyboard: from the next frame on
// it takes the text typed (Input::TypedText), printable characters only, '\b' erasing the last
// character, up to `characterLimit` characters (0: no limit). Enter, a tap anywhere outside it,
// hiding it or activating another field ends the entry. One field has the keyboard at a time.
//
// `textComponent` shows the text, with a caret while the field has the keyboard; `placeholder`
// (a hint such as "ENTER YOUR NAME") is shown while the text is empty and the field is idle.

#include "platform/object.h"
#include "platform/registry.h"

#include <string>

namespace md::ui {

class Text;

class InputField : public Component {
 public:
  static void Describe(ClassBuilder<InputField>& c);

  std::string text;
  Text* textComponent = nullptr;
  GameObject* placeholder = nullptr;
  int characterLimit = 0;

  void ActivateInputField();
  void DeactivateInputField();
  void SetText(std::string value);  // limited like typing, control characters dropped
  bool IsFocused() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnUpdate() override;

  // `typed` applied to `text`: characters appended up to `limit` (0: none), '\b' erasing one
  // character (a whole UTF-8 sequence), other control characters and broken sequences dropped.
  static std::string Apply(std::string text, std::string_view typed, int limit);

 private:
  void Refresh();
  void ReleaseKeyboard();
  bool PointerWentDownOutside() const;
};

}  // namespace md::ui
