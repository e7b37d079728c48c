/*
 * Turns collider fields and the object's transform into a world-space WorldShape, and derives
 * bounds and triangle meshes from it. The ComputeShape methods apply the object's scale and keep
 * non-finite input out: boxes, spheres and capsules take a bad field as zero, while meshes drop
 * the triangle. Bounds and triangles come from a shape resolved afresh on each call, so nothing is
 * cached here. Enabling a collider registers it with PhysicsWorld, and disabling or destroying it
 * takes it out again; a mesh collider checks its indices before it registers.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/math/Format.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WorldShape.h"

namespace platform {

void CheckCapsuleHeight(ShapeField<float>& height, float radius, ReadContext& ctx) {
    // The negated comparison lets a NaN height or radius through unreported; ComputeCapsuleShape
    // later takes such a value as zero. With radius 0.5, a height of 0.6 is reported and raised to
    // 1.
    if (!(height < 2.0f * radius)) return;
    ctx.Error("height " + FormatGeneral(height.Get()) + " is less than twice the radius " + FormatGeneral(radius) +
              "; taken as " + FormatGeneral(2.0f * radius));
    height = 2.0f * radius;
}

namespace {

float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// One bad component replaces the whole vector, so a centre with a NaN x falls back on all three
// axes.
Vec3 FiniteOr(const Vec3& v, const Vec3& fallback) { return IsFinite(v) ? v : fallback; }

// A coarse sphere-swept segment: rings of 8 around the axis, caps of two rings each.
void AppendCapsuleMesh(const Vec3& a, const Vec3& b, float r, std::vector<Vec3>& vertices, std::vector<int>& indices) {
    constexpr int kSides = 8;
    Vec3 axis = b - a;
    float len = Length(axis);
    // A sphere passes a equal to b, which gives no direction to normalise, so world up is used.
    Vec3 up = len > kNormaliseEpsilon ? axis / len : kVec3Up;
    // The second vector of the cross product must not be nearly parallel to up, or the result
    // shrinks towards zero and loses its direction. A steep axis therefore crosses with world
    // right instead.
    Vec3 side = std::fabs(up.y) < 0.9f ? Normalize(Cross(up, kVec3Up)) : Normalize(Cross(up, kVec3Right));
    Vec3 fwd = Cross(up, side);
    // Ring heights: bottom pole, two rings on the lower cap, two on the upper cap, top pole.
    struct Ring {
        Vec3 origin;
        float along, width;
    };
    const float s45 = 0.70710678f;
    // The 45-degree rings sit at 0.707 r along the axis with the same width, which puts them on
    // the cap's surface. For a sphere the two full-width rings coincide and the band between them
    // has no area.
    const Ring rings[] = {{a, -r * s45, r * s45}, {a, 0.0f, r}, {b, 0.0f, r}, {b, r * s45, r * s45}};
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a - up * r);
    for (const Ring& ring : rings) {
        for (int i = 0; i < kSides; ++i) {
            float t = 2.0f * kPi * static_cast<float>(i) / kSides;
            vertices.push_back(ring.origin + up * ring.along + (side * std::cos(t) + fwd * std::sin(t)) * ring.width);
        }
    }
    vertices.push_back(b + up * r);
    // One bottom pole and four rings of eight come first, so the top pole is base + 33.
    const int top = base + 1 + 4 * kSides;
    for (int i = 0; i < kSides; ++i) {
        int j = (i + 1) % kSides;
        // The bottom fan takes j before i and the top fan i before j; this keeps the normals of
        // both outward.
        indices.insert(indices.end(), {base, base + 1 + j, base + 1 + i});
        for (int ring = 0; ring < 3; ++ring) {
            int lo = base + 1 + ring * kSides, hi = lo + kSides;
            indices.insert(indices.end(), {lo + i, lo + j, hi + i, hi + i, lo + j, hi + j});
        }
        int last = base + 1 + 3 * kSides;
        indices.insert(indices.end(), {top, last + i, last + j});
    }
}

}  // namespace

Bounds WorldShape::ComputeBounds() const {
    switch (kind) {
        case ColliderShape::Box: {
            Mat3 m = glm::mat3_cast(rotation);
            Vec3 e{0.0f};
            // The columns of the matrix are the box's axes in world space, and their absolute
            // values add up to its reach along each world axis. A box with half extents of 0.5
            // turned 45 degrees about y reaches about 0.707 in x and z.
            for (int axis = 0; axis < 3; ++axis) e += glm::abs(m[axis]) * halfExtents[axis];
            return {center, e};
        }
        case ColliderShape::Sphere:
        case ColliderShape::Capsule: {
            Bounds bounds = Bounds::FromMinMax(glm::min(a, b), glm::max(a, b));
            bounds.Expand(radius);
            return bounds;
        }
        case ColliderShape::Mesh: {
            // Every triangle may have been dropped, and reading triangles[0] would then be out of
            // bounds; the result is a zero-size box at the object's position.
            if (triangles.empty()) return {center, Vec3(0.0f)};
            Vec3 lo = triangles[0], hi = triangles[0];
            for (const Vec3& p : triangles) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            return Bounds::FromMinMax(lo, hi);
        }
    }
    return {};
}

void ComputeCapsuleShape(const Transform& t, const Vec3& center, float height, float radius, int axis,
                         WorldShape& out) {
    const Vec3 scale = t.LossyScale();
    axis = Clamp(axis, 0, 2);
    const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
    out.kind = ColliderShape::Capsule;
    out.rotation = t.Rotation();
    out.triangles.clear();
    out.center = t.TransformPoint(FiniteOr(center, Vec3(0.0f)));
    // The radius grows with the larger scale across the axis, the height with the scale along it.
    // For height 2, radius 0.5, axis y and scale (1, 3, 2), the radius becomes 1 and half becomes
    // 3 - 1 = 2.
    out.radius = std::fabs(FiniteOr(radius, 0.0f)) * std::max(std::fabs(scale[o1]), std::fabs(scale[o2]));
    // half is the distance from the centre to each cap's centre. It stops at zero when the caps
    // use up the whole height, which leaves a sphere.
    const float half = std::max(0.0f, std::fabs(FiniteOr(height, 0.0f) * scale[axis]) * 0.5f - out.radius);
    Vec3 localAxis{0.0f};
    localAxis[axis] = 1.0f;
    const Vec3 dir = out.rotation * localAxis;
    out.a = out.center - dir * half;
    out.b = out.center + dir * half;
    out.halfExtents = Vec3(out.radius);
}

// ---- Collider ----

Bounds Collider::WorldBounds() const {
    WorldShape shape;
    ComputeWorldShape(*this, shape);
    return shape.ComputeBounds();
}

int Collider::Layer() const { return Owner().Layer(); }

RigidBody* Collider::AttachedBody() const {
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        RigidBody* rb = t->Owner().GetComponent<RigidBody>();
        // A disabled body is passed over and the walk goes on upwards, so the collider then
        // belongs to the next enabled body above.
        if (rb != nullptr && rb->Enabled()) return rb;
    }
    return nullptr;
}

void Collider::ShapeChanged() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->ColliderChanged(*this);
}

void Collider::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveCollider(*this);
}

// ---- Shapes ----

void BoxCollider::ComputeShape(WorldShape& out) const {
    const Transform& t = GetTransform();
    out.kind = ColliderShape::Box;
    out.rotation = t.Rotation();
    out.triangles.clear();
    out.center = t.TransformPoint(FiniteOr(center, Vec3(0.0f)));
    // The absolute value keeps extents positive under a mirrored scale or a negative size: size
    // (2, 1, 1) with scale (1, -3, 1) gives (1, 1.5, 0.5).
    out.halfExtents = glm::abs(FiniteOr(size, Vec3(0.0f)) * t.LossyScale()) * 0.5f;
    out.a = out.b = out.center;
    out.radius = 0.0f;
}

void SphereCollider::ComputeShape(WorldShape& out) const {
    const Transform& t = GetTransform();
    out.kind = ColliderShape::Sphere;
    out.rotation = t.Rotation();
    out.triangles.clear();
    out.center = t.TransformPoint(FiniteOr(center, Vec3(0.0f)));
    out.a = out.b = out.center;
    out.radius = std::fabs(FiniteOr(radius, 0.0f)) * MaxAbs(t.LossyScale());
    out.halfExtents = Vec3(out.radius);
}

void CapsuleCollider::ComputeShape(WorldShape& out) const {
    ComputeCapsuleShape(GetTransform(), center, height, radius, direction, out);
}

void MeshCollider::ComputeShape(WorldShape& out) const {
    const Transform& t = GetTransform();
    out.kind = ColliderShape::Mesh;
    out.rotation = t.Rotation();
    out.triangles.clear();
    const Mat4& m = t.LocalToWorldMatrix();
    const int n = static_cast<int>(vertices.size());
    out.triangles.reserve(triangles.size());
    // Comparing i + 2 with the size skips one or two leftover indices and avoids the unsigned wrap
    // that size() - 2 would give on an empty list.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int i0 = triangles[i], i1 = triangles[i + 1], i2 = triangles[i + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        const Vec3 p[3] = {vertices[i0], vertices[i1], vertices[i2]};
        if (!IsFinite(p[0]) || !IsFinite(p[1]) || !IsFinite(p[2])) continue;
        // The matrix already holds the scale. Corners are stored unshared, three in a row per
        // triangle, and AppendWorldTriangles relies on that when it simply counts its indices up.
        for (const Vec3& v : p) out.triangles.push_back(Vec3(m * Vec4(v, 1.0f)));
    }
    out.center = t.Position();
    out.a = out.b = out.center;
    out.radius = 0.0f;
}

void BoxCollider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    WorldShape s;
    ComputeWorldShape(*this, s);
    // Indices are offset by what the list already holds, so several colliders can append to the
    // same pair of lists.
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number choose the positive side in x, y and z; corner 5 is
        // (+, -, +). The face table below depends on this numbering.
        Vec3 corner{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        vertices.push_back(s.center + s.rotation * (corner * s.halfExtents));
    }
    // Outward normals are cross(b - a, c - a) for every triangle.
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    }
}

void SphereCollider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    WorldShape s;
    ComputeShape(s);
    AppendCapsuleMesh(s.center, s.center, s.radius, vertices, indices);
}

void CapsuleCollider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    WorldShape s;
    ComputeShape(s);
    AppendCapsuleMesh(s.a, s.b, s.radius, vertices, indices);
}

void MeshCollider::AppendWorldTriangles(std::vector<Vec3>& outVertices, std::vector<int>& indices) const {
    WorldShape s;
    ComputeWorldShape(*this, s);
    const int base = static_cast<int>(outVertices.size());
    outVertices.insert(outVertices.end(), s.triangles.begin(), s.triangles.end());
    for (int i = 0; i < static_cast<int>(s.triangles.size()); ++i) indices.push_back(base + i);
}

int MeshCollider::ValidTriangleCount() const {
    const int n = static_cast<int>(vertices.size());
    int count = 0;
    // Looks at indices only: a triangle with a non-finite vertex still counts here, though
    // ComputeShape leaves it out.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        if (triangles[i] >= 0 && triangles[i] < n && triangles[i + 1] >= 0 && triangles[i + 1] < n &&
            triangles[i + 2] >= 0 && triangles[i + 2] < n)
            ++count;
    }
    return count;
}

void MeshCollider::OnEnable() {
    const int total = static_cast<int>(triangles.size() / 3);
    const int valid = ValidTriangleCount();
    // Leftover indices are logged too: seven indices make two whole triangles and one that belongs
    // to none.
    if (valid != total || triangles.size() % 3 != 0) {
        Log::Error("Physics", "<color=red>Mesh collider has bad triangles</color> [" + Owner().Name() + "] " +
                                  std::to_string(total - valid) + " of " + std::to_string(total) +
                                  " name missing vertices and are dropped");
    }
    Collider::OnEnable();
}

}  // namespace platform
