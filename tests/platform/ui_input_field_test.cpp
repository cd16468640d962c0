// The one-line text entry: what typing does to the text, and who has the keyboard when.

#include "platform/ui/input_field.h"

#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <ostream>

namespace md::ui {
namespace {

// One call of InputField::Apply: `typed` is applied to `before`, and `after` is the whole
// resulting text. A limit of 0 means no limit.
struct TypingCase {
  const char* before;
  const char* typed;
  int limit;
  const char* after;
  // Lets gtest print the typed text when a case fails, instead of the bytes of the struct.
  friend std::ostream& operator<<(std::ostream& os, const TypingCase& c) { return os << '"' << c.typed << '"'; }
};

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, AppendsErasesAndLimitsByCharacter) {
  const TypingCase& c = GetParam();
  EXPECT_EQ(InputField::Apply(c.before, c.typed, c.limit), c.after);
}

// Input is worked through in order: "\b\bBo" on "Al" erases both letters, then appends "Bo". Two
// two-byte letters count as 2, so a limit of 3 leaves room for "x" alone. The broken-sequence
// literal is split into pieces because a hex escape would otherwise swallow the letter after it.
INSTANTIATE_TEST_SUITE_P(
    InputField, Typing,
    ::testing::Values(TypingCase{"", "Alex", 0, "Alex"}, TypingCase{"Al", "\b\bBo", 0, "Bo"},
                      TypingCase{"", "\b\b", 0, ""},                        // nothing to erase
                      TypingCase{"Zo\xC3\xAB", "\b", 0, "Zo"},              // a two-byte letter goes whole
                      TypingCase{"", "\xF0\x9F\x9A\x92!", 0, "\xF0\x9F\x9A\x92!"},
                      TypingCase{"abc", "defg", 5, "abcde"},                // the limit counts characters
                      TypingCase{"\xC3\xA9\xC3\xA9", "xyz", 3, "\xC3\xA9\xC3\xA9x"},
                      TypingCase{"", "a\tb\nc\x7F", 0, "abc"},              // control characters dropped
                      TypingCase{"", "a\xC3" "b\x80" "c", 0, "abc"}));      // broken sequences dropped

class InputFieldFocus : public ::testing::Test {
 protected:
  // Input is static state shared by all tests, so it is reset before and after each one. The
  // fields are 96 high and centred 200 apart, so they never overlap.
  void SetUp() override {
    Input::Reset();
    GameObject* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    a = MakeField(*canvas, "A", {0, 100});
    b = MakeField(*canvas, "B", {0, -100});
  }
  void TearDown() override { Input::Reset(); }

  // Builds a complete field under the canvas: an Image, a child Text that shows the entry and a
  // hint child as placeholder. The object tree owns everything; the returned pointer is only
  // borrowed.
  InputField* MakeField(GameObject& canvas, const char* name, Vec2 pos) {
    auto owned = std::make_unique<GameObject>(name);
    GameObject* o = canvas.AddChild(std::move(owned));
    o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {400, 96}, pos);
    o->AddComponent<Image>();
    auto* field = o->AddComponent<InputField>();
    auto* shown = o->AddChild(std::make_unique<GameObject>("Text"));
    field->textComponent = shown->AddComponent<Text>();
    field->characterLimit = 8;
    auto* hint = o->AddChild(std::make_unique<GameObject>("Hint"));
    hint->AddComponent<Text>()->text = "TYPE HERE";
    field->placeholder = hint;
    return field;
  }
  // Runs one frame with optional typing. The text is queued before rt.Frame so that this frame can
  // read it, and Input::EndFrame comes last, once the fields have had their turn.
  void Frame(std::string_view typed = {}) {
    if (!typed.empty()) Input::TypeText(typed);
    rt.Frame(1.0 / 60.0);
    Input::EndFrame();
  }

  Runtime rt;
  InputField* a = nullptr;
  InputField* b = nullptr;
};

TEST_F(InputFieldFocus, OnlyTheActiveFieldTakesTypingUntilEnterATapElsewhereOrHiding) {
  // Typing with no active field is dropped, not kept for later: after activation "Ann" gives
  // "Ann", not "lostAnn".
  Frame("lost");
  EXPECT_EQ(a->text, "");
  EXPECT_TRUE(a->placeholder->active_self());

  a->ActivateInputField();
  Frame("Ann");
  EXPECT_EQ(a->text, "Ann");
  EXPECT_FALSE(a->placeholder->active_self());
  EXPECT_EQ(b->text, "");

  b->ActivateInputField();  // one field has the keyboard at a time
  Frame("Bo");
  EXPECT_EQ(a->text, "Ann");
  EXPECT_EQ(b->text, "Bo");
  EXPECT_FALSE(a->IsFocused());

  Input::SetKey(Key::kEnter, true);
  Frame();
  // Released again so that the next activations do not begin with Enter held down.
  Input::SetKey(Key::kEnter, false);
  EXPECT_FALSE(b->IsFocused());
  EXPECT_EQ(b->textComponent->text, "Bo") << "no caret once the entry ended";

  b->ActivateInputField();
  const Vec2 outside(50.0f, 50.0f);  // y up: bottom left, away from both fields
  Input::SetMousePosition(outside);
  Input::SetMouseButton(MouseButton::kLeft, true);
  Frame();
  Input::SetMouseButton(MouseButton::kLeft, false);
  EXPECT_FALSE(b->IsFocused());

  b->ActivateInputField();
  // Hiding the field takes the keyboard away at once, without a frame in between, so the "x" typed
  // next reaches nobody.
  b->game_object().SetActive(false);
  EXPECT_FALSE(b->IsFocused());
  Frame("x");
  EXPECT_EQ(b->text, "Bo");
}

}  // namespace
}  // namespace md::ui
