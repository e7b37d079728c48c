#pragma once

#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider final : public Collider {
    PLATFORM_COMPONENT(SphereCollider)

    ShapeField<Vec3> center{Vec3(0.0f)};  ///< [Units: m, local]
    ShapeField<float> radius = 0.5f;  ///< [Limit: >= 0] [Units: m, scaled by the largest axis of the object's scale]

    static void Describe(auto& f) {
        Collider::Describe(f);
        f.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius).AtLeast(0);
    }

    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    void ComputeShape(WorldShape& out) const override;
};

}  // namespace platform
