#include "platform/render/sprites.h"

#include "platform/log.h"
#include "platform/render/assets.h"
#include "platform/runtime.h"

#include <map>
#include <set>

namespace md {
namespace {

// Per runtime: a picture one game registered is not another game's.
struct Store {
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> registered;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> loaded;
  std::set<std::string, std::less<>> missing;  // warned once each
};
Store* S() { return Runtime::CurrentModuleState<Store>(); }

}  // namespace

void Sprites::Register(std::string name, std::shared_ptr<Texture> texture) {
  Store* s = S();
  if (!s) {
    Log::Warn("UI: picture \"{}\" registered while no runtime is running; dropped", name);
    return;
  }
  s->missing.erase(name);
  s->registered[std::move(name)] = std::move(texture);
}

void Sprites::Unregister(std::string_view name) {
  Store* s = S();
  if (!s) return;
  if (auto it = s->registered.find(name); it != s->registered.end()) s->registered.erase(it);
}

std::shared_ptr<Texture> Sprites::Find(std::string_view name) {
  Store scratch;  // no runtime: load, warn and forget
  Store* found = S();
  Store& s = found ? *found : scratch;
  if (auto it = s.registered.find(name); it != s.registered.end()) return it->second;
  if (auto it = s.loaded.find(name); it != s.loaded.end()) return it->second;
  if (s.missing.count(name)) return nullptr;
  const std::string n(name);
  const bool has_ext = n.ends_with(".png") || n.ends_with(".jpg") || n.ends_with(".jpeg");
  std::string why;
  auto texture = Assets::GetTexture(has_ext ? n : "sprites/" + n + ".png", &why);
  if (!texture) {
    Log::Warn("UI: no picture \"{}\" ({}); drawing a plain rectangle", n, why);
    s.missing.insert(n);
    return nullptr;
  }
  texture->wrap = TextureWrap::kClamp;
  // Interface pictures are drawn at about their own size: reading the nearest smaller level is
  // as sharp as blending two, and much cheaper where pixels are shaded in software.
  texture->blend_mip_levels = false;
  s.loaded.emplace(n, texture);
  return texture;
}

void Sprites::Clear() {
  if (Store* s = S()) *s = Store{};
}

}  // namespace md
