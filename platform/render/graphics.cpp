#include "platform/render/graphics.h"

#include "platform/log.h"

#include <algorithm>

namespace md {
namespace {

constexpr QualityProfile kProfiles[Graphics::kQualityLevels] = {
    {"Low", 0.75f, 0, 512, 35.0f, 150.0f},
    {"Medium", 1.0f, 0, 1024, 60.0f, 300.0f},
    {"High", 1.0f, 4, 2048, 90.0f, 600.0f},
};

int g_level = 1;
ShadowMode g_shadows = ShadowMode::kOn;

}  // namespace

int Graphics::QualityLevel() { return g_level; }

void Graphics::SetQualityLevel(int level) {
  const int clamped = std::clamp(level, 0, kQualityLevels - 1);
  if (clamped != level) Log::Warn("Graphics: quality level {} out of range, using {}", level, clamped);
  g_level = clamped;
}

const QualityProfile& Graphics::Profile(int level) {
  return kProfiles[std::clamp(level, 0, kQualityLevels - 1)];
}

ShadowMode Graphics::Shadows() { return g_shadows; }
void Graphics::SetShadows(ShadowMode mode) { g_shadows = mode; }

}  // namespace md
