#pragma once

#include "platform/physics/Collider.h"

namespace platform {

/// A cylinder with half-sphere ends along one local axis; height is end to end, caps included.
class CapsuleCollider final : public Collider {
    PLATFORM_COMPONENT(CapsuleCollider)

    ShapeField<Vec3> center{Vec3(0.0f)};  ///< [Units: m, local]
    ShapeField<float> radius = 0.5f;      ///< [Limit: >= 0] [Units: m]
    ShapeField<float> height =
        2.0f;                       ///< end to end; below 2 * radius the capsule is a sphere. [Limit: >= 0] [Units: m]
    ShapeField<int> direction = 1;  ///< local axis of the capsule: 0 x, 1 y, 2 z. [Limit: 0-2]

    static void Describe(auto& f) {
        Collider::Describe(f);
        f.Field("center", &CapsuleCollider::center)
            .Field("radius", &CapsuleCollider::radius)
            .AtLeast(0)
            .Field("height", &CapsuleCollider::height)
            .AtLeast(0)
            .Field("direction", &CapsuleCollider::direction)
            .Range(0, 2)
            .Check([](CapsuleCollider& c, ReadContext& ctx) { CheckCapsuleHeight(c.height, c.radius, ctx); });
    }

    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    void ComputeShape(WorldShape& out) const override;
};

}  // namespace platform
