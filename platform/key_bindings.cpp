#include "platform/key_bindings.h"

#include "platform/prefs.h"

namespace md {
namespace {

constexpr std::array<std::string_view, kDriveActionCount> kNames{"accelerate", "brake", "steer_left", "steer_right",
                                                                 "handbrake"};
constexpr std::array<std::string_view, kDriveActionCount> kPrefKeys{"KeyAccelerate", "KeyBrake", "KeySteerLeft",
                                                                    "KeySteerRight", "KeyHandbrake"};

}  // namespace

std::string_view DriveActionName(DriveAction action) { return kNames[static_cast<size_t>(action)]; }

std::optional<DriveAction> ParseDriveAction(std::string_view name) {
  for (int i = 0; i < kDriveActionCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return static_cast<DriveAction>(i);
  return std::nullopt;
}

std::vector<std::pair<DriveAction, DriveAction>> KeyBindings::Conflicts() const {
  std::vector<std::pair<DriveAction, DriveAction>> out;
  for (int i = 0; i < kDriveActionCount; ++i)
    for (int j = i + 1; j < kDriveActionCount; ++j)
      if (keys[static_cast<size_t>(i)] == keys[static_cast<size_t>(j)])
        out.emplace_back(static_cast<DriveAction>(i), static_cast<DriveAction>(j));
  return out;
}

KeyBindings KeyBindings::Load() {
  KeyBindings b;
  for (size_t i = 0; i < kPrefKeys.size(); ++i) {
    std::string stored = Prefs::GetString(kPrefKeys[i]);
    if (!stored.empty()) b.keys[i] = std::move(stored);
  }
  return b;
}

void KeyBindings::Save() const {
  for (size_t i = 0; i < kPrefKeys.size(); ++i) Prefs::SetString(kPrefKeys[i], keys[i]);
}

void KeyBindings::ResetStored() {
  for (const auto key : kPrefKeys) Prefs::DeleteKey(key);
}

}  // namespace md
