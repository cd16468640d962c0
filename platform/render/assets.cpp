/*
 * Loads meshes, textures and materials from the content folder and hands them out as shared
 * pointers. The caches and the folder belong to the running game; with no runtime, the default
 * folder is used and nothing is cached. A lookup tries the cache before the file and stores only
 * what loaded, so a failed request is tried again next time. The field codecs turn layout values
 * into these lookups and pass the failure text to the loader.
 */
#include "platform/render/assets.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <fstream>
#include <map>

namespace md {
namespace {

// Where the content is installed: the same for every game of the process.
std::filesystem::path& DefaultRoot() {
  static std::filesystem::path root = "content";
  return root;
}

// Per runtime, so a game's loaded assets go with it and the next game starts empty.
struct Caches {
  // Copied when a runtime's caches are built, so a later SetDefaultRoot does not move a game that
  // already has its own.
  std::filesystem::path root = DefaultRoot();
  std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
};

Caches* C() { return Runtime::CurrentModuleState<Caches>(); }

bool HasExtension(std::string_view name, std::initializer_list<std::string_view> exts) {
  for (auto e : exts) {
    // The size check keeps the subtraction from wrapping round for names shorter than the
    // extension. The match is case-sensitive: "car.glb" passes, "car.GLB" does not.
    if (name.size() >= e.size() && name.substr(name.size() - e.size()) == e) return true;
  }
  return false;
}

}  // namespace

void Assets::SetDefaultRoot(std::filesystem::path root) { DefaultRoot() = std::move(root); }

void Assets::SetRoot(std::filesystem::path root) {
  if (Caches* c = C()) c->root = std::move(root);
  else Log::Warn("Assets: no runtime is running, so the content folder {} is not kept", root.string());
}

std::filesystem::path Assets::Root() {
  const Caches* c = C();
  return c ? c->root : DefaultRoot();
}

std::filesystem::path Assets::Resolve(std::string_view relative) { return Root() / relative; }

std::shared_ptr<Mesh> Assets::GetMesh(std::string_view name, std::string* error) {
  // Primitive names win over cached meshes and files, and need neither a runtime nor an extension.
  if (auto p = Mesh::Primitive(name)) return p;
  Caches* c = C();
  if (c) {
    if (auto it = c->meshes.find(name); it != c->meshes.end()) return it->second;
  }
  if (!HasExtension(name, {".gltf", ".glb"})) {
    if (error) *error = "unknown mesh \"" + std::string(name) + "\" (a primitive name or a .gltf/.glb file)";
    return nullptr;
  }
  auto mesh = Mesh::LoadGltf(Resolve(name), error);
  if (mesh && c) c->meshes.emplace(std::string(name), mesh);
  return mesh;
}

std::shared_ptr<Texture> Assets::GetTexture(std::string_view path, std::string* error) {
  Caches* c = C();
  if (c) {
    if (auto it = c->textures.find(path); it != c->textures.end()) return it->second;
  }
  auto texture = Texture::Load(Resolve(path), error);
  if (texture && c) c->textures.emplace(std::string(path), texture);
  return texture;
}

std::shared_ptr<Material> Assets::GetMaterial(std::string_view path, std::string* error) {
  Caches* c = C();
  if (c) {
    if (auto it = c->materials.find(path); it != c->materials.end()) return it->second;
  }
  const auto file = Resolve(path);
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot open material " + file.string();
    return nullptr;
  }
  // The false turns exceptions off: bad JSON comes back as a discarded value, tested next.
  Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = file.string() + ": not valid JSON";
    return nullptr;
  }
  std::string why;
  auto material = Material::FromJson(j, &why);
  if (!material) {
    if (error) *error = file.string() + ": " + why;
    return nullptr;
  }
  // A material without a name of its own takes the file's: "materials/road.json" gives "road".
  if (!j.contains("name")) material->name = std::filesystem::path(path).stem().string();
  // Later callers with the same path share this one object, so a change made through one shows for
  // all.
  if (c) c->materials.emplace(std::string(path), material);
  return material;
}

// Drops only the cache's own references: an asset still held elsewhere stays alive, but the next
// request for it loads a second copy.
void Assets::Clear() {
  Caches* c = C();
  if (!c) return;
  c->meshes.clear();
  c->textures.clear();
  c->materials.clear();
}

void FieldCodec<std::shared_ptr<Mesh>>::Read(std::shared_ptr<Mesh>& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) {
    ctx.Fail("expected a mesh name or file");
    return;
  }
  std::string why;
  // Loaded at once rather than deferred, as a mesh does not depend on the object tree being
  // complete.
  out = Assets::GetMesh(j.get<std::string>(), &why);
  if (!out) ctx.Fail(why);
}

Json FieldCodec<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v) {
  return v ? Json(v->name()) : Json(nullptr);
}

void FieldCodec<std::shared_ptr<Texture>>::Read(std::shared_ptr<Texture>& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) {
    ctx.Fail("expected a texture file");
    return;
  }
  std::string why;
  out = Assets::GetTexture(j.get<std::string>(), &why);
  if (!out) ctx.Fail(why);
}

Json FieldCodec<std::shared_ptr<Texture>>::Write(const std::shared_ptr<Texture>& v) {
  return v ? Json(v->name()) : Json(nullptr);
}

void FieldCodec<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& out, const Json& j, FieldContext& ctx) {
  std::string why;
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  // A file name goes through the cache and is shared; an object written in the layout builds a
  // material for this field alone.
  if (j.is_string()) out = Assets::GetMaterial(j.get<std::string>(), &why);
  else if (j.is_object()) out = Material::FromJson(j, &why);
  else why = "expected a material file or a material object";
  if (!out) ctx.Fail(why);
}

Json FieldCodec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v) {
  return v ? Json(v->name) : Json(nullptr);
}

}  // namespace md
