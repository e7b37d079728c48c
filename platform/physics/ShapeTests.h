#pragma once
// Exact tests between world-space shapes, shared by the queries, the triggers, the capsule mover and the
// tests' brute-force references. No third-party headers.
//
// Conventions: a ray or cast that starts inside (or touching) a shape does not hit it; mesh triangles are hit
// from their front side only (outward normal cross(b - a, c - a)). Directions are unit vectors.

#include <cstddef>

#include "platform/physics/WorldShape.h"

namespace platform::shapes {

struct HitResult {
    float distance = 0.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    int triangle = -1;  ///< mesh triangle index, -1 for primitives
};

/// A shape that moves in a cast or is tested for overlap: a point, segment or box core with a radius.
struct QueryShape {
    enum class Kind { Sphere, Capsule, Box } kind = Kind::Sphere;
    Vec3 center{0.0f};
    Vec3 a{0.0f}, b{0.0f};      ///< capsule segment (the centre for a sphere)
    Quat rotation{1, 0, 0, 0};  ///< box
    Vec3 halfExtents{0.0f};     ///< box
    float radius = 0.0f;

    static QueryShape Sphere(const Vec3& c, float r);
    static QueryShape Capsule(const Vec3& p0, const Vec3& p1, float r);
    static QueryShape Box(const Vec3& c, const Vec3& halfExtents, const Quat& rotation);
    Bounds ComputeBounds() const;
    QueryShape Moved(const Vec3& offset) const;
};

// ---- Rays ----
bool RayBox(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& center, const Quat& rotation,
            const Vec3& halfExtents, HitResult& out);
bool RaySphere(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& center, float radius,
               HitResult& out);
bool RayCapsule(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& a, const Vec3& b, float radius,
                HitResult& out);
/// Front side only.
bool RayTriangle(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& p0, const Vec3& p1, const Vec3& p2,
                 HitResult& out);
/// Any world shape; for meshes the nearest front-facing triangle (all triangles tested).
bool RayShape(const Vec3& origin, const Vec3& dir, float maxDistance, const WorldShape& shape, HitResult& out);

// ---- Distance, overlap, casts ----
/// Distance between the surfaces of a query shape and one convex part of a world shape (0 when they overlap).
/// part is the triangle index for meshes and ignored otherwise.
float Distance(const QueryShape& q, const WorldShape& shape, int part, Vec3* pointOnShape = nullptr,
               Vec3* normalOnShape = nullptr);
bool Overlaps(const QueryShape& q, const WorldShape& shape);
/// Sweeps q along dir up to maxDistance. A shape q overlaps or touches at the start is not hit (for a mesh:
/// any of its triangles); mesh triangles facing away from the motion are skipped.
bool Cast(const QueryShape& q, const Vec3& dir, float maxDistance, const WorldShape& shape, HitResult& out);
/// Same for one part (mesh triangle, or -1 for a primitive); a part q overlaps at the start is skipped.
bool CastPart(const QueryShape& q, const Vec3& dir, float maxDistance, const WorldShape& shape, int part,
              HitResult& out);

inline std::size_t TriangleCount(const WorldShape& s) { return s.triangles.size() / 3; }

}  // namespace platform::shapes
