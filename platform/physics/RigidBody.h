#pragma once
// A simulated body. One per object; it takes in the colliders on its object and on children that have no
// body of their own. Dynamic bodies move their object after every physics step; kinematic bodies follow
// their object's transform and push dynamic bodies without being pushed.

#include <cstdint>

#include "platform/core/Component.h"

namespace platform {

enum class ForceMode {
    Force,           ///< mass * distance / time^2, applied over the step
    Impulse,         ///< mass * distance / time, at once
    VelocityChange,  ///< distance / time, at once, mass ignored
    Acceleration,    ///< distance / time^2, over the step, mass ignored
};

/// Axes a body may not move along or turn about.
enum BodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 1,
    kFreezePositionY = 1 << 2,
    kFreezePositionZ = 1 << 3,
    kFreezeRotationX = 1 << 4,
    kFreezeRotationY = 1 << 5,
    kFreezeRotationZ = 1 << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody final : public Component {
    PLATFORM_COMPONENT(RigidBody)

    float mass = 1.0f;          ///< [Limit: > 0] [Units: kg]
    float drag = 0.0f;          ///< linear damping. [Limit: >= 0] [Units: 1/s]
    float angularDrag = 0.05f;  ///< [Limit: >= 0] [Units: 1/s]
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = kFreezeNone;  ///< BodyConstraints bits

    static void Describe(auto& f) {
        f.Field("mass", &RigidBody::mass)
            .Above(0)
            .Field("drag", &RigidBody::drag)
            .AtLeast(0)
            .Field("angularDrag", &RigidBody::angularDrag)
            .AtLeast(0)
            .Field("useGravity", &RigidBody::useGravity)
            .Field("isKinematic", &RigidBody::isKinematic)
            .Field("constraints", &RigidBody::constraints)
            .SingleInstance();
    }

    // ---- State ----
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    /// Radians per second about each world axis.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    /// Switches between kinematic and dynamic; a body turned dynamic starts at rest.
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool use);
    void SetMass(float kilograms);
    void SetDrag(float linear, float angular);
    void SetConstraints(int bodyConstraints);
    /// World centre of mass.
    Vec3 WorldCenterOfMass() const;

    // ---- Forces (non-finite input is refused with a log line) ----
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    /// A push away from center, falling off linearly with distance to the body's nearest surface point, zero
    /// beyond radius (radius <= 0: no fall-off). upwardsModifier moves the push origin that far below center,
    /// which lifts what it throws.
    void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // ---- Sleep ----
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // ---- Kinematic motion: reaches the pose at the next step, pushing what is in the way ----
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The physics world's record of this body while it is enabled; for platform/physics only.
    void* native_ = nullptr;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::ForceMode, "Force", "Impulse", "VelocityChange", "Acceleration")
