#pragma once
// The keys the player drives with, chosen in the settings and kept in the preference store.
// Keys are physical positions, named as a US keyboard prints them ("W", "Space", "Left Shift"),
// so a binding means the same key whatever layout the desktop types with. The arrows always
// drive as well; a rebound action's default key no longer does it.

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

}  // namespace md
