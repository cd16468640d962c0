/*
 * Declares the PhysicsWorld implementation whose work is done by Bullet. Calls arrive through the
 * overridden interface with Rigidbody and Collider components, while most private helpers take the
 * matching body and collider handles. The class keeps its Bullet-side state behind Impl, so this
 * header includes no Bullet header itself.
 */
#pragma once
// The Bullet backend of platform/physics.h. Linked into a program, it registers itself as the
// physics backend; nothing outside app/ and the tests needs this header.

#include "platform/physics.h"

#include <memory>
#include <vector>

// Declarations are enough because the class names these types only through a pointer and a
// reference; using one by value here would need the full Bullet header.
class btDynamicsWorld;
class btTransform;

namespace md {

class BulletWorld final : public PhysicsWorld {
 public:
  explicit BulletWorld(Runtime& runtime);
  // Must be defined where Impl is complete, because destroying the unique_ptr<Impl> needs the full
  // type.
  ~BulletWorld() override;

  void Step(double dt) override;

  void AddBody(Rigidbody& body) override;
  void RemoveBody(Rigidbody& body) override;
  void BodyChanged(Rigidbody& body) override;
  void AddCollider(Collider& collider) override;
  void RemoveCollider(Collider& collider) override;
  void ColliderChanged(Collider& collider) override;

  Vec3 Velocity(const Rigidbody& body) override;
  void SetVelocity(Rigidbody& body, const Vec3& v) override;
  Vec3 AngularVelocity(const Rigidbody& body) override;
  void SetAngularVelocity(Rigidbody& body, const Vec3& w) override;
  void AddForce(Rigidbody& body, const Vec3& force, bool impulse) override;
  void AddTorque(Rigidbody& body, const Vec3& torque, bool impulse) override;
  void Teleport(Rigidbody& body, const Vec3& position, const Quat& rotation) override;
  bool Raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit* hit,
               const Rigidbody* ignore) override;
  std::unique_ptr<PhysicsVehicle> CreateVehicle(Rigidbody& chassis,
                                                const std::vector<VehicleWheelDesc>& wheels,
                                                const VehicleTuning& tuning) override;
  void SetGravity(const Vec3& g) override;
  size_t BodyCount() const override;
  size_t ColliderCount() const override;

  btDynamicsWorld* dynamics();
  double substep() const { return substep_; }

 private:
  struct Impl;

  void Flush();
  void MarkDirty(PhysicsColliderHandle& h);
  void ForgetPairs(PhysicsColliderHandle* h);
  void DetachCollider(PhysicsColliderHandle& h);
  void AttachCollider(PhysicsColliderHandle& h);
  void ApplyBodySettings(PhysicsBodyHandle& h, bool place);
  void UpdateMass(PhysicsBodyHandle& h);
  void RefreshBounds(PhysicsBodyHandle& h);
  void TeleportHandle(PhysicsBodyHandle& h, const btTransform& t);
  void CollectPairs();
  void RaiseEvents();
  void Interpolate();
  bool RidesOnTeleported(const GameObject& o) const;

  // Held by reference, so the runtime must outlive this world.
  Runtime& runtime_;
  std::unique_ptr<Impl> impl_;
  uint64_t interpolate_hook_ = 0;
  double substep_ = 0.01;
  // Non-owning pointers: an entry does not keep its object alive and must not be dereferenced
  // after that object is destroyed.
  std::vector<const GameObject*> teleported_;  // this pass
};

}  // namespace md
