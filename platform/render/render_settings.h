#pragma once
// The look of a scene: fog, ambient light and the sky. One per scene; without one the
// defaults below apply.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/assets.h"

#include <memory>

namespace md {

enum class FogMode { kLinear, kExponential, kExponentialSquared };
template <>
struct EnumNames<FogMode> {
  static constexpr std::string_view kNames[] = {"Linear", "Exponential", "ExponentialSquared"};
};

class RenderSettings : public Component {
 public:
  static void Describe(ClassBuilder<RenderSettings>& c);

  bool fog = false;
  Color fogColor{0.72f, 0.80f, 0.88f, 1.0f};
  FogMode fogMode = FogMode::kLinear;
  float fogDensity = 0.01f;
  float fogStartDistance = 60.0f;
  float fogEndDistance = 300.0f;
  Color ambientSkyColor{0.55f, 0.62f, 0.72f, 1.0f};
  Color ambientGroundColor{0.30f, 0.27f, 0.24f, 1.0f};
  std::shared_ptr<Material> skybox;  // a Sky material; nullptr: the default sky

  // The live settings of the scene, or nullptr (defaults).
  static RenderSettings* Active();

  void OnEnable() override;
  void OnDisable() override;
  ~RenderSettings() override;
};

}  // namespace md
