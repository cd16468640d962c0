/*
 * Keeps a copy of the label's text at creation, then on each enable empties the label and types
 * that copy back in.
 */
#include "effects/UiTextAnimatorScript.h"

#include "platform/ui/graphic.h"

namespace md {

void UiTextAnimatorScript::Describe(ClassBuilder<UiTextAnimatorScript>& c) {
  c.Op("TextOff", &UiTextAnimatorScript::TextOff);
}

void UiTextAnimatorScript::OnCreate() {
  txt = game_object().GetComponent<ui::Text>();
  // Copied before OnEnable clears the label, which from then on no longer holds the full text.
  if (txt) story = txt->text;
}

void UiTextAnimatorScript::OnEnable() {
  if (!txt) return;
  txt->text.clear();
  StartRoutine(PlayText());
}

Routine UiTextAnimatorScript::PlayText() {
  for (char ch : story) {
    txt->text += ch;
    co_await WaitSeconds{0.03};
  }
}

void UiTextAnimatorScript::TextOff() { game_object().SetActive(false); }

MD_COMPONENT(UiTextAnimatorScript);

}  // namespace md
