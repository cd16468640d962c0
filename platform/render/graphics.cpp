/*
 * Keeps the quality level and shadow mode as state of the running runtime and maps a level to its
 * fixed profile. With no runtime, reads give the defaults and writes are dropped.
 */
#include "platform/render/graphics.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <algorithm>

namespace md {
namespace {

// Indexed by level, so the order of the rows matters.
constexpr QualityProfile kProfiles[Graphics::kQualityLevels] = {
    {"Low", 0.75f, 0, false, 512, 35.0f, 150.0f},
    {"Medium", 1.0f, 0, false, 1024, 60.0f, 300.0f},
    {"High", 1.0f, 0, true, 2048, 90.0f, 600.0f},
};

// The running game's settings; defaults while no runtime runs.
struct Settings {
  int level = 1;
  ShadowMode shadows = ShadowMode::kOn;
};
Settings* Current() { return Runtime::CurrentModuleState<Settings>(); }

}  // namespace

int Graphics::QualityLevel() {
  const Settings* s = Current();
  return s ? s->level : Settings{}.level;
}

void Graphics::SetQualityLevel(int level) {
  // Level 7 becomes 2 and -1 becomes 0; the warning comes even when no runtime takes the value.
  const int clamped = std::clamp(level, 0, kQualityLevels - 1);
  if (clamped != level) Log::Warn("Graphics: quality level {} out of range, using {}", level, clamped);
  if (Settings* s = Current()) s->level = clamped;
}

const QualityProfile& Graphics::Profile(int level) {
  // Clamped here too, so the index stays inside the table for callers that pass their own level.
  return kProfiles[std::clamp(level, 0, kQualityLevels - 1)];
}

ShadowMode Graphics::Shadows() {
  const Settings* s = Current();
  return s ? s->shadows : Settings{}.shadows;
}

void Graphics::SetShadows(ShadowMode mode) {
  if (Settings* s = Current()) s->shadows = mode;
}

}  // namespace md
