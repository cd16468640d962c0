#include "effects/Typing.h"

#include "platform/ui/graphic.h"

namespace md {

void Typing::Describe(ClassBuilder<Typing>& c) {
  c.Field("message", &Typing::message);
  c.Field("startdelay", &Typing::startdelay);
  c.Field("typingDelay", &Typing::typingDelay);
  c.Op("Typer", &Typing::Typer);
  c.Op("TypeOff", &Typing::TypeOff);
  c.Op("clearText", &Typing::clearText);
}

void Typing::OnCreate() { textComp = gameObject().GetComponent<ui::Text>(); }

void Typing::Show(size_t n) {
  if (textComp) textComp->text = message.substr(0, n);
}

void Typing::Typer(std::string msg, float startTime) {
  message = std::move(msg);
  startdelay = startTime;
  StartRoutine(TypeIn());
}

Routine Typing::TypeIn() {
  co_await WaitSeconds{startdelay};
  for (size_t n = 0; n <= message.size(); ++n) {
    Show(n);
    co_await WaitSeconds{typingDelay};
  }
}

void Typing::TypeOff() { StartRoutine(TypeOffRoutine()); }

Routine Typing::TypeOffRoutine() {
  for (size_t n = message.size() + 1; n-- > 0;) {
    Show(n);
    co_await WaitSeconds{typingDelay};
  }
}

void Typing::clearText() { clear_routines_.push_back(StartRoutine(ClearTextRoutine())); }

Routine Typing::ClearTextRoutine() {
  co_await WaitSeconds{7.0};
  if (textComp) textComp->text.clear();
  // The first clear to finish ends the others, so the text is cleared once.
  std::vector<uint64_t> others;
  others.swap(clear_routines_);
  for (uint64_t id : others) StopRoutine(id);
}

MD_COMPONENT(Typing);

}  // namespace md
