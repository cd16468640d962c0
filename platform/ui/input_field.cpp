/*
 * Edits a line of text from typed input and mirrors it into the text and placeholder objects. A
 * single owner slot per runtime says which field has the keyboard, so taking it also takes it from
 * the previous field. Each update applies the typed text first, then checks for the end of the
 * entry, then refreshes what is shown.
 */
#include "platform/ui/input_field.h"

#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree.h"

#include <cmath>

namespace md::ui {
namespace {

constexpr double kCaretPeriod = 1.06;  // seconds per blink, on and off

// The field with the keyboard, per runtime.
struct KeyboardOwner {
  InputField* field = nullptr;
};
KeyboardOwner& Owner() { return Runtime::Current().ModuleState<KeyboardOwner>(); }

// Length of the UTF-8 sequence that starts with `lead`, 0 for a byte that cannot start one.
size_t SequenceLength(unsigned char lead) {
  // Leads 0xC0 and 0xC1 could only encode plain ASCII in two bytes, and leads above 0xF4 lie
  // beyond the last Unicode code point, so both give 0, as does a continuation byte.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return lead >= 0xC2 ? 2 : 0;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return lead <= 0xF4 ? 4 : 0;
  return 0;
}

size_t CountCharacters(const std::string& s) {
  size_t n = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx), so "é", stored as C3 A9, counts
  // once.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void EraseLast(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) return;  // the lead byte (or a plain character) is gone
  }
}

bool Under(const GameObject* hit, const GameObject* root) {
  for (const GameObject* o = hit; o; o = o->parent()) {
    if (o == root) return true;
  }
  return false;
}

}  // namespace

void InputField::Describe(ClassBuilder<InputField>& c) {
  c.Field("text", &InputField::text);
  c.Field("textComponent", &InputField::textComponent);
  c.Field("placeholder", &InputField::placeholder);
  c.Field("characterLimit", &InputField::characterLimit);
  c.Op("ActivateInputField", &InputField::ActivateInputField);
  c.Op("DeactivateInputField", &InputField::DeactivateInputField);
  c.Op("SetText", &InputField::SetText);
}

// Example: "ab" with typed "c\bd" and limit 3 becomes "abc", then "ab", then "abd". A text already
// over the limit is not cut; it just takes no more characters.
std::string InputField::Apply(std::string text, std::string_view typed, int limit) {
  size_t count = CountCharacters(text);
  for (size_t i = 0; i < typed.size();) {
    const auto lead = static_cast<unsigned char>(typed[i]);
    if (lead == '\b') {
      if (count > 0) {
        EraseLast(text);
        --count;
      }
      ++i;
      continue;
    }
    size_t n = SequenceLength(lead);
    // The length check comes first so that the loop below cannot read past the end of `typed`.
    bool whole = n > 0 && i + n <= typed.size();
    for (size_t k = 1; whole && k < n; ++k) {
      whole = (static_cast<unsigned char>(typed[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) {  // a broken sequence: skip its first byte and look again
      ++i;
      continue;
    }
    const bool control = n == 1 && (lead < 0x20 || lead == 0x7F);
    // At the limit the character is skipped but the loop goes on, because a later '\b' may make
    // room again.
    if (!control && (limit <= 0 || count < static_cast<size_t>(limit))) {
      text.append(typed.substr(i, n));
      ++count;
    }
    i += n;
  }
  return text;
}

void InputField::SetText(std::string value) {
  text = Apply({}, value, characterLimit);
  Refresh();
}

bool InputField::IsFocused() const {
  const Runtime* rt = Runtime::CurrentOrNull();
  return rt && Owner().field == this;
}

void InputField::ActivateInputField() {
  if (!IsActiveAndEnabled()) return;
  Owner().field = this;
  Refresh();
}

void InputField::ReleaseKeyboard() {
  // Only the owner may empty the slot; otherwise hiding an idle field would take the keyboard from
  // the active one.
  if (Runtime::CurrentOrNull() && Owner().field == this) Owner().field = nullptr;
}

void InputField::DeactivateInputField() {
  ReleaseKeyboard();
  Refresh();
}

void InputField::OnEnable() { Refresh(); }
// Only the keyboard goes: while hidden or torn down the texts are left alone (showing refreshes).
void InputField::OnDisable() { ReleaseKeyboard(); }
void InputField::OnDestroy() { ReleaseKeyboard(); }

// The left button is asked first, then the first touch that began this frame. A point that hits
// nothing counts as outside.
bool InputField::PointerWentDownOutside() const {
  std::optional<Vec2> down;
  if (Input::GetMouseButtonDown(MouseButton::kLeft)) down = Input::MousePosition();
  for (int i = 0; !down && i < Input::TouchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    if (t.phase == TouchPhase::kBegan) down = t.position;
  }
  if (!down) return false;
  // Input positions are y up, the UI's are y down.
  const Vec2 ui_point(down->x, static_cast<float>(Screen::Height()) - down->y);
  return !Under(HitTest(Runtime::Current(), ui_point), &game_object());
}

void InputField::OnUpdate() {
  if (IsFocused()) {
    const std::string_view typed = Input::TypedText();
    if (!typed.empty()) text = Apply(std::move(text), typed, characterLimit);
    // Checked after the typed text is applied, so characters that arrive in the same frame as
    // Enter are kept.
    if (Input::GetKeyDown(Key::kEnter) || PointerWentDownOutside()) DeactivateInputField();
  }
  Refresh();
}

void InputField::Refresh() {
  const bool focused = IsFocused();
  if (textComponent) {
    // The caret shows for the first 0.53 s of each 1.06 s period. It goes only into the shown
    // text, never into `text`.
    const bool caret_on = focused && std::fmod(Time::UnscaledNow(), kCaretPeriod) < kCaretPeriod / 2;
    textComponent->text = caret_on ? text + "|" : text;
  }
  if (placeholder) {
    const bool shown = text.empty() && !focused;
    if (placeholder->active_self() != shown) placeholder->SetActive(shown);
  }
}

MD_COMPONENT(InputField);

}  // namespace md::ui
