/*
 * Stores a material's named parameters and builds materials from JSON layout data. Floats and
 * colours sit in two small lists of key and value pairs that are searched from the front, and
 * FromJson fills them through the same setters other code uses. Reading is strict: a bad value or
 * an unknown key abandons the half-built material and returns nullptr with a message, so a caller
 * gets a complete material or none.
 */
#include "platform/render/material.h"

#include "platform/render/assets.h"

namespace md {

// Overwrites in place when the key exists and appends otherwise, so a key occurs at most once and
// the getters can stop at the first match.
void Material::SetFloat(std::string_view key, float value) {
  for (auto& [k, v] : floats_) {
    if (k == key) {
      v = value;
      return;
    }
  }
  floats_.emplace_back(std::string(key), value);
}

float Material::GetFloat(std::string_view key, float fallback) const {
  for (const auto& [k, v] : floats_) {
    if (k == key) return v;
  }
  return fallback;
}

// Tells a stored 0 from a missing key, which GetFloat with its default fallback cannot.
bool Material::HasFloat(std::string_view key) const {
  for (const auto& kv : floats_) {
    if (kv.first == key) return true;
  }
  return false;
}

void Material::SetColor(std::string_view key, Color value) {
  for (auto& [k, v] : colors_) {
    if (k == key) {
      v = value;
      return;
    }
  }
  colors_.emplace_back(std::string(key), value);
}

Color Material::GetColor(std::string_view key, Color fallback) const {
  for (const auto& [k, v] : colors_) {
    if (k == key) return v;
  }
  return fallback;
}

namespace {

// Needs exactly N numbers, except that a four-part value may come as three: [1, 0, 0] reads as (1,
// 0, 0, 1), opaque red. When a later element is no number the earlier ones are already written to
// `out`, so callers must drop it on false.
template <int N>
bool ReadVec(const Json& j, glm::vec<N, float, glm::defaultp>& out) {
  if (!j.is_array() || (j.size() != static_cast<size_t>(N) && !(N == 4 && j.size() == 3))) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    out[static_cast<int>(i)] = j[i].get<float>();
  }
  if (N == 4 && j.size() == 3) out[N - 1] = 1.0f;
  return true;
}

// The position in kNames is the enum value: "Sky" is at index 2 and becomes kSky. Names must
// therefore stay in the order of the enumerators. The match is case-sensitive, and `out` keeps its
// value on failure.
template <typename E>
bool ReadEnum(const Json& j, E& out) {
  if (!j.is_string()) return false;
  const auto& names = EnumNames<E>::kNames;
  for (size_t i = 0; i < std::size(names); ++i) {
    if (names[i] == j.get<std::string>()) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<Material> Material::FromJson(const Json& j, std::string* error) {
  auto fail = [&](const std::string& message) -> std::shared_ptr<Material> {
    if (error) *error = message;
    return nullptr;
  };
  if (!j.is_object()) return fail("a material is an object");
  auto m = std::make_shared<Material>(j.value("name", std::string("Material")));
  // Keys arrive in the order the JSON object yields them, so the rule that needs both the texture
  // and "_TileMetres" waits until the loop is over.
  for (const auto& [key, value] : j.items()) {
    if (key == "name") {
      if (!value.is_string()) return fail("material \"name\" must be a string");
    } else if (key == "shader") {
      if (!ReadEnum(value, m->shader)) return fail("material \"shader\" must be Lit, Unlit, Sky or Particle");
    } else if (key == "blend") {
      if (!ReadEnum(value, m->blend)) return fail("material \"blend\" must be Opaque, Alpha or Additive");
    } else if (key == "color") {
      if (!ReadVec(value, m->color)) return fail("material \"color\" must be [r, g, b] or [r, g, b, a]");
    } else if (key == "offset") {
      if (!ReadVec(value, m->mainTextureOffset)) return fail("material \"offset\" must be [x, y]");
    } else if (key == "scale") {
      if (!ReadVec(value, m->mainTextureScale)) return fail("material \"scale\" must be [x, y]");
    } else if (key == "texture") {
      if (!value.is_string()) return fail("material \"texture\" must be a path");
      std::string why;
      m->mainTexture = Assets::GetTexture(value.get<std::string>(), &why);
      if (!m->mainTexture) return fail(why);
    } else if (key == "floats") {
      if (!value.is_object()) return fail("material \"floats\" must be an object of numbers");
      for (const auto& [name, v] : value.items()) {
        if (!v.is_number()) return fail("material float \"" + name + "\" must be a number");
        m->SetFloat(name, v.get<float>());
      }
    } else if (key == "colors") {
      if (!value.is_object()) return fail("material \"colors\" must be an object of colours");
      for (const auto& [name, v] : value.items()) {
        Color c{1.0f};
        if (!ReadVec(v, c)) return fail("material colour \"" + name + "\" must be [r, g, b(, a)]");
        m->SetColor(name, c);
      }
    } else {
      // Refusing unknown keys makes a misspelt one show up as an error instead of a silently
      // missing setting.
      return fail("unknown material key \"" + key + "\"");
    }
  }
  // A texture tiled over the scenery is seen mostly at a slant and from afar: one mipmap level a
  // read is half the software renderer's work of blending two, for a look the eye does not miss.
  if (m->mainTexture && m->GetFloat("_TileMetres", 0.0f) > 0.0f) m->mainTexture->blend_mip_levels = false;
  return m;
}

}  // namespace md
