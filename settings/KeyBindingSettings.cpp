/*
 * Lets the player rebind driving actions by capturing the next key or gamepad press. Listen or
 * ListenPad records the waiting action and turns input capture on; OnUpdate then passes what was
 * captured to TakeKey or TakePadButton, which cancel, refuse or accept it. An accepted press is
 * saved, handed to the display control and shown through Use or UsePad. The two listening strings
 * are the wait state, with at most one set by these methods, and StopListening clears them and
 * releases the capture.
 */
#include "settings/KeyBindingSettings.h"

#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <array>

namespace md {
namespace {

constexpr Color kPlain{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kClash{1.0f, 0.42f, 0.36f, 1.0f};
constexpr Color kWaiting{1.0f, 0.78f, 0.20f, 1.0f};

}  // namespace

void KeyBindingSettings::Describe(ClassBuilder<KeyBindingSettings>& c) {
  c.Field("keyTexts", &KeyBindingSettings::keyTexts);
  c.Field("padTexts", &KeyBindingSettings::padTexts);
  c.Field("statusText", &KeyBindingSettings::statusText);
  c.Field("listening", &KeyBindingSettings::listening);
  c.Field("listeningPad", &KeyBindingSettings::listeningPad);
  c.Op("Listen", &KeyBindingSettings::Listen);
  c.Op("ListenPad", &KeyBindingSettings::ListenPad);
  c.Op("ResetKeys", &KeyBindingSettings::ResetKeys);
}

bool KeyBindingSettings::Reserved(std::string_view key) {
  static constexpr std::array<std::string_view, 7> kMenuKeys{"Escape", "Return", "Keypad Enter", "Tab",
                                                             "F11",    "F12",    "Backspace"};
  return std::find(kMenuKeys.begin(), kMenuKeys.end(), key) != kMenuKeys.end();
}

bool KeyBindingSettings::ReservedPad(std::string_view button) {
  static constexpr std::array<std::string_view, 4> kMenuButtons{"South", "East", "Back", "Guide"};
  return std::find(kMenuButtons.begin(), kMenuButtons.end(), button) != kMenuButtons.end();
}

void KeyBindingSettings::OnEnable() {
  bindings_ = KeyBindings::Load();
  pad_ = PadBindings::Load();
  listening.clear();
  listeningPad.clear();
  Show();
}

// Hiding the page in the middle of a wait must release the capture, since OnUpdate is not there to
// end it.
void KeyBindingSettings::OnDisable() { StopListening(); }

void KeyBindingSettings::Listen(std::string action) {
  if (!ParseDriveAction(action)) {
    Log::Warn("KeyBindingSettings: no driving action is called \"{}\"", action);
    return;
  }
  // Drops a pending gamepad wait, so the newest request is the only one. An unknown action name
  // has already returned above and leaves an earlier wait untouched.
  listeningPad.clear();
  listening = std::move(action);
  Input::SetKeyCapture(true);
  Show(kWaitHint);
}

void KeyBindingSettings::ListenPad(std::string action) {
  if (!ParseDriveAction(action)) {
    Log::Warn("KeyBindingSettings: no driving action is called \"{}\"", action);
    return;
  }
  listening.clear();
  listeningPad = std::move(action);
  Input::SetKeyCapture(true);
  Show(kPadWaitHint);
}

void KeyBindingSettings::OnUpdate() {
  if (listening.empty() && listeningPad.empty()) return;
  // A key and a gamepad press in one frame: the key counts (Escape gives up either wait).
  if (const std::string_view key = Input::CapturedKey(); !key.empty())
    TakeKey(key);
  else if (const std::string_view button = Input::CapturedPadButton(); !button.empty())
    TakePadButton(button);
}

void KeyBindingSettings::TakeKey(std::string_view key) {
  // Tested ahead of Reserved, which also lists Escape: the other way round it would be refused
  // instead of cancelling.
  if (key == "Escape") {
    StopListening();
    Show();
    return;
  }
  if (!listeningPad.empty()) {
    Show(kPadWaitHint);  // a key is no gamepad button: still waiting
    return;
  }
  if (Reserved(key)) {
    // The wait and the capture stay on, so the player can press another key at once.
    Show(kRefusedHint);
    return;
  }
  KeyBindings next = bindings_;
  // Has to come before StopListening, which empties the action name read here. The dereference
  // relies on Listen having accepted only names that parse.
  next.Set(*ParseDriveAction(listening), std::string(key));
  StopListening();
  next.Save();
  Use(next);
}

void KeyBindingSettings::TakePadButton(std::string_view button) {
  // Also listed in ReservedPad, so this test must come first for the button to cancel.
  if (button == "East") {  // the gamepad's back button gives up either wait, as Escape does
    StopListening();
    Show();
    return;
  }
  if (listeningPad.empty()) {
    Show(kWaitHint);  // a gamepad button is no key: still waiting
    return;
  }
  if (ReservedPad(button)) {
    Show(kPadRefusedHint);
    return;
  }
  PadBindings next = pad_;
  next.Set(*ParseDriveAction(listeningPad), std::string(button));
  StopListening();
  next.Save();
  UsePad(next);
}

void KeyBindingSettings::ResetKeys() {
  StopListening();
  // No stored choice: a later change of the defaults reaches this player.
  KeyBindings::ResetStored();
  PadBindings::ResetStored();
  // Assigned directly because Use below redraws both columns; going through UsePad would first
  // redraw them with the old keys.
  pad_ = PadBindings{};
  DisplayControl::Of(Runtime::Current()).RebindPad(pad_);
  Use(KeyBindings{});
}

void KeyBindingSettings::StopListening() {
  // The test must precede the clears, as the strings are what tells whether a wait had turned the
  // capture on.
  if (!listening.empty() || !listeningPad.empty()) Input::SetKeyCapture(false);
  listening.clear();
  listeningPad.clear();
}

void KeyBindingSettings::Use(const KeyBindings& bindings) {
  bindings_ = bindings;
  DisplayControl::Of(Runtime::Current()).Rebind(bindings_);
  Show();
}

void KeyBindingSettings::UsePad(const PadBindings& bindings) {
  pad_ = bindings;
  DisplayControl::Of(Runtime::Current()).RebindPad(pad_);
  Show();
}

namespace {

// Shared by the key and gamepad columns, whose name lists may differ in type. Rows follow the
// action order, and null labels are skipped without shifting the others.
template <typename Names>
void ShowColumn(const std::vector<ui::Text*>& texts, const Names& names,
                const std::vector<std::pair<DriveAction, DriveAction>>& clashes, std::optional<DriveAction> waiting) {
  for (int i = 0; i < kDriveActionCount && i < static_cast<int>(texts.size()); ++i) {
    ui::Text* text = texts[static_cast<size_t>(i)];
    if (!text) continue;
    const auto action = static_cast<DriveAction>(i);
    const bool clash = std::any_of(clashes.begin(), clashes.end(),
                                   [action](const auto& pair) { return pair.first == action || pair.second == action; });
    // An empty optional equals no action, so without a wait each row shows its name. A waiting row
    // shows the wait label and colour even if its current binding clashes.
    text->text = waiting == action ? KeyBindingSettings::kWaitLabel : names[static_cast<size_t>(i)];
    text->color = waiting == action ? kWaiting : clash ? kClash : kPlain;
  }
}

}  // namespace

// One line has to serve several messages, so the most urgent wins: a passed hint, then a key
// clash, then a gamepad clash, then the general prompt. Clashes are still coloured in the rows
// while a hint hides their message.
void KeyBindingSettings::Show(const char* hint) {
  const auto clashes = bindings_.Conflicts();
  const auto pad_clashes = pad_.Conflicts();
  ShowColumn(keyTexts, bindings_.keys, clashes, ParseDriveAction(listening));
  ShowColumn(padTexts, pad_.buttons, pad_clashes, ParseDriveAction(listeningPad));
  if (!statusText) return;
  statusText->text = hint                   ? hint
                     : !clashes.empty()     ? kClashHint
                     : !pad_clashes.empty() ? kPadClashHint
                                            : kChooseHint;
}

MD_COMPONENT(KeyBindingSettings);

}  // namespace md
