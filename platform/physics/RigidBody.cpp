#include "platform/physics/RigidBody.h"

namespace platform {

Vec3 RigidBody::Velocity() const { return Vec3(0.0f); }
void RigidBody::SetVelocity(const Vec3&) {}
Vec3 RigidBody::AngularVelocity() const { return Vec3(0.0f); }
void RigidBody::SetAngularVelocity(const Vec3&) {}
void RigidBody::SetKinematic(bool kinematic) { isKinematic = kinematic; }
void RigidBody::SetUseGravity(bool use) { useGravity = use; }
void RigidBody::SetMass(float kilograms) { mass = kilograms; }
void RigidBody::SetDrag(float linear, float angular) {
    drag = linear;
    angularDrag = angular;
}
void RigidBody::SetConstraints(int bodyConstraints) { constraints = bodyConstraints; }
Vec3 RigidBody::WorldCenterOfMass() const { return Vec3(0.0f); }
void RigidBody::AddForce(const Vec3&, ForceMode) {}
void RigidBody::AddTorque(const Vec3&, ForceMode) {}
void RigidBody::AddForceAtPosition(const Vec3&, const Vec3&, ForceMode) {}
void RigidBody::AddExplosionForce(float, const Vec3&, float, float, ForceMode) {}
void RigidBody::Sleep() {}
void RigidBody::WakeUp() {}
bool RigidBody::IsSleeping() const { return false; }
void RigidBody::MovePosition(const Vec3&) {}
void RigidBody::MoveRotation(const Quat&) {}
void RigidBody::OnEnable() {}
void RigidBody::OnDisable() {}
void RigidBody::OnDestroy() {}

}  // namespace platform
