#pragma once
// The keys and gamepad controls the player drives with, chosen in the settings and kept in the
// preference store. Keys are physical positions, named as a US keyboard prints them ("W",
// "Space", "Left Shift"), so a binding means the same key whatever layout the desktop types with.
// The arrows always drive as well; a rebound action's default key no longer does it. Gamepad
// controls go by position too, never by a gamepad family's labels (see PadBindings).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace md {

enum class DriveAction { kAccelerate, kBrake, kSteerLeft, kSteerRight, kHandbrake, kCount };
inline constexpr int kDriveActionCount = static_cast<int>(DriveAction::kCount);

// "accelerate", "brake", "steer_left", "steer_right", "handbrake".
std::string_view DriveActionName(DriveAction action);
std::optional<DriveAction> ParseDriveAction(std::string_view name);

struct KeyBindings {
  std::array<std::string, kDriveActionCount> keys{"W", "S", "A", "D", "Space"};

  const std::string& Key(DriveAction a) const { return keys[static_cast<size_t>(a)]; }
  void Set(DriveAction a, std::string key) { keys[static_cast<size_t>(a)] = std::move(key); }
  // Pairs of actions on one key (the settings show them; the first of a pair wins the key).
  std::vector<std::pair<DriveAction, DriveAction>> Conflicts() const;

  // From the store's "Key" + action keys ("KeyAccelerate", ...); absent or empty: the default.
  static KeyBindings Load();
  void Save() const;
  // Forgets the stored choices: the defaults again.
  static void ResetStored();
};

// The gamepad controls a driving action may take: the face buttons by position, the other
// buttons ("Left stick" and "Right stick" are the sticks pressed in), then the two triggers.
inline constexpr std::array<std::string_view, 23> kPadControlNames{
    "South",       "East",        "West",          "North",          "Back",      "Guide",      "Start",
    "Left stick",  "Right stick", "Left shoulder", "Right shoulder", "D-pad up",  "D-pad down", "D-pad left",
    "D-pad right", "Misc",        "Paddle 1",      "Paddle 2",       "Paddle 3",  "Paddle 4",   "Touchpad",
    "Left trigger", "Right trigger"};

// The gamepad controls of the five driving actions, by the names above. The left stick always
// steers as well. A trigger on a button-like action counts as pressed past
// half way; a button on a pedal is the pedal fully down.
struct PadBindings {
  std::array<std::string, kDriveActionCount> buttons{"Right trigger", "Left trigger", "D-pad left", "D-pad right",
                                                     "West"};

  const std::string& Button(DriveAction a) const { return buttons[static_cast<size_t>(a)]; }
  void Set(DriveAction a, std::string button) { buttons[static_cast<size_t>(a)] = std::move(button); }
  std::vector<std::pair<DriveAction, DriveAction>> Conflicts() const;

  // From the store's "Pad" + action keys ("PadAccelerate", ...); absent or empty: the default.
  static PadBindings Load();
  void Save() const;
  static void ResetStored();
};

}  // namespace md
