#pragma once
// Collision shapes on scene objects. A collider takes part in queries, triggers and the simulation while it is
// enabled and its object is active; its layer is its object's layer. Colliders on an object and on children
// without a rigid body of their own make one body with the nearest rigid body above them.
//
// Shape fields are in the object's local space; the object's scale applies (a sphere takes the largest axis).
// Shape fields and the trigger flag written from code are seen by the next query and the next step (they are
// ShapeFields: read as their value, written as a whole).

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Bounds.h"
#include "platform/physics/ShapeField.h"

namespace platform {

class RigidBody;

/// The content limit of a capsule's height: at least twice its radius (its two caps). A shorter one is a content
/// fault; the height is taken as twice the radius, which is the shape it has anyway.
void CheckCapsuleHeight(ShapeField<float>& height, float radius, ReadContext& ctx);
struct WorldShape;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
    PLATFORM_COMPONENT(Collider)

    /// Reports overlaps through trigger callbacks instead of colliding.
    ShapeField<bool> isTrigger = false;

    static void Describe(auto& f) { f.Field("isTrigger", &Collider::isTrigger); }

    virtual ColliderShape Shape() const = 0;
    /// World-space axis-aligned box around the shape.
    Bounds WorldBounds() const;
    /// Appends the shape's surface as world-space triangles (indices into vertices, three per triangle):
    /// 12 for a box, a coarse mesh for spheres and capsules, the mesh's own triangles for a mesh collider,
    /// nothing for a capsule mover. Outward normals are cross(b - a, c - a). Level builders usually skip
    /// triggers and colliders whose AttachedBody() is dynamic.
    virtual void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
    /// The object's layer (0-31).
    int Layer() const;
    /// The rigid body this collider belongs to: the nearest enabled one on its object or above it, or null.
    /// Follows reparenting and bodies switched on or off.
    RigidBody* AttachedBody() const;
    /// Tells physics at once that a shape field (centre, size, radius, ...) or the trigger flag changed. Optional:
    /// queries notice field writes by themselves.
    void ShapeChanged();

    /// The shape resolved into world space from the fields and the transform as they are now.
    virtual void ComputeShape(WorldShape& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace platform
