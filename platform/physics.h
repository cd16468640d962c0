#pragma once
// 3D physics as game code sees it: rigid bodies, colliders (solid or trigger volumes), ray casts
// and raycast vehicles.
//
//   Rigidbody   on an object that moves under physics (dynamic) or is moved by code (kinematic).
//   Collider    BoxCollider, SphereCollider, CapsuleCollider. A collider belongs to the nearest
//               Rigidbody on its object or above it; without one it is static level geometry.
//               A trigger collider (isTrigger) does not push anything; it reports entries.
//
// Events (the runtime's promise): each fixed step the world simulates, then reports the pairs
// that started touching during that step — OnCollisionEnter for two solid colliders,
// OnTriggerEnter when one of them is a trigger — to the components of both colliders' objects,
// with the other collider's object. A pair keeps touching until the backend drops its contact
// points, so a car resting against a wall is one contact, not one per step. Pairs that involve no
// moving body (static against static) report nothing. A collider switched off, hidden or
// destroyed leaves the world at once and forgets its pairs: shown again, it reports anew.
//
// Transforms. Code may move any object; the world picks that up at the next step (a dynamic body
// is teleported, keeping its velocity; a kinematic body sweeps to the new pose so what it pushes
// is pushed). After each step the world writes the bodies' poses back; between steps it writes
// poses interpolated to the frame's time, so motion is smooth at any frame rate.
//
// The world of a runtime is made on first use by the backend linked into the program
// (platform/bullet). A program without one gets no world: colliders stay inert.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/runtime.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace md {

class Rigidbody;
class Collider;
struct PhysicsBodyHandle;
struct PhysicsColliderHandle;

struct RaycastHit {
  GameObject* object = nullptr;  // the collider's object
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
};

// What a collider looks like to the backend, in its object's frame (scale applied).
struct ColliderShape {
  enum class Kind { kBox, kSphere, kCapsule };
  Kind kind = Kind::kBox;
  Vec3 center{0.0f};
  Vec3 half_extents{0.5f};  // box
  float radius = 0.5f;      // sphere, capsule
  float height = 2.0f;      // capsule, end to end
  int axis = 1;             // capsule: 0 x, 1 y, 2 z
};

// Raycast-vehicle set-up, in the chassis object's frame.
struct VehicleWheelDesc {
  Vec3 connection{0.0f};  // where the suspension is fixed to the chassis
  bool front = false;
};
struct VehicleTuning {
  float wheel_radius = 0.4f;
  float suspension_rest_length = 0.35f;
  float suspension_stiffness = 30.0f;   // per unit of chassis mass
  float suspension_damping = 4.0f;      // relaxation
  float suspension_compression = 3.0f;
  float max_suspension_travel = 0.3f;   // metres
  float friction_slip = 2.0f;
  float roll_influence = 0.05f;         // 0: no roll from side forces, 1: full
  float max_suspension_force = 60000.0f;
};
struct WheelState {
  bool in_contact = false;
  Vec3 position{0.0f};  // wheel centre, world
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float skid = 1.0f;    // 1 full grip .. 0 sliding
  float suspension_length = 0.0f;
};

// One raycast vehicle on a dynamic Rigidbody, made by PhysicsWorld::CreateVehicle.
class PhysicsVehicle {
 public:
  virtual ~PhysicsVehicle() = default;
  // False once its chassis left the world (hidden or destroyed): make a new one then.
  virtual bool Alive() const = 0;
  virtual size_t WheelCount() const = 0;
  virtual void SetSteering(size_t wheel, float radians) = 0;  // positive turns right
  virtual void SetEngineForce(size_t wheel, float newtons) = 0;
  virtual void SetBrake(size_t wheel, float newtons) = 0;
  virtual WheelState Wheel(size_t wheel) const = 0;
  // Signed speed along the chassis' forward axis, metres per second.
  virtual float ForwardSpeed() const = 0;
};

class PhysicsWorld : public PhysicsStepper {
 public:
  ~PhysicsWorld() override = default;

  // Components call these from their enable/disable hooks and setters.
  virtual void AddBody(Rigidbody& body) = 0;
  virtual void RemoveBody(Rigidbody& body) = 0;
  virtual void BodyChanged(Rigidbody& body) = 0;  // kinematic switch, mass, gravity, ...
  virtual void AddCollider(Collider& collider) = 0;
  virtual void RemoveCollider(Collider& collider) = 0;
  virtual void ColliderChanged(Collider& collider) = 0;  // size, trigger flag

  virtual Vec3 Velocity(const Rigidbody& body) = 0;
  virtual void SetVelocity(Rigidbody& body, const Vec3& v) = 0;
  virtual Vec3 AngularVelocity(const Rigidbody& body) = 0;  // radians per second, world
  virtual void SetAngularVelocity(Rigidbody& body, const Vec3& w) = 0;
  virtual void AddForce(Rigidbody& body, const Vec3& force, bool impulse) = 0;
  virtual void AddTorque(Rigidbody& body, const Vec3& torque, bool impulse) = 0;
  // Moves a body (and what it carries) to a pose now, without sweeping; keeps velocities.
  virtual void Teleport(Rigidbody& body, const Vec3& position, const Quat& rotation) = 0;

  // Closest solid collider along the ray (triggers are skipped), ignoring the colliders of
  // `ignore` if given.
  virtual bool Raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                       RaycastHit* hit, const Rigidbody* ignore = nullptr) = 0;

  virtual std::unique_ptr<PhysicsVehicle> CreateVehicle(Rigidbody& chassis,
                                                        const std::vector<VehicleWheelDesc>& wheels,
                                                        const VehicleTuning& tuning) = 0;

  virtual void SetGravity(const Vec3& g) = 0;
  // Bodies of the world (for tests and benchmarks).
  virtual size_t BodyCount() const = 0;
  virtual size_t ColliderCount() const = 0;
};

class Physics {
 public:
  using Factory = std::function<std::unique_ptr<PhysicsWorld>(Runtime&)>;
  // The backend registers itself at static initialisation.
  static bool RegisterBackend(Factory factory);
  static bool HasBackend();

  // The current runtime's world, made on first use (and plugged into the runtime's fixed step);
  // nullptr without a backend or a runtime.
  static PhysicsWorld* World();
  // The world if it exists already (hooks that only release what they hold).
  static PhysicsWorld* ExistingWorld();

  static bool Raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                      RaycastHit* hit, const Rigidbody* ignore = nullptr);
};

class Rigidbody : public Component {
 public:
  static void Describe(ClassBuilder<Rigidbody>& c);

  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  // Offset of the centre of mass from the object's origin, in its frame. Vehicles sit lower
  // than their boxes suggest, which keeps them on their wheels.
  Vec3 centerOfMass{0.0f};
  // Continuous collision for fast bodies: the swept sphere radius (0 off).
  float ccdRadius = 0.0f;

  // The kinematic switch: a kinematic body no longer moves under physics.
  void SetKinematic(bool kinematic);
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angular_velocity() const;
  void SetAngularVelocity(const Vec3& w);
  void AddForce(const Vec3& force);
  void AddImpulse(const Vec3& impulse);
  void AddTorque(const Vec3& torque);
  void MovePosition(const Vec3& position, const Quat& rotation);
  // Re-reads mass, drag and the rest after code changed them.
  void Changed();

  void OnEnable() override;
  void OnDisable() override;

  PhysicsBodyHandle* handle_ = nullptr;  // the backend's record while in the world
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.0f};

  virtual ColliderShape Shape() const = 0;
  // The Rigidbody this collider moves with (nearest live one on its object or above it).
  Rigidbody* AttachedRigidbody() const;
  // Re-reads size and the trigger flag after code changed them.
  void Changed();

  void OnEnable() override;
  void OnDisable() override;

  PhysicsColliderHandle* handle_ = nullptr;

 protected:
  template <typename T>
  static void DescribeCollider(ClassBuilder<T>& c) {
    c.template Field<bool>("isTrigger", &T::isTrigger);
    c.template Field<Vec3>("center", &T::center);
  }
};

class BoxCollider : public Collider {
 public:
  static void Describe(ClassBuilder<BoxCollider>& c);
  Vec3 size{1.0f};
  ColliderShape Shape() const override;
};

// The box around an object's solid box colliders (triggers left out), in the object's own frame;
// nullopt when it has none. Vehicles are measured with it (the camera, the autopilot).
struct LocalBox {
  Vec3 min, max;
};
std::optional<LocalBox> SolidBoxBounds(const GameObject& object);

class SphereCollider : public Collider {
 public:
  static void Describe(ClassBuilder<SphereCollider>& c);
  float radius = 0.5f;
  ColliderShape Shape() const override;
};

class CapsuleCollider : public Collider {
 public:
  static void Describe(ClassBuilder<CapsuleCollider>& c);
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // 0 x, 1 y, 2 z
  ColliderShape Shape() const override;
};

}  // namespace md
