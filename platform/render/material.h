#pragma once
// Materials: which shader draws a surface, its colour and texture, and named parameters.
//
// Named floats the shaders read:
//   Lit       "_Glossiness" (0..1 highlight), "_Emission" (0..1 self light)
//   Lit, Unlit "_TileMetres": the texture repeats every that many metres along the object's own
//             axes, whatever its scale (roads, ground, walls); "scale" then stretches the tile;
//             "_MinQuality": the texture is drawn from that quality level up (0 Low, 1 Medium,
//             2 High), below it the plain colour; "_TextureGain": the colour is that much
//             brighter while the texture is drawn (a grey tile darkens what it covers)
//   Sky       "_Rotation" (degrees about the vertical), "_Exposure" (brightness, default 1),
//             colours "_SkyTint" (zenith), "_HorizonColor", "_GroundColor"; with a main texture
//             the sky is that panorama (equirectangular) turned by "_Rotation"
//   Particle  "_Softness" (edge falloff, default 1)
// Materials are shared: changing one (a scrolling road's texture offset, the sky's rotation)
// changes every renderer that uses it.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/texture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace md {

enum class ShaderKind { kLit, kUnlit, kSky, kParticle };
template <>
struct EnumNames<ShaderKind> {
  static constexpr std::string_view kNames[] = {"Lit", "Unlit", "Sky", "Particle"};
};

enum class BlendMode { kOpaque, kAlpha, kAdditive };
template <>
struct EnumNames<BlendMode> {
  static constexpr std::string_view kNames[] = {"Opaque", "Alpha", "Additive"};
};

class Material {
 public:
  explicit Material(std::string name = "Material", ShaderKind shader = ShaderKind::kLit)
      : name(std::move(name)), shader(shader) {}

  std::string name;
  ShaderKind shader;
  Color color{1.0f};
  std::shared_ptr<Texture> mainTexture;
  Vec2 mainTextureOffset{0.0f};
  Vec2 mainTextureScale{1.0f};
  BlendMode blend = BlendMode::kOpaque;

  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  bool HasFloat(std::string_view key) const;
  void SetColor(std::string_view key, Color value);
  Color GetColor(std::string_view key, Color fallback) const;

  // A material described in layout data:
  //   {"shader": "Lit", "color": [r,g,b,a], "texture": "textures/road.png", "offset": [0,0],
  //    "scale": [1,1], "blend": "Opaque", "floats": {"_Glossiness": 0.3}, "colors": {...}}
  // Texture paths are relative to the content folder. nullptr with the reason on bad data.
  static std::shared_ptr<Material> FromJson(const Json& j, std::string* error);

 private:
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, Color>> colors_;
};

}  // namespace md
