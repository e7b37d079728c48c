#pragma once
// A collider's shape resolved into world space, the form every query and test works on.

#include <vector>

#include "platform/core/Transform.h"
#include "platform/math/Bounds.h"
#include "platform/physics/Collider.h"

namespace platform {

struct WorldShape {
    ColliderShape kind = ColliderShape::Box;
    Vec3 center{0.0f};            ///< box, sphere and capsule centre
    Quat rotation{1, 0, 0, 0};    ///< box orientation
    Vec3 halfExtents{0.0f};       ///< box half size
    Vec3 a{0.0f}, b{0.0f};        ///< capsule segment ends (both the centre for a sphere)
    float radius = 0.0f;          ///< sphere and capsule radius
    std::vector<Vec3> triangles;  ///< mesh: three world points per triangle

    Bounds ComputeBounds() const;
};

/// The world-space shape of a collider as its fields and transform give it now.
inline void ComputeWorldShape(const Collider& collider, WorldShape& out) { collider.ComputeShape(out); }

/// A capsule's world shape from local centre, height, radius and axis (0 x, 1 y, 2 z); non-finite fields read
/// as zero.
void ComputeCapsuleShape(const Transform& t, const Vec3& center, float height, float radius, int axis, WorldShape& out);

}  // namespace platform
