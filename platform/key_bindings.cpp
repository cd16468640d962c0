/*
 * Moves the driving bindings between memory and the preference store and finds actions that share
 * a control. Keys and pad controls go through the same helpers and differ just in the table of
 * store keys handed in. An action's enum value is the index into each table and binding array,
 * which ties them together.
 */
#include "platform/key_bindings.h"

#include "platform/prefs.h"

namespace md {
namespace {

// The order must follow DriveAction, as the enum value picks the entry. An entry left out would
// still compile and be an empty string.
constexpr std::array<std::string_view, kDriveActionCount> kNames{"accelerate", "brake", "steer_left", "steer_right",
                                                                 "handbrake"};
constexpr std::array<std::string_view, kDriveActionCount> kPrefKeys{"KeyAccelerate", "KeyBrake", "KeySteerLeft",
                                                                    "KeySteerRight", "KeyHandbrake"};
constexpr std::array<std::string_view, kDriveActionCount> kPadPrefKeys{"PadAccelerate", "PadBrake", "PadSteerLeft",
                                                                       "PadSteerRight", "PadHandbrake"};
using Names = std::array<std::string, kDriveActionCount>;

// Each pair is compared once with the lower action first. Three actions on one key, say 0, 1 and
// 4, give (0,1), (0,4) and (1,4).
std::vector<std::pair<DriveAction, DriveAction>> Clashes(const Names& names) {
  std::vector<std::pair<DriveAction, DriveAction>> out;
  for (int i = 0; i < kDriveActionCount; ++i)
    for (int j = i + 1; j < kDriveActionCount; ++j)
      if (names[static_cast<size_t>(i)] == names[static_cast<size_t>(j)])
        out.emplace_back(static_cast<DriveAction>(i), static_cast<DriveAction>(j));
  return out;
}

// Only overwrites where something is stored, so `names` must come in holding the defaults, as a
// freshly made bindings object does.
void LoadInto(Names& names, const std::array<std::string_view, kDriveActionCount>& pref_keys) {
  for (size_t i = 0; i < pref_keys.size(); ++i) {
    std::string stored = Prefs::GetString(pref_keys[i]);
    if (!stored.empty()) names[i] = std::move(stored);
  }
}

// Writes the defaults too, so after a save they count as stored choices.
void SaveFrom(const Names& names, const std::array<std::string_view, kDriveActionCount>& pref_keys) {
  for (size_t i = 0; i < pref_keys.size(); ++i) Prefs::SetString(pref_keys[i], names[i]);
}

}  // namespace

std::string_view DriveActionName(DriveAction action) { return kNames[static_cast<size_t>(action)]; }

std::optional<DriveAction> ParseDriveAction(std::string_view name) {
  for (int i = 0; i < kDriveActionCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return static_cast<DriveAction>(i);
  return std::nullopt;
}

std::vector<std::pair<DriveAction, DriveAction>> KeyBindings::Conflicts() const { return Clashes(keys); }

KeyBindings KeyBindings::Load() {
  KeyBindings b;
  LoadInto(b.keys, kPrefKeys);
  return b;
}

void KeyBindings::Save() const { SaveFrom(keys, kPrefKeys); }

// Touches the store alone; an object already loaded keeps its choices until Load is called again.
void KeyBindings::ResetStored() {
  for (const auto key : kPrefKeys) Prefs::DeleteKey(key);
}

std::vector<std::pair<DriveAction, DriveAction>> PadBindings::Conflicts() const { return Clashes(buttons); }

PadBindings PadBindings::Load() {
  PadBindings b;
  LoadInto(b.buttons, kPadPrefKeys);
  return b;
}

void PadBindings::Save() const { SaveFrom(buttons, kPadPrefKeys); }

void PadBindings::ResetStored() {
  for (const auto key : kPadPrefKeys) Prefs::DeleteKey(key);
}

}  // namespace md
