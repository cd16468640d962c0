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
  c.Field("statusText", &KeyBindingSettings::statusText);
  c.Field("listening", &KeyBindingSettings::listening);
  c.Op("Listen", &KeyBindingSettings::Listen);
  c.Op("ResetKeys", &KeyBindingSettings::ResetKeys);
}

bool KeyBindingSettings::Reserved(std::string_view key) {
  static constexpr std::array<std::string_view, 7> kMenuKeys{"Escape", "Return", "Keypad Enter", "Tab",
                                                             "F11",    "F12",    "Backspace"};
  return std::find(kMenuKeys.begin(), kMenuKeys.end(), key) != kMenuKeys.end();
}

void KeyBindingSettings::OnEnable() {
  bindings_ = KeyBindings::Load();
  listening.clear();
  Show();
}

void KeyBindingSettings::OnDisable() { StopListening(); }

void KeyBindingSettings::Listen(std::string action) {
  if (!ParseDriveAction(action)) {
    Log::Warn("KeyBindingSettings: no driving action is called \"{}\"", action);
    return;
  }
  listening = std::move(action);
  Input::SetKeyCapture(true);
  Show(kWaitHint);
}

void KeyBindingSettings::OnUpdate() {
  if (listening.empty()) return;
  const std::string key(Input::CapturedKey());
  if (key.empty()) return;
  if (key == "Escape") {
    StopListening();
    Show();
    return;
  }
  if (Reserved(key)) {
    Show(kRefusedHint);
    return;
  }
  KeyBindings next = bindings_;
  next.Set(*ParseDriveAction(listening), key);
  StopListening();
  next.Save();
  Use(next);
}

void KeyBindingSettings::ResetKeys() {
  StopListening();
  KeyBindings::ResetStored();  // no stored choice: a later change of the defaults reaches this player
  Use(KeyBindings{});
}

void KeyBindingSettings::StopListening() {
  if (!listening.empty()) Input::SetKeyCapture(false);
  listening.clear();
}

void KeyBindingSettings::Use(const KeyBindings& bindings) {
  bindings_ = bindings;
  DisplayControl::Of(Runtime::Current()).Rebind(bindings_);
  Show();
}

void KeyBindingSettings::Show(const char* hint) {
  const auto clashes = bindings_.Conflicts();
  const auto waiting = ParseDriveAction(listening);
  for (int i = 0; i < kDriveActionCount && i < static_cast<int>(keyTexts.size()); ++i) {
    ui::Text* text = keyTexts[static_cast<size_t>(i)];
    if (!text) continue;
    const auto action = static_cast<DriveAction>(i);
    const bool clash = std::any_of(clashes.begin(), clashes.end(),
                                   [action](const auto& pair) { return pair.first == action || pair.second == action; });
    text->text = waiting == action ? kWaitLabel : bindings_.Key(action);
    text->color = waiting == action ? kWaiting : clash ? kClash : kPlain;
  }
  if (statusText) statusText->text = hint ? hint : clashes.empty() ? kChooseHint : kClashHint;
}

MD_COMPONENT(KeyBindingSettings);

}  // namespace md
