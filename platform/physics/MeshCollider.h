#pragma once

#include "platform/physics/Collider.h"

namespace platform {

/// Triangle mesh for level geometry. Indices that do not name a vertex drop their triangle (logged once when
/// the collider is enabled). Queries notice a new vertex or index count, or a moved first or last vertex, by
/// themselves; after editing other vertices in place, call ShapeChanged().
class MeshCollider final : public Collider {
    PLATFORM_COMPONENT(MeshCollider)

    std::vector<Vec3> vertices;  ///< [Units: m, local]
    std::vector<int> triangles;  ///< three vertex indices per triangle

    static void Describe(auto& f) {
        Collider::Describe(f);
        f.Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles);
    }

    ColliderShape Shape() const override { return ColliderShape::Mesh; }
    void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    void ComputeShape(WorldShape& out) const override;
    /// Number of triangles whose three indices are valid.
    int ValidTriangleCount() const;

    void OnEnable() override;
};

}  // namespace platform
