#pragma once
// Render assets by name: files under the content folder, loaded once and shared.
//
//   meshes     "Cube", "Plane", "Sphere", "Cylinder", "Quad", or a .gltf/.glb path
//   textures   a .png/.jpg path
//   materials  a .json path holding a material description (see Material::FromJson)
// Paths are relative to the content folder. The caches and the folder belong to the running
// runtime and go with it; with no runtime running, assets load uncached from the default folder.
// Failures give nullptr and the reason; nothing throws.

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace md {

class Assets {
 public:
  // The folder every runtime starts with (where the content is installed; "content" until set).
  static void SetDefaultRoot(std::filesystem::path root);
  // The running runtime's content folder.
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path Root();
  static std::filesystem::path Resolve(std::string_view relative);

  static std::shared_ptr<Mesh> GetMesh(std::string_view name, std::string* error = nullptr);
  static std::shared_ptr<Texture> GetTexture(std::string_view path, std::string* error = nullptr);
  static std::shared_ptr<Material> GetMaterial(std::string_view path, std::string* error = nullptr);
  // Drops the caches (tests; a scene switch that wants memory back).
  static void Clear();
};

// Layout fields holding render assets: a name or path as above; a material may also be written
// inline as an object.
template <>
struct FieldCodec<std::shared_ptr<Mesh>> {
  static void Read(std::shared_ptr<Mesh>& out, const Json& j, FieldContext& ctx);
  static Json Write(const std::shared_ptr<Mesh>& v);
};
template <>
struct FieldCodec<std::shared_ptr<Texture>> {
  static void Read(std::shared_ptr<Texture>& out, const Json& j, FieldContext& ctx);
  static Json Write(const std::shared_ptr<Texture>& v);
};
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static void Read(std::shared_ptr<Material>& out, const Json& j, FieldContext& ctx);
  static Json Write(const std::shared_ptr<Material>& v);
};

}  // namespace md
