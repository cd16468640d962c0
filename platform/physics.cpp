/*
 * Connects body and collider components to a physics world made by a registered backend. Enabling
 * a component fetches the world, making it on first use, and adds the component; disabling removes
 * it only from a world that already exists. Setters and queries pass through to that world while
 * the component holds a backend handle. A backend has to be registered before a runtime first asks
 * for its world, because each runtime tries only once.
 */
#include "platform/physics.h"

#include "platform/log.h"

namespace md {
namespace {

// A function-local static is built on first call, so a backend can register during static
// initialisation whatever order the translation units run in.
Physics::Factory& BackendFactory() {
  static Physics::Factory factory;
  return factory;
}

// The world lives with its runtime (dropped after the scene, so bodies are released first).
struct PhysicsModule {
  std::unique_ptr<PhysicsWorld> world;
  bool tried = false;
  // The destructor body runs before the members are destroyed, so the runtime drops its pointer
  // while the world still exists.
  ~PhysicsModule() {
    if (Runtime* rt = Runtime::CurrentOrNull(); rt && world) rt->SetPhysics(nullptr);
  }
};

}  // namespace

bool Physics::RegisterBackend(Factory factory) {
  BackendFactory() = std::move(factory);
  return true;
}

bool Physics::HasBackend() { return static_cast<bool>(BackendFactory()); }

PhysicsWorld* Physics::World() {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return nullptr;
  auto& m = rt->ModuleState<PhysicsModule>();
  if (!m.world && !m.tried) {
    // Set before the factory runs, so a missing backend or a null result is not tried again and
    // the warning appears once per runtime.
    m.tried = true;
    if (BackendFactory()) {
      m.world = BackendFactory()(*rt);
      rt->SetPhysics(m.world.get());
    } else {
      Log::Warn("no physics backend in this program: colliders and bodies stay inert");
    }
  }
  return m.world.get();
}

// Never makes a world, so disabling a component during teardown cannot start one.
PhysicsWorld* Physics::ExistingWorld() {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return nullptr;
  return rt->ModuleState<PhysicsModule>().world.get();
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                      RaycastHit* hit, const Rigidbody* ignore) {
  PhysicsWorld* w = World();
  return w && w->Raycast(origin, direction, max_distance, hit, ignore);
}

// --- Rigidbody ------------------------------------------------------------------------------

void Rigidbody::Describe(ClassBuilder<Rigidbody>& c) {
  c.Field("mass", &Rigidbody::mass);
  c.Field("drag", &Rigidbody::drag);
  c.Field("angularDrag", &Rigidbody::angularDrag);
  c.Field("useGravity", &Rigidbody::useGravity);
  c.Field("isKinematic", &Rigidbody::isKinematic);
  c.Field("freezeRotation", &Rigidbody::freezeRotation);
  c.Field("centerOfMass", &Rigidbody::centerOfMass);
  c.Field("ccdRadius", &Rigidbody::ccdRadius);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = Physics::World()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = Physics::ExistingWorld()) w->RemoveBody(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic == kinematic) return;
  isKinematic = kinematic;
  Changed();
}

// A null handle means the body is not in the world; the fields keep their new values and nothing
// is forwarded.
void Rigidbody::Changed() {
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) w->BodyChanged(*this);
}

// Reads as zero while the body is out of the world.
Vec3 Rigidbody::velocity() const {
  PhysicsWorld* w = Physics::ExistingWorld();
  return w && handle_ ? w->Velocity(*this) : Vec3(0.0f);
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) w->SetVelocity(*this, v);
}

Vec3 Rigidbody::angular_velocity() const {
  PhysicsWorld* w = Physics::ExistingWorld();
  return w && handle_ ? w->AngularVelocity(*this) : Vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vec3& av) {
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) w->SetAngularVelocity(*this, av);
}

void Rigidbody::AddForce(const Vec3& force) {
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) w->AddForce(*this, force, false);
}

// Differs from AddForce only in the final flag, which tells the backend to treat the vector as an
// impulse.
void Rigidbody::AddImpulse(const Vec3& impulse) {
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) w->AddForce(*this, impulse, true);
}

void Rigidbody::AddTorque(const Vec3& torque) {
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) w->AddTorque(*this, torque, false);
}

void Rigidbody::MovePosition(const Vec3& position, const Quat& rotation) {
  // The object is posed first, so the move holds even without a world; the teleport then moves the
  // backend's body at once instead of at the next step.
  game_object().SetPosition(position);
  game_object().SetRotation(rotation);
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) {
    w->Teleport(*this, position, rotation);
  }
}

// --- colliders ------------------------------------------------------------------------------

Rigidbody* Collider::AttachedRigidbody() const {
  // The search starts at the collider's own object, so a live body there wins over one on a
  // parent. Disabled bodies are passed over and the walk continues upwards.
  for (GameObject* o = &game_object(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(c.get());
      if (rb && rb->IsActiveAndEnabled() && !rb->IsDestroyed()) return rb;
    }
  }
  return nullptr;
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = Physics::World()) w->AddCollider(*this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = Physics::ExistingWorld()) w->RemoveCollider(*this);
}

void Collider::Changed() {
  if (PhysicsWorld* w = Physics::ExistingWorld(); w && handle_) w->ColliderChanged(*this);
}

void BoxCollider::Describe(ClassBuilder<BoxCollider>& c) {
  DescribeCollider(c);
  c.Field("size", &BoxCollider::size);
}

// Disabled boxes count too. Two boxes of width 2 centred at x 0 and x 3 span -1 to 1 and 2 to 4,
// giving -1 to 4.
std::optional<LocalBox> SolidBoxBounds(const GameObject& object) {
  std::optional<LocalBox> bounds;
  for (const auto& c : object.components()) {
    const auto* box = dynamic_cast<const BoxCollider*>(c.get());
    if (!box || box->isTrigger) continue;
    const Vec3 lo = box->center - box->size * 0.5f, hi = box->center + box->size * 0.5f;
    // Seeding from the first solid box keeps the object's origin out of the result unless a box
    // covers it.
    if (!bounds) bounds = LocalBox{lo, hi};
    bounds->min = glm::min(bounds->min, lo);
    bounds->max = glm::max(bounds->max, hi);
  }
  return bounds;
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::kBox;
  s.center = center;
  // A negative size still gives positive extents: -2 becomes 1.
  s.half_extents = glm::abs(size) * 0.5f;
  return s;
}

void SphereCollider::Describe(ClassBuilder<SphereCollider>& c) {
  DescribeCollider(c);
  c.Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::kSphere;
  s.center = center;
  s.radius = std::abs(radius);
  return s;
}

void CapsuleCollider::Describe(ClassBuilder<CapsuleCollider>& c) {
  DescribeCollider(c);
  c.Field("radius", &CapsuleCollider::radius);
  c.Field("height", &CapsuleCollider::height);
  c.Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::kCapsule;
  s.center = center;
  s.radius = std::abs(radius);
  s.height = std::abs(height);
  // A direction outside 0 to 2 falls back to the y axis, so 5 gives 1.
  s.axis = direction < 0 || direction > 2 ? 1 : direction;
  return s;
}

MD_COMPONENT(Rigidbody);
MD_COMPONENT(BoxCollider);
MD_COMPONENT(SphereCollider);
MD_COMPONENT(CapsuleCollider);

}  // namespace md
