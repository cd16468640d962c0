#pragma once
// Graphics settings: three quality levels and the shadow mode. The renderer reads them every
// frame, so a change shows on the next drawn frame.
//
//   level   render scale   anti-aliasing   shadow map   shadow distance   draw distance
//   0 Low       0.75           off            512            35 m             150 m
//   1 Medium    1.0            off           1024            60 m             300 m
//   2 High      1.0            edge pass     2048            90 m             600 m
// Shadows are drawn only when the mode is on and a light casts them. High smooths edges with a
// pass over the finished view (five reads a pixel) rather than multisampling: a software
// renderer shades every sample, so 4x multisampling costs it about twice the whole frame.

#include <string_view>

namespace md {

struct QualityProfile {
  std::string_view name;
  float render_scale;
  int msaa_samples;  // 0: off
  bool smooth_edges;  // the edge pass over the finished 3D view
  int shadow_resolution;
  float shadow_distance;
  float draw_distance;
};

enum class ShadowMode { kOff, kOn };

class Graphics {
 public:
  static constexpr int kQualityLevels = 3;

  static int QualityLevel();
  // Out-of-range levels are clamped (and logged).
  static void SetQualityLevel(int level);
  static const QualityProfile& Profile(int level);
  static const QualityProfile& CurrentProfile() { return Profile(QualityLevel()); }

  static ShadowMode Shadows();
  static void SetShadows(ShadowMode mode);
  static bool ShadowsOn() { return Shadows() == ShadowMode::kOn; }
};

}  // namespace md
