// The physics world on Bullet: rigid bodies as compound shapes of their colliders, static level
// geometry and trigger volumes as plain collision objects, raycast vehicles, and new-contact
// events worked out from the contact manifolds after each sub-step.

#include "platform/bullet/bullet_world.h"

#include "platform/log.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace md {

// --- records ------------------------------------------------------------------------------------

struct PhysicsColliderHandle {
  // Collider::handle_, Bullet's user pointers and the contact pair sets hold this record's
  // address, so it must not move while the collider is registered. The map stores it through a
  // unique_ptr for that reason.
  Collider* collider = nullptr;
  PhysicsBodyHandle* owner = nullptr;          // the body it moves with (null: static)
  // Declared before `object`, so it is destroyed after it: the collision object keeps a raw
  // pointer to this shape.
  std::unique_ptr<btCollisionShape> shape;     // as a compound child, or of `object`
  std::unique_ptr<btCollisionObject> object;   // own object: static solids and every trigger
  btTransform local = btTransform::getIdentity();  // in the owner's body frame
  bool trigger = false;
  bool in_world = false;
  bool dirty = true;
  // NaN compares unequal to everything, so until a pose is stored here the collider reads as
  // moved.
  Vec3 last_position{NAN};  // world pose last applied to `object`
  Quat last_rotation{1, 0, 0, 0};
};

// Ties a Rigidbody to its btRigidBody. Bullet's body origin is the centre of mass, so the poses
// kept here are object position + rotation * com, not the object's own position; ObjectBodyPose
// and WritePose convert between the two. `body` is declared after the compound and the motion
// state it points to, so it is destroyed before them.
struct PhysicsBodyHandle {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<PhysicsColliderHandle*> colliders;  // solid children and attached triggers
  btTransform prev = btTransform::getIdentity();  // body-frame poses of the last two steps
  btTransform cur = btTransform::getIdentity();
  // Start and target of a kinematic body's move over one fixed step; Step blends from one to the
  // other across its sub-steps.
  btTransform kin_from = btTransform::getIdentity();
  btTransform kin_to = btTransform::getIdentity();
  Vec3 written_pos{NAN};  // local transform last written to the object
  Quat written_rot{1, 0, 0, 0};
  // The centre of mass the child transforms are built for. It can differ from rb->centerOfMass
  // until ApplyBodySettings shifts the children.
  Vec3 com{0.0f};
  bool kinematic = false;
  bool mass_dirty = true;
  bool fresh = true;  // settings are read again at the first flush
  int depth = 0;
  std::vector<class BulletVehicle*> vehicles;
};

namespace {

// Bullet pairs two objects only when each one's group is in the other's mask, so adding a pairing
// means editing both masks. kStatic and kStaticTrigger leave each other out: fixed geometry makes
// no pairs with fixed triggers.
enum Group : int {
  kDynamic = 1 << 0,
  kStatic = 1 << 1,
  kKinematic = 1 << 2,
  kStaticTrigger = 1 << 3,
  kMovingTrigger = 1 << 4,
};
// kDynamic has to stay in each of these masks. SolidRayCallback keeps Bullet's default ray group,
// which is also bit 0, so rays would pass straight through a group whose mask lacks it.
constexpr int kMaskDynamic = kDynamic | kStatic | kKinematic | kStaticTrigger | kMovingTrigger;
constexpr int kMaskStatic = kDynamic | kMovingTrigger;
constexpr int kMaskKinematic = kDynamic | kStaticTrigger | kMovingTrigger;
constexpr int kMaskStaticTrigger = kDynamic | kKinematic | kMovingTrigger;
constexpr int kMaskMovingTrigger = kMaskDynamic;

// Says what a collision object's user pointer refers to: a body record or a collider record.
// CollectPairs and Raycast check it before casting.
enum UserKind : int { kUserBody = 1, kUserCollider = 2 };

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 ToGlm(const btVector3& v) {
  return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
// Bullet takes w last, while the Quat constructor takes it first.
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat ToGlm(const btQuaternion& q) {
  return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
              static_cast<float>(q.z()));
}

// Multiplies the local scales up the parent chain and ignores rotations between them. The sign is
// dropped because shape sizes must be positive: a child scaled (-1, 1, 1) under a parent scaled
// (2, 1, 1) gives (2, 1, 1).
Vec3 LossyScale(const GameObject& o) {
  Vec3 s(1.0f);
  for (const GameObject* p = &o; p; p = p->parent()) s *= p->transform().local_scale;
  return glm::abs(s);
}

// The scale is baked into the shape's dimensions, so a scale change takes effect when the collider
// is marked dirty and rebuilt. Sizes are held to at least 0.005 so that a flat or zero-scaled
// collider still has some volume.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const Vec3& scale) {
  switch (s.kind) {
    case ColliderShape::Kind::kBox: {
      Vec3 h = glm::max(s.half_extents * scale, Vec3(0.005f));
      return std::make_unique<btBoxShape>(ToBt(h));
    }
    case ColliderShape::Kind::kSphere: {
      // A sphere can't be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 1)
      // becomes 1.
      const float r = std::max(0.005f, s.radius * std::max({scale.x, scale.y, scale.z}));
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Kind::kCapsule: {
      // Bullet wants the length of the cylinder between the caps, while `height` includes the
      // caps. With axis 1, height 2, radius 0.5 and scale (2, 3, 1), r is 0.5 * 2 = 1 and cyl is 6
      // - 2 = 4. A height below the diameter gives 0, in effect a sphere.
      const int a = s.axis;
      const float along = scale[a];
      const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      const float r = std::max(0.005f, s.radius * across);
      const float cyl = std::max(0.0f, s.height * along - 2.0f * r);
      if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
  }
  // A kind outside the cases above still gets a shape, since AttachCollider uses the result
  // without a null check.
  return std::make_unique<btSphereShape>(0.5f);
}

// The pose of a collider's shape centre in the world.
void ColliderWorldPose(const Collider& c, Vec3* pos, Quat* rot) {
  const GameObject& o = c.game_object();
  *rot = o.Rotation();
  *pos = o.Position() + *rot * (c.center * LossyScale(o));
}

// Number of ancestors; a root object is 0. Flush sorts by it so that parents are handled before
// their children.
int Depth(const GameObject& o) {
  int d = 0;
  for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

using PairKey = std::pair<PhysicsColliderHandle*, PhysicsColliderHandle*>;
struct PairHash {
  size_t operator()(const PairKey& k) const {
    return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
  }
};
// Orders the two pointers so that (a, b) and (b, a) give the same key, whichever way round Bullet
// reports the contact.
PairKey MakeKey(PhysicsColliderHandle* a, PhysicsColliderHandle* b) {
  return a < b ? PairKey{a, b} : PairKey{b, a};
}

// Wheel rays see solid colliders only, never their own chassis.
struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
  SolidRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestRayResultCallback(from, to), self_(self) {
    // The default convex cast is off by centimetres against large boxes (long roads), which
    // makes wheels rattle; the GJK cast is exact enough.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  // Triggers are added with CF_NO_CONTACT_RESPONSE, which is how they are told from solids here.
  // The base class then applies the group and mask test. `self_` may be null, and then nothing is
  // excluded by identity.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == self_ || !obj->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self_;
};

class VehicleRaycaster final : public btVehicleRaycaster {
 public:
  VehicleRaycaster(btDynamicsWorld* world, const btCollisionObject* chassis)
      : world_(world), chassis_(chassis) {}
  // Called by btRaycastVehicle for a wheel's suspension ray. Null means the ray found no ground;
  // otherwise the hit fraction runs from 0 at `from` to 1 at `to`.
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    SolidRayCallback cb(from, to, chassis_);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    // The vehicle only tests the pointer for null and takes friction against a fixed body.
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* chassis_;
};

}  // namespace

// --- vehicles -------------------------------------------------------------------------------------

class BulletVehicle final : public PhysicsVehicle {
 public:
  BulletVehicle(BulletWorld& world, PhysicsBodyHandle& body, const std::vector<VehicleWheelDesc>& wheels,
                const VehicleTuning& tuning)
      : world_(world), body_(&body), descs_(wheels), tuning_(tuning) {
    Build();
  }
  // After Orphan, body_ is null and the action is already detached, so a vehicle may outlive its
  // chassis and the world without touching either here.
  ~BulletVehicle() override {
    Detach();
    if (body_) std::erase(body_->vehicles, this);
  }

  // Creates the Bullet vehicle from the stored descriptions, then registers it with the world. It
  // reads body_->com, so the centre of mass has to be settled first; CreateVehicle flushes for
  // that.
  void Build() {
    raycaster_ = std::make_unique<VehicleRaycaster>(world_.dynamics(), body_->body.get());
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = tuning_.suspension_stiffness;
    t.m_suspensionCompression = tuning_.suspension_compression;
    t.m_suspensionDamping = tuning_.suspension_damping;
    // Metres to the centimetres Bullet expects: 0.3 becomes 30.
    t.m_maxSuspensionTravelCm = tuning_.max_suspension_travel * 100.0f;
    t.m_frictionSlip = tuning_.friction_slip;
    t.m_maxSuspensionForce = tuning_.max_suspension_force;
    vehicle_ = std::make_unique<btRaycastVehicle>(t, body_->body.get(), raycaster_.get());
    // Axis indices for right, up and forward: X, Y and Z. ForwardSpeed reads basis column 2 to
    // match.
    vehicle_->setCoordinateSystem(0, 1, 2);
    for (const VehicleWheelDesc& w : descs_) {
      // Wheel positions are given from the object's origin, but the chassis frame starts at the
      // centre of mass. A connection at y 0.2 with a centre of mass at y -0.3 ends up at 0.5.
      btWheelInfo& info = vehicle_->addWheel(ToBt(w.connection - body_->com), btVector3(0, -1, 0),
                                             btVector3(-1, 0, 0), tuning_.suspension_rest_length,
                                             tuning_.wheel_radius, t, w.front);
      info.m_rollInfluence = tuning_.roll_influence;
    }
    Attach();
  }

  // Being a world action is what makes Bullet update the wheels during a step. A kinematic chassis
  // is left out, and ApplyBodySettings calls this again when it turns dynamic; attached_ keeps the
  // action from being added twice.
  void Attach() {
    if (attached_ || !body_ || body_->kinematic) return;
    world_.dynamics()->addAction(vehicle_.get());
    attached_ = true;
  }
  void Detach() {
    if (!attached_) return;
    world_.dynamics()->removeAction(vehicle_.get());
    attached_ = false;
  }
  // The chassis left the world: the vehicle stays inert.
  void Orphan() {
    // Detach comes before body_ is cleared so that the world drops its pointer to the vehicle
    // while the chassis still exists. From then on Valid is false and the setters do nothing.
    Detach();
    body_ = nullptr;
  }
  bool Alive() const override { return body_ != nullptr; }

  size_t WheelCount() const override { return descs_.size(); }
  void SetSteering(size_t wheel, float radians) override {
    if (Valid(wheel)) vehicle_->setSteeringValue(radians, static_cast<int>(wheel));
  }
  void SetEngineForce(size_t wheel, float newtons) override {
    if (Valid(wheel)) vehicle_->applyEngineForce(newtons, static_cast<int>(wheel));
  }
  // Uses the sub-step length last stored by Step: at 0.01 s, 3000 N becomes an impulse of 30.
  void SetBrake(size_t wheel, float newtons) override {
    // Bullet takes the brake as the largest impulse per simulation step.
    if (Valid(wheel)) vehicle_->setBrake(newtons * world_.substep(), static_cast<int>(wheel));
  }
  WheelState Wheel(size_t wheel) const override {
    WheelState s;
    if (!Valid(wheel)) return s;
    // As of the last step (updating the transform here would clear the contact flag).
    const btWheelInfo& info = vehicle_->getWheelInfo(static_cast<int>(wheel));
    s.in_contact = info.m_raycastInfo.m_isInContact;
    s.position = ToGlm(info.m_worldTransform.getOrigin());
    s.rotation = ToGlm(info.m_worldTransform.getRotation());
    s.skid = static_cast<float>(info.m_skidInfo);
    s.suspension_length = static_cast<float>(info.m_raycastInfo.m_suspensionLength);
    return s;
  }
  float ForwardSpeed() const override {
    if (!body_) return 0.0f;
    // Column 2 is the chassis's local Z axis in world space, so the result is signed: negative
    // when rolling backwards.
    const btVector3 fwd = body_->body->getWorldTransform().getBasis().getColumn(2);
    return static_cast<float>(body_->body->getLinearVelocity().dot(fwd));
  }

 private:
  bool Valid(size_t wheel) const { return body_ && wheel < descs_.size(); }

  BulletWorld& world_;
  PhysicsBodyHandle* body_;
  std::vector<VehicleWheelDesc> descs_;
  VehicleTuning tuning_;
  // vehicle_ keeps a raw pointer to the raycaster, hence this order of declaration: the vehicle is
  // destroyed first.
  std::unique_ptr<VehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  bool attached_ = false;
};

// --- the world ------------------------------------------------------------------------------------

struct BulletWorld::Impl {
  // Members are destroyed from the bottom up, so the world goes before the solver, broadphase,
  // dispatcher and configuration it points to. The records below go before the world, which is why
  // ~BulletWorld takes their objects out of it by hand.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::unordered_map<const Rigidbody*, std::unique_ptr<PhysicsBodyHandle>> bodies;
  std::unordered_map<const Collider*, std::unique_ptr<PhysicsColliderHandle>> colliders;
  std::vector<PhysicsBodyHandle*> dynamic_order;  // dynamic bodies, parents first
  bool order_dirty = true;
  bool any_dirty = false;

  std::unordered_set<PairKey, PairHash> touching;       // as of the last step
  // Gathers the pairs of both sub-steps under one key, so a pair that touches in each still counts
  // once.
  std::unordered_map<PairKey, bool, PairHash> current;  // this step: pair -> trigger
};

BulletWorld::BulletWorld(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<Impl>()) {
  impl_->config = std::make_unique<btDefaultCollisionConfiguration>();
  impl_->dispatcher = std::make_unique<btCollisionDispatcher>(impl_->config.get());
  impl_->broadphase = std::make_unique<btDbvtBroadphase>();
  impl_->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  impl_->world = std::make_unique<btDiscreteDynamicsWorld>(
      impl_->dispatcher.get(), impl_->broadphase.get(), impl_->solver.get(), impl_->config.get());
  impl_->world->setGravity(btVector3(0, -9.81, 0));
  // The hook captures `this`, so the destructor has to remove it.
  interpolate_hook_ = runtime_.AddUpdateHook([this] { Interpolate(); });
}

BulletWorld::~BulletWorld() {
  // Removed first, since Interpolate walks the records that are released below.
  runtime_.RemoveUpdateHook(interpolate_hook_);
  // Components normally release everything first; whatever is left goes now, vehicles first.
  for (auto& [rb, h] : impl_->bodies) {
    for (BulletVehicle* v : h->vehicles) v->Orphan();
    h->vehicles.clear();
  }
  for (auto& [c, h] : impl_->colliders) {
    if (h->object && h->in_world) impl_->world->removeCollisionObject(h->object.get());
    h->collider->handle_ = nullptr;
  }
  for (auto& [rb, h] : impl_->bodies) {
    impl_->world->removeRigidBody(h->body.get());
    h->rb->handle_ = nullptr;
  }
}

btDynamicsWorld* BulletWorld::dynamics() { return impl_->world.get(); }

size_t BulletWorld::BodyCount() const { return impl_->bodies.size(); }
size_t BulletWorld::ColliderCount() const { return impl_->colliders.size(); }

void BulletWorld::SetGravity(const Vec3& g) { impl_->world->setGravity(ToBt(g)); }

// --- registration ---------------------------------------------------------------------------------

void BulletWorld::AddBody(Rigidbody& rb) {
  // Adding the same body twice is ignored, as a second record would leave handle_ and Bullet's
  // user pointer at odds with the map.
  if (impl_->bodies.count(&rb)) return;
  auto h = std::make_unique<PhysicsBodyHandle>();
  h->rb = &rb;
  h->compound = std::make_unique<btCompoundShape>(true, 4);
  h->motion = std::make_unique<btDefaultMotionState>();
  // The compound is still empty and no inertia is given here; mass_dirty makes the next Flush
  // compute the real mass properties through UpdateMass.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass, h->motion.get(), h->compound.get());
  h->body = std::make_unique<btRigidBody>(info);
  h->body->setUserIndex(kUserBody);
  h->body->setUserPointer(h.get());
  h->kinematic = rb.isKinematic;
  rb.handle_ = h.get();
  PhysicsBodyHandle* raw = h.get();
  impl_->bodies[&rb] = std::move(h);
  ApplyBodySettings(*raw, /*place=*/true);
  // Colliders already in the world below this body now move with it.
  for (Collider* c : rb.game_object().GetComponentsInChildren<Collider>()) {
    // Marking them dirty makes the next Flush detach them and ask again which body they belong to.
    if (c->handle_) MarkDirty(*c->handle_);
  }
  impl_->order_dirty = true;
}

void BulletWorld::RemoveBody(Rigidbody& rb) {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end()) return;
  PhysicsBodyHandle& h = *it->second;
  for (BulletVehicle* v : h.vehicles) v->Orphan();
  h.vehicles.clear();
  // Its colliders fall back to another body or become static at the next step.
  for (PhysicsColliderHandle* c : std::vector<PhysicsColliderHandle*>(h.colliders)) {
    // The loop walks a copy of the list because DetachCollider erases from h.colliders.
    DetachCollider(*c);
    MarkDirty(*c);
  }
  impl_->world->removeRigidBody(h.body.get());
  rb.handle_ = nullptr;
  // Out of the ordered list now: it is walked between flushes (interpolation, teleports).
  std::erase(impl_->dynamic_order, &h);
  impl_->bodies.erase(it);
  impl_->order_dirty = true;
}

// Applies changed settings while the body stays where the simulation has it; place=false keeps the
// object's possibly interpolated pose out of it.
void BulletWorld::BodyChanged(Rigidbody& rb) {
  if (!rb.handle_) return;
  ApplyBodySettings(*rb.handle_, /*place=*/false);
  impl_->order_dirty = true;
}

void BulletWorld::AddCollider(Collider& c) {
  if (impl_->colliders.count(&c)) return;
  auto h = std::make_unique<PhysicsColliderHandle>();
  h->collider = &c;
  c.handle_ = h.get();
  PhysicsColliderHandle* raw = h.get();
  impl_->colliders[&c] = std::move(h);
  // Nothing enters the Bullet world yet. The shape is built at the next Flush, so several changes
  // before then cost one rebuild.
  MarkDirty(*raw);
}

void BulletWorld::RemoveCollider(Collider& c) {
  auto it = impl_->colliders.find(&c);
  if (it == impl_->colliders.end()) return;
  PhysicsColliderHandle* h = it->second.get();
  DetachCollider(*h);
  ForgetPairs(h);
  c.handle_ = nullptr;
  impl_->colliders.erase(it);
}

void BulletWorld::ColliderChanged(Collider& c) {
  if (c.handle_) MarkDirty(*c.handle_);
}

// Both flags are needed: any_dirty lets Flush skip the scan over the colliders, and h.dirty picks
// out this one during it.
void BulletWorld::MarkDirty(PhysicsColliderHandle& h) {
  h.dirty = true;
  impl_->any_dirty = true;
}

// A key left behind would be a dangling address. If a new collider's record landed on the same
// address, its first contact would look like an old one and raise no event. A plain rebuild keeps
// the record and its pairs, so it does not raise the contact again.
void BulletWorld::ForgetPairs(PhysicsColliderHandle* h) {
  std::erase_if(impl_->touching, [h](const PairKey& k) { return k.first == h || k.second == h; });
}

// Undoes AttachCollider, and does no harm on a collider that was not attached. The owner's list,
// the world and the compound hold raw pointers, so they are cleared before the shape is released.
void BulletWorld::DetachCollider(PhysicsColliderHandle& h) {
  if (h.in_world) {
    if (h.object) {
      impl_->world->removeCollisionObject(h.object.get());
    } else if (h.owner) {
      // Bullet fills the gap with the last child, so child indices change here. That is why a
      // child is found through its shape's user pointer and not through its place in `colliders`.
      h.owner->compound->removeChildShape(h.shape.get());
      h.owner->mass_dirty = true;
    }
    h.in_world = false;
  }
  if (h.owner) std::erase(h.owner->colliders, &h);
  h.owner = nullptr;
  h.object.reset();
  h.shape.reset();
}

// Picks one of three forms. A solid with a body becomes a child of that body's compound; a solid
// without one becomes a static object; a trigger gets its own object either way, following its
// body if it has one. Expects a detached record, as Flush provides.
void BulletWorld::AttachCollider(PhysicsColliderHandle& h) {
  Collider& c = *h.collider;
  Rigidbody* rb = c.AttachedRigidbody();
  PhysicsBodyHandle* owner = rb ? rb->handle_ : nullptr;
  const GameObject& o = c.game_object();
  h.trigger = c.isTrigger;
  h.shape = MakeShape(c.Shape(), LossyScale(o));
  // CollectPairs uses this to get from a compound's child shape back to the collider.
  h.shape->setUserPointer(&h);
  Vec3 cpos;
  Quat crot;
  ColliderWorldPose(c, &cpos, &crot);
  if (owner) {
    const GameObject& bo = owner->rb->game_object();
    // Both poses are read from the game objects, so an interpolated pose of the body cancels out.
    // With the body at x 10, the collider at x 12, no rotation and a centre of mass at x 0.5, the
    // local x is 12 - 10 - 0.5 = 1.5.
    const Quat inv = glm::inverse(bo.Rotation());
    const Vec3 rel = inv * (cpos - bo.Position()) - owner->com;
    h.local = btTransform(ToBt(glm::normalize(inv * crot)), ToBt(rel));
    h.owner = owner;
    owner->colliders.push_back(&h);
  }
  if (h.trigger || !owner) {
    h.object = std::make_unique<btCollisionObject>();
    h.object->setCollisionShape(h.shape.get());
    h.object->setUserIndex(kUserCollider);
    h.object->setUserPointer(&h);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    int group = kStatic, mask = kMaskStatic;
    if (h.trigger) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      group = owner ? kMovingTrigger : kStaticTrigger;
      mask = owner ? kMaskMovingTrigger : kMaskStaticTrigger;
    }
    h.object->setCollisionFlags(flags);
    // Bullet skips the narrow phase when neither object of a pair is active. Keeping this one
    // awake means contacts with a sleeping body are still worked out.
    h.object->setActivationState(DISABLE_DEACTIVATION);
    if (owner) {
      // Uses the simulated pose of the body, which can differ from the interpolated pose its game
      // object shows.
      h.object->setWorldTransform(owner->body->getWorldTransform() * h.local);
    } else {
      h.object->setWorldTransform(btTransform(ToBt(crot), ToBt(cpos)));
      h.last_position = cpos;
      h.last_rotation = crot;
    }
    impl_->world->addCollisionObject(h.object.get(), group, mask);
  } else {
    owner->compound->addChildShape(h.local, h.shape.get());
    owner->mass_dirty = true;
  }
  h.in_world = true;
}

// Copies the Rigidbody's fields to Bullet. With `place` the body also takes the object's pose;
// without it the simulated pose stands. Mass is only marked dirty here, since it depends on shapes
// that may not be attached yet, so Flush finishes the job.
void BulletWorld::ApplyBodySettings(PhysicsBodyHandle& h, bool place) {
  Rigidbody& rb = *h.rb;
  btRigidBody& body = *h.body;
  const bool in_world = body.isInWorld();
  // Group and mask are fixed when a body is added, so it is taken out and added again below, which
  // also covers a switch between dynamic and kinematic.
  if (in_world) impl_->world->removeRigidBody(&body);
  if (rb.centerOfMass != h.com) {
    // Shift the children so the body's origin stays the centre of mass.
    const Vec3 delta = rb.centerOfMass - h.com;
    // Moving the centre from y 0 to y -0.5 moves a child at y 1 to y 1.5: the same spot seen from
    // a lower origin.
    for (int i = 0; i < h.compound->getNumChildShapes(); ++i) {
      btTransform t = h.compound->getChildTransform(i);
      t.setOrigin(t.getOrigin() - ToBt(delta));
      h.compound->updateChildTransform(i, t, false);
    }
    for (PhysicsColliderHandle* c : h.colliders) c->local.setOrigin(c->local.getOrigin() - ToBt(delta));
    h.compound->recalculateLocalAabb();
    if (!place) {
      // The body origin moves by the same shift, turned into world space, so the shapes stay where
      // they were in the world.
      btTransform t = body.getWorldTransform();
      t.setOrigin(t.getOrigin() + t.getBasis() * ToBt(delta));
      body.setWorldTransform(t);
    }
    h.com = rb.centerOfMass;
  }
  if (place) {
    const GameObject& o = rb.game_object();
    const Quat r = o.Rotation();
    const btTransform t(ToBt(r), ToBt(o.Position() + r * h.com));
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    h.motion->setWorldTransform(t);
    // Equal start and end poses mean there is no sweep from the old place, neither in
    // interpolation nor in a kinematic move.
    h.prev = h.cur = t;
    h.kin_from = h.kin_to = t;
    // Recorded so that MovedByCode does not take this placement for a move by game code.
    h.written_pos = o.transform().local_position;
    h.written_rot = o.transform().local_rotation;
  }
  h.kinematic = rb.isKinematic;
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (h.kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Bullet treats zero mass as immovable; the velocities are cleared so that none is left over
    // from the time as a dynamic body.
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    h.kin_from = h.kin_to = body.getWorldTransform();
    h.motion->setWorldTransform(body.getWorldTransform());
    for (BulletVehicle* v : h.vehicles) v->Detach();
  } else {
    h.mass_dirty = true;
    for (BulletVehicle* v : h.vehicles) v->Attach();
  }
  body.setCollisionFlags(flags);
  body.setActivationState(h.kinematic || !h.vehicles.empty() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  // setActivationState does not replace DISABLE_DEACTIVATION, so a body that was kinematic or
  // carried a vehicle needs the forced call to be able to sleep again. A chassis must stay awake
  // because setting an engine force does not wake it.
  if (!h.kinematic) body.forceActivationState(h.vehicles.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  body.setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angularDrag, 0.0f, 1.0f));
  body.setAngularFactor(rb.freezeRotation ? 0.0 : 1.0);
  if (rb.ccdRadius > 0) {
    // The swept test starts once a body moves more than half the radius in a sub-step: with 0.2,
    // beyond 0.1. A threshold of 0, as below, turns it off.
    body.setCcdSweptSphereRadius(rb.ccdRadius);
    body.setCcdMotionThreshold(rb.ccdRadius * 0.5);
  } else {
    body.setCcdMotionThreshold(0);
  }
  // Bullet multiplies the two frictions of a contact: two bodies give 0.36, and a body on a static
  // collider, which keeps the default 0.5, gives 0.3. Zero restitution likewise cancels the bounce
  // whatever the other side has.
  body.setFriction(0.6);
  body.setRollingFriction(0.0);
  body.setRestitution(0.0);
  body.setSleepingThresholds(0.3, 0.3);
  if (h.kinematic) {
    impl_->world->addRigidBody(&body, kKinematic, kMaskKinematic);
  } else {
    impl_->world->addRigidBody(&body, kDynamic, kMaskDynamic);
  }
  // addRigidBody applies world gravity; switch it off again where asked.
  if (!rb.useGravity || h.kinematic) {
    // The flag also keeps a later change of world gravity from reaching this body; zeroing its
    // gravity alone would last only until then.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  } else {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(impl_->world->getGravity());
  }
  h.depth = Depth(rb.game_object());
}

// Takes mass and inertia from the current set of child shapes, so it has to run after the
// colliders are attached. Kinematic bodies keep their zero mass.
void BulletWorld::UpdateMass(PhysicsBodyHandle& h) {
  h.mass_dirty = false;
  if (h.kinematic) return;
  // Zero would make Bullet treat a dynamic body as static.
  const btScalar mass = std::max(0.001f, h.rb->mass);
  btVector3 inertia(1, 1, 1);
  if (h.compound->getNumChildShapes() > 0) {
    // A compound estimates its inertia from its local bounds, so these have to be current first.
    h.compound->recalculateLocalAabb();
    h.compound->calculateLocalInertia(mass, inertia);
  } else {
    // Without shapes there are no bounds to work from; an inertia equal to the mass on each axis
    // keeps the body able to turn.
    inertia *= mass;
  }
  // Also rescales the gravity force from the stored acceleration to the new mass. The world-space
  // tensor is not refreshed by this call, hence the next line.
  h.body->setMassProps(mass, inertia);
  h.body->updateInertiaTensor();
  if (h.rb->freezeRotation) h.body->setAngularFactor(0.0);
}

void BulletWorld::RefreshBounds(PhysicsBodyHandle& h) {
  h.compound->recalculateLocalAabb();
  if (h.body->isInWorld()) impl_->world->updateSingleAabb(h.body.get());
}

// Brings Bullet up to date with pending component changes: colliders, then settings and mass, then
// order. Mass depends on the attached shapes and sorting on the depth that ApplyBodySettings
// stores, so the sequence matters. Step, Raycast and CreateVehicle call it first.
void BulletWorld::Flush() {
  if (impl_->any_dirty) {
    impl_->any_dirty = false;
    std::vector<PhysicsColliderHandle*> dirty;
    for (auto& [c, h] : impl_->colliders) {
      if (h->dirty) dirty.push_back(h.get());
    }
    for (PhysicsColliderHandle* h : dirty) {
      h->dirty = false;
      DetachCollider(*h);
      AttachCollider(*h);
    }
  }
  for (auto& [rb, h] : impl_->bodies) {
    if (h->fresh) {
      h->fresh = false;
      // AttachCollider above used the old centre of mass; this call shifts those children if the
      // value has changed. For a dynamic body it also sets mass_dirty, so the code below runs in
      // the same pass.
      ApplyBodySettings(*h, /*place=*/true);
      impl_->order_dirty = true;
    }
    if (!h->mass_dirty) continue;
    UpdateMass(*h);
    RefreshBounds(*h);
  }
  if (impl_->order_dirty) {
    impl_->order_dirty = false;
    impl_->dynamic_order.clear();
    // Kinematic bodies are included too; the loops that do not want them skip them.
    for (auto& [rb, h] : impl_->bodies) impl_->dynamic_order.push_back(h.get());
    // The map's order depends on addresses. Sorting by depth and then by object id puts parents
    // first and gives bodies at equal depth a fixed order.
    std::sort(impl_->dynamic_order.begin(), impl_->dynamic_order.end(),
              [](const PhysicsBodyHandle* a, const PhysicsBodyHandle* b) {
                return a->depth != b->depth ? a->depth < b->depth : a->rb->game_object().id() < b->rb->game_object().id();
              });
  }
}

// --- the step -------------------------------------------------------------------------------------

namespace {

// The inverse of WritePose: an unrotated object at y 2 with a centre of mass at y 0.5 has its body
// at y 2.5, and WritePose takes the 0.5 off again.
btTransform ObjectBodyPose(const GameObject& o, const Vec3& com) {
  const Quat r = o.Rotation();
  return btTransform(ToBt(r), ToBt(o.Position() + r * com));
}

// Sets a world pose, then records the local values that came out of it. A parent has to be written
// before its children, or the parent's move would carry them off the pose just set.
void WritePose(PhysicsBodyHandle& h, const btTransform& t) {
  GameObject& o = h.rb->game_object();
  const Quat r = glm::normalize(ToGlm(t.getRotation()));
  o.SetRotation(r);
  o.SetPosition(ToGlm(t.getOrigin()) - r * h.com);
  h.written_pos = o.transform().local_position;
  h.written_rot = o.transform().local_rotation;
}

// Exact comparison works because written_pos and written_rot were read back from these same
// fields. They are local values, so a body carried along by its parent does not count as moved;
// RidesOnTeleported covers that case.
bool MovedByCode(const PhysicsBodyHandle& h) {
  const Transform& t = h.rb->game_object().transform();
  return t.local_position != h.written_pos || t.local_rotation != h.written_rot;
}

}  // namespace

// Sets every stored copy of the pose, so that neither interpolation nor a kinematic blend sweeps
// through the space between. Velocities are left as they are, and a sleeping body is woken.
void BulletWorld::TeleportHandle(PhysicsBodyHandle& h, const btTransform& t) {
  h.body->setWorldTransform(t);
  h.body->setInterpolationWorldTransform(t);
  h.motion->setWorldTransform(t);
  h.prev = h.cur = t;
  h.kin_from = h.kin_to = t;
  if (h.body->isInWorld()) impl_->world->updateSingleAabb(h.body.get());
  h.body->activate(true);
}

void BulletWorld::Step(double dt) {
  // Must come first: the loops below need the current order and attached shapes.
  Flush();
  btDiscreteDynamicsWorld& world = *impl_->world;

  // What code moved since the last step. Bodies that ride on a moved body (cargo on a vehicle
  // put back at its start) go with it; parents come first in this order.
  teleported_.clear();
  for (PhysicsBodyHandle* h : impl_->dynamic_order) {
    GameObject& o = h->rb->game_object();
    if (h->kinematic) {
      // The previous target becomes the new start, so a kinematic body moves without a break from
      // step to step.
      h->kin_from = h->kin_to;
      h->kin_to = ObjectBodyPose(o, h->com);
      h->written_pos = o.transform().local_position;
      h->written_rot = o.transform().local_rotation;
    } else if (MovedByCode(*h) || RidesOnTeleported(o)) {
      // The rider case works because its object has already moved with its parent; its own local
      // transform need not have changed.
      TeleportHandle(*h, ObjectBodyPose(o, h->com));
      WritePose(*h, h->cur);
      teleported_.push_back(&o);
    } else {
      WritePose(*h, h->cur);  // back from the interpolated pose to the simulated one
    }
  }
  for (auto& [c, h] : impl_->colliders) {
    // Leaves the static objects. Solid children move with their compound, and triggers on a body
    // are placed in the sub-step loop below.
    if (!h->in_world || !h->object || h->owner) continue;
    Vec3 p;
    Quat r;
    ColliderWorldPose(*h->collider, &p, &r);
    if (p != h->last_position || r != h->last_rotation) {
      h->object->setWorldTransform(btTransform(ToBt(r), ToBt(p)));
      world.updateSingleAabb(h->object.get());
      h->last_position = p;
      h->last_rotation = r;
    }
  }

  impl_->current.clear();
  // Two halves of the fixed step: a dt of 0.02 gives a sub-step of 0.01, with kinematic bodies at
  // f = 0.5 and then 1.
  constexpr int kSubSteps = 2;
  const double sub = dt / kSubSteps;
  substep_ = sub;
  for (int i = 0; i < kSubSteps; ++i) {
    const double f = static_cast<double>(i + 1) / kSubSteps;
    for (PhysicsBodyHandle* h : impl_->dynamic_order) {
      if (!h->kinematic) continue;
      btTransform t;
      t.setOrigin(h->kin_from.getOrigin().lerp(h->kin_to.getOrigin(), f));
      t.setRotation(h->kin_from.getRotation().slerp(h->kin_to.getRotation(), f));
      // Bullet reads a kinematic body's pose from its motion state and derives its velocity from
      // the change, so the body pushes what it meets. Setting the body's transform directly would
      // bypass that.
      h->motion->setWorldTransform(t);
    }
    // Triggers that ride on a body follow it.
    for (auto& [c, h] : impl_->colliders) {
      if (h->object && h->owner) {
        // Done before the step because Bullet detects collisions before it moves the dynamic
        // bodies.
        h->object->setWorldTransform(h->owner->body->getWorldTransform() * h->local);
        world.updateSingleAabb(h->object.get());
      }
    }
    // Zero as the sub-step limit makes Bullet advance once by exactly `sub`, with no time
    // accumulator of its own.
    world.stepSimulation(sub, 0, sub);
    // Run after each sub-step, so a contact that exists only in the first one is still seen.
    CollectPairs();
  }

  for (PhysicsBodyHandle* h : impl_->dynamic_order) {
    if (h->kinematic) continue;
    // Interpolate blends between these two, so the shift has to happen once per fixed step and not
    // per sub-step.
    h->prev = h->cur;
    h->cur = h->body->getWorldTransform();
    WritePose(*h, h->cur);
  }
  RaiseEvents();
}

// Turns Bullet's contact manifolds into collider pairs in `current`. The manifold belongs to two
// collision objects; for a body, the child index in the contact point leads to the collider.
void BulletWorld::CollectPairs() {
  btDispatcher& d = *impl_->dispatcher;
  auto collider_of = [](const btCollisionObject* obj, int index) -> PhysicsColliderHandle* {
    if (obj->getUserIndex() == kUserCollider) {
      return static_cast<PhysicsColliderHandle*>(obj->getUserPointer());
    }
    if (obj->getUserIndex() != kUserBody) return nullptr;
    auto* body = static_cast<PhysicsBodyHandle*>(obj->getUserPointer());
    const btCompoundShape& cs = *body->compound;
    if (cs.getNumChildShapes() == 0) return nullptr;
    // An index outside the compound falls back to the first child, so the contact still maps to a
    // collider of that body.
    if (index < 0 || index >= cs.getNumChildShapes()) index = 0;
    return static_cast<PhysicsColliderHandle*>(cs.getChildShape(index)->getUserPointer());
  };
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btManifoldPoint& p0 = m->getContactPoint(0);
    PhysicsColliderHandle* a = collider_of(m->getBody0(), p0.m_index0);
    PhysicsColliderHandle* b = collider_of(m->getBody1(), p0.m_index1);
    if (!a || !b || a == b) continue;
    if (a->owner && a->owner == b->owner) continue;  // parts of one body
    if (!a->owner && !b->owner) continue;            // nothing moves
    const PairKey key = MakeKey(a, b);
    bool touching = impl_->touching.count(key) > 0;
    // Manifolds also hold points that are close but still apart, with a positive distance. A new
    // pair needs a distance of 0 or less; one that touched in the last step stays while a point
    // remains. A gap of 0.01 therefore starts no contact but does not end one, which stops a
    // jittering pair from raising event after event.
    for (int k = 0; k < n && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= 0;
    if (touching) impl_->current[key] = a->trigger || b->trigger;
  }
}

// Queues an event for pairs that were not touching after the last step, then makes this step's set
// the reference. A pair that ends drops out without an event and counts as new if it returns.
void BulletWorld::RaiseEvents() {
  std::unordered_set<PairKey, PairHash> next;
  next.reserve(impl_->current.size());
  for (const auto& [key, trigger] : impl_->current) {
    next.insert(key);
    if (impl_->touching.count(key)) continue;
    runtime_.QueueContact(key.first->collider->game_object(), key.second->collider->game_object(),
                          trigger);
  }
  impl_->touching.swap(next);
}

// Looks for an ancestor that was moved earlier in the same pass. This relies on dynamic_order
// having parents first and on teleported_ being cleared at the start of the pass.
bool BulletWorld::RidesOnTeleported(const GameObject& o) const {
  if (teleported_.empty()) return false;
  for (const GameObject* p = o.parent(); p; p = p->parent()) {
    if (std::find(teleported_.begin(), teleported_.end(), p) != teleported_.end()) return true;
  }
  return false;
}

// Runs as an update hook and shows each active dynamic body between its last two simulated poses.
// Only the game object changes; Step puts the simulated pose back before it simulates.
void BulletWorld::Interpolate() {
  teleported_.clear();
  const TimeState& t = runtime_.time();
  // How far the time has run past the last fixed step: time 1.01, fixed_time 1.00 and a step of
  // 0.02 give 0.5, halfway from prev to cur.
  const double alpha = std::clamp((t.time - t.fixed_time) / t.fixed_step, 0.0, 1.0);
  for (PhysicsBodyHandle* h : impl_->dynamic_order) {
    if (h->kinematic) continue;
    GameObject& o = h->rb->game_object();
    if (!o.ActiveInHierarchy()) continue;
    // Checked before the blend, which would otherwise overwrite a move made by game code since the
    // last write.
    if (MovedByCode(*h) || RidesOnTeleported(o)) {
      TeleportHandle(*h, ObjectBodyPose(o, h->com));
      WritePose(*h, h->cur);
      teleported_.push_back(&o);
      continue;
    }
    btTransform p;
    p.setOrigin(h->prev.getOrigin().lerp(h->cur.getOrigin(), alpha));
    p.setRotation(h->prev.getRotation().slerp(h->cur.getRotation(), alpha));
    WritePose(*h, p);
  }
}

// --- queries and forces ---------------------------------------------------------------------------

Vec3 BulletWorld::Velocity(const Rigidbody& rb) {
  return rb.handle_ ? ToGlm(rb.handle_->body->getLinearVelocity()) : Vec3(0.0f);
}
void BulletWorld::SetVelocity(Rigidbody& rb, const Vec3& v) {
  // A kinematic body gets its velocity from its motion, so a value set here is ignored. The same
  // check guards the other setters and forces.
  if (!rb.handle_ || rb.handle_->kinematic) return;
  rb.handle_->body->setLinearVelocity(ToBt(v));
  // Bullet does not integrate a sleeping body, so it has to be woken for the new velocity to show.
  rb.handle_->body->activate(true);
}
Vec3 BulletWorld::AngularVelocity(const Rigidbody& rb) {
  return rb.handle_ ? ToGlm(rb.handle_->body->getAngularVelocity()) : Vec3(0.0f);
}
void BulletWorld::SetAngularVelocity(Rigidbody& rb, const Vec3& w) {
  if (!rb.handle_ || rb.handle_->kinematic) return;
  rb.handle_->body->setAngularVelocity(ToBt(w));
  rb.handle_->body->activate(true);
}
void BulletWorld::AddForce(Rigidbody& rb, const Vec3& f, bool impulse) {
  if (!rb.handle_ || rb.handle_->kinematic) return;
  if (impulse) rb.handle_->body->applyCentralImpulse(ToBt(f));
  else rb.handle_->body->applyCentralForce(ToBt(f));
  rb.handle_->body->activate(true);
}
void BulletWorld::AddTorque(Rigidbody& rb, const Vec3& tq, bool impulse) {
  if (!rb.handle_ || rb.handle_->kinematic) return;
  if (impulse) rb.handle_->body->applyTorqueImpulse(ToBt(tq));
  else rb.handle_->body->applyTorque(ToBt(tq));
  rb.handle_->body->activate(true);
}
void BulletWorld::Teleport(Rigidbody& rb, const Vec3& position, const Quat& rotation) {
  if (!rb.handle_) return;
  PhysicsBodyHandle& h = *rb.handle_;
  // `position` is that of the object, so the turned centre of mass is added to get the body's
  // pose.
  TeleportHandle(h, btTransform(ToBt(rotation), ToBt(position + rotation * h.com)));
  if (!h.kinematic) WritePose(h, h.cur);
  // What rides on it goes along.
  const GameObject* moved = &rb.game_object();
  for (PhysicsBodyHandle* other : impl_->dynamic_order) {
    if (other == &h || other->kinematic) continue;
    GameObject& o = other->rb->game_object();
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
      if (p != moved) continue;
      // WritePose above has already moved the child objects along with their parent, so a rider's
      // body just takes the pose its object has now.
      TeleportHandle(*other, ObjectBodyPose(o, other->com));
      WritePose(*other, other->cur);
      break;
    }
  }
}

// Finds the nearest solid; triggers are passed through. `direction` may have any length above
// zero, `hit` may be null when just the answer matters, and `hit` is left untouched on a miss.
bool BulletWorld::Raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                          RaycastHit* hit, const Rigidbody* ignore) {
  // Lets the ray see colliders added or changed since the last step.
  Flush();
  const float len = glm::length(direction);
  if (len <= 0 || max_distance <= 0) return false;
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * max_distance);
  const btCollisionObject* self = ignore && ignore->handle_ ? ignore->handle_->body.get() : nullptr;
  SolidRayCallback cb(from, to, self);
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit) {
    hit->point = ToGlm(cb.m_hitPointWorld);
    hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    // The fraction is of the whole ray, which is max_distance long: 0.25 of 40 is 10.
    hit->distance = static_cast<float>(cb.m_closestHitFraction) * max_distance;
    PhysicsColliderHandle* c = nullptr;
    const btCollisionObject* obj = cb.m_collisionObject;
    if (obj->getUserIndex() == kUserCollider) {
      c = static_cast<PhysicsColliderHandle*>(obj->getUserPointer());
    } else if (obj->getUserIndex() == kUserBody) {
      auto* b = static_cast<PhysicsBodyHandle*>(obj->getUserPointer());
      for (PhysicsColliderHandle* bc : b->colliders) {
        if (!bc->trigger) {
          c = bc;
          break;
        }
      }
    }
    hit->collider = c ? c->collider : nullptr;
    hit->object = c ? &c->collider->game_object() : nullptr;
  }
  return true;
}

std::unique_ptr<PhysicsVehicle> BulletWorld::CreateVehicle(Rigidbody& chassis,
                                                           const std::vector<VehicleWheelDesc>& wheels,
                                                           const VehicleTuning& tuning) {
  // Settles the centre of mass and the body settings, which the wheel positions are computed from.
  Flush();
  if (!chassis.handle_) return nullptr;
  PhysicsBodyHandle& h = *chassis.handle_;
  auto v = std::make_unique<BulletVehicle>(*this, h, wheels, tuning);
  // The caller owns the vehicle and the body keeps a raw pointer. The vehicle's destructor takes
  // itself off this list, and RemoveBody orphans it if the chassis goes first.
  h.vehicles.push_back(v.get());
  h.body->forceActivationState(DISABLE_DEACTIVATION);
  return v;
}

namespace {
// Registers this backend during static initialisation; the variable exists just to run the call.
[[maybe_unused]] const bool kRegistered = Physics::RegisterBackend(
    [](Runtime& rt) -> std::unique_ptr<PhysicsWorld> { return std::make_unique<BulletWorld>(rt); });
}  // namespace

}  // namespace md
