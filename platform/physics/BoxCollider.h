#pragma once

#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider final : public Collider {
    PLATFORM_COMPONENT(BoxCollider)

    ShapeField<Vec3> center{Vec3(0.0f)};  ///< [Units: m, local]
    ShapeField<Vec3> size{Vec3(1.0f)};    ///< full size on each local axis. [Limit: >= 0] [Units: m]

    static void Describe(auto& f) {
        Collider::Describe(f);
        f.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size).AtLeast(0);
    }

    ColliderShape Shape() const override { return ColliderShape::Box; }
    void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    void ComputeShape(WorldShape& out) const override;
};

}  // namespace platform
