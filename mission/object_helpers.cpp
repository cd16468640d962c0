#include "mission/object_helpers.h"

#include "platform/config.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

#include <map>
#include <random>

namespace md {
namespace {

// The mission's random choices (traffic, props, shakes), per runtime. "mission.seed" in the
// configuration makes a run repeatable; otherwise each run draws a seed, and says which, so a run
// that went wrong can be played again.
struct MissionRandom {
  std::mt19937 rng;
  MissionRandom() {
    const bool fixed = Config::Has("mission.seed");
    const auto seed = fixed ? static_cast<uint32_t>(Config::GetInt("mission.seed")) : std::random_device{}();
    rng.seed(seed);
    Log::Info("Mission random seed {}{}", seed, fixed ? "" : " (replay with --config mission.seed=<it>)");
  }
};

std::mt19937& Rng() {
  if (Runtime* rt = Runtime::CurrentOrNull()) return rt->ModuleState<MissionRandom>().rng;
  static std::mt19937 outside{std::random_device{}()};  // a draw with no game running (tools, tests)
  return outside;
}

// What the scene asked of the graphics, per runtime, until a renderer takes it.
struct GraphicsRequests {
  float field_of_view = 60.0f;
  std::map<std::string, float, std::less<>> sky;
};

GraphicsRequests& Requests() { return Runtime::Current().ModuleState<GraphicsRequests>(); }

}  // namespace

void LookAt(GameObject& o, const Vec3& point) {
  const Vec3 d = point - o.Position();
  if (glm::length(d) < 1e-5f) return;
  const Vec3 dir = glm::normalize(d);
  const Vec3 up = std::abs(dir.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  o.SetRotation(glm::quatLookAtLH(dir, up));
}

void RotateAround(GameObject& o, const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  o.SetPosition(point + q * (o.Position() - point));
  o.SetRotation(glm::normalize(q * o.Rotation()));
}

float RandomRange(float lo, float hi) {
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(Rng());
}

int RandomIndex(int lo, int hi_exclusive) {
  if (hi_exclusive <= lo + 1) return lo;
  return std::uniform_int_distribution<int>(lo, hi_exclusive - 1)(Rng());
}

Vec3 RandomInUnitSphere() {
  for (;;) {
    const Vec3 p(RandomRange(-1, 1), RandomRange(-1, 1), RandomRange(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

void SetMainCameraFieldOfView(float degrees) {
  Requests().field_of_view = degrees;
  if (Camera* cam = Camera::main()) cam->fieldOfView = degrees;
}
float MainCameraFieldOfView() { return Requests().field_of_view; }
void SetSkyMaterialFloat(std::string_view property, float value) {
  Requests().sky[std::string(property)] = value;
  if (RenderSettings* rs = RenderSettings::Active(); rs && rs->skybox) rs->skybox->SetFloat(property, value);
}
float SkyMaterialFloat(std::string_view property) {
  auto& sky = Requests().sky;
  auto it = sky.find(property);
  return it == sky.end() ? 0.0f : it->second;
}
std::shared_ptr<Material> FirstMaterial(const GameObject& o) {
  auto* r = o.GetComponent<MeshRenderer>();
  return r ? r->material : nullptr;
}

}  // namespace md

namespace md {
void SetParentKeepWorld(GameObject& o, GameObject* parent) {
  const Vec3 p = o.Position();
  const Quat r = o.Rotation();
  o.SetParent(parent);
  o.SetRotation(r);
  o.SetPosition(p);
}
}  // namespace md
