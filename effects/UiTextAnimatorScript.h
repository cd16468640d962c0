#pragma once
// Typewriter of the authored text: each time the object is shown, its text is typed in again
// from empty, one character every 0.03 s of game time.

#include "platform/registry.h"
#include "platform/routine.h"

#include <string>

namespace md {
namespace ui { class Text; }

class UiTextAnimatorScript : public Component {
 public:
  static void Describe(ClassBuilder<UiTextAnimatorScript>& c);

  ui::Text* txt = nullptr;
  std::string story;

  void OnCreate() override;
  void OnEnable() override;
  void TextOff();

 private:
  Routine PlayText();
};

}  // namespace md
