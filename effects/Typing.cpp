#include "effects/Typing.h"

#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/strings.h"

namespace md {

void Typing::Describe(ClassBuilder<Typing>& c) {
  c.Field("message", &Typing::message);
  c.Field("startdelay", &Typing::startdelay);
  c.Field("typingDelay", &Typing::typingDelay);
  c.Op("TypeMessage", &Typing::TypeMessage);
  c.Op("Typer", &Typing::Typer);
  c.Op("TypeOff", &Typing::TypeOff);
  c.Op("clearText", &Typing::clearText);
}

void Typing::OnCreate() { textComp = game_object().GetComponent<ui::Text>(); }

namespace {

// Where the character after byte `n` starts: a letter of UTF-8 ("ñ", "é") is never cut in two.
size_t NextChar(const std::string& s, size_t n) {
  if (n >= s.size()) return s.size() + 1;
  ++n;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

void Typing::Show(size_t n) {
  if (textComp) textComp->text = shown_.substr(0, n);
}

void Typing::Translate() {
  // Typed in the player's language: the table knows the whole message, not its beginnings.
  shown_ = Strings::Show(Runtime::Current(), message);
}

void Typing::Typer(std::string msg, float startTime) {
  message = std::move(msg);
  startdelay = startTime;
  StartRoutine(TypeIn());
}

Routine Typing::TypeIn() {
  co_await WaitSeconds{startdelay};
  Translate();
  for (size_t n = 0; n <= shown_.size(); n = NextChar(shown_, n)) {
    Show(n);
    co_await WaitSeconds{typingDelay};
  }
}

void Typing::TypeOff() { StartRoutine(TypeOffRoutine()); }

Routine Typing::TypeOffRoutine() {
  Translate();
  std::vector<size_t> starts;
  for (size_t n = 0; n <= shown_.size(); n = NextChar(shown_, n)) starts.push_back(n);
  for (size_t k = starts.size(); k-- > 0;) {
    Show(starts[k]);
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
