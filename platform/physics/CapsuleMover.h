#pragma once
// A character's upright capsule that moves by collide-and-slide against solid colliders. It is itself a
// collider (a capsule along the world up axis) for queries and triggers. It has no gravity of its own: callers
// add falling to the displacement. Writing the object's transform teleports it. Disabled, it collides with
// nothing and moves nothing. Dynamic bodies it walks into are pushed ahead along the ground at the speed of its
// move (whatever their mass, as a kinematic capsule would); it stops at them for that move.

#include "platform/physics/Collider.h"

namespace platform {

enum MoverFlags : int {
    kMoverNone = 0,
    kMoverSides = 1 << 0,
    kMoverAbove = 1 << 1,
    kMoverBelow = 1 << 2,
};

class CapsuleMover final : public Collider {
    PLATFORM_COMPONENT(CapsuleMover)

    ShapeField<Vec3> center{Vec3(0.0f, 1.0f, 0.0f)};  ///< [Units: m, local]
    ShapeField<float> height = 2.0f;                  ///< end to end, caps included. [Limit: >= 2 * radius] [Units: m]
    ShapeField<float> radius = 0.5f;                  ///< [Limit: > 0] [Units: m]
    float stepOffset = 0.3f;   ///< highest ledge climbed without a jump. [Limit: >= 0] [Units: m]
    float slopeLimit = 45.0f;  ///< steepest walkable slope. [Limit: 0-90] [Units: degrees]
    float skinWidth = 0.01f;   ///< gap kept to what it touches. [Limit: > 0] [Units: m]

    static void Describe(auto& f) {
        Collider::Describe(f);
        f.Field("center", &CapsuleMover::center)
            .Field("height", &CapsuleMover::height)
            .AtLeast(0)
            .Field("radius", &CapsuleMover::radius)
            .Above(0)
            .Field("stepOffset", &CapsuleMover::stepOffset)
            .AtLeast(0)
            .Field("slopeLimit", &CapsuleMover::slopeLimit)
            .Range(0, 90)
            .Field("skinWidth", &CapsuleMover::skinWidth)
            .Above(0)
            .Check([](CapsuleMover& m, ReadContext& ctx) { CheckCapsuleHeight(m.height, m.radius, ctx); })
            .SingleInstance();
    }

    /// Moves by displacement (world, metres), sliding along what it meets; returns MoverFlags for the sides
    /// touched during this move. Non-finite input is refused with a log line.
    int Move(const Vec3& displacement);
    /// Touched walkable ground during the last move.
    bool IsGrounded() const { return (flags_ & kMoverBelow) != 0; }
    int CollisionFlags() const { return flags_; }
    /// Displacement actually made by the last move over the frame time it took. [Units: m/s]
    Vec3 Velocity() const { return velocity_; }

    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    void ComputeShape(WorldShape& out) const override;
    void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

private:
    int flags_ = kMoverNone;
    Vec3 velocity_{0.0f};
};

}  // namespace platform
