#pragma once
// Vertex layouts and the unit shapes the renderer instances: cube (side 1), sphere (diameter 1) and
// cylinder (diameter 1, height 1), all centred on the origin, plus the wire outlines. Platform-internal.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace platform::detail {

struct LitVertex {
    Vec3 position;
    Vec3 normal;
    Color32 color;
};

struct LineVertex {
    Vec3 position;
    Color32 color;
};

struct TexVertex {
    Vec3 position;
    Vec2 uv;
    Color32 color;
};

struct ShapeMesh {
    std::vector<LitVertex> vertices;
    std::vector<std::uint32_t> indices;
};

ShapeMesh MakeCube();
ShapeMesh MakeSphere(int segments, int rings);
ShapeMesh MakeCylinder(int segments);

/// Points of a circle of the given radius in the plane spanned by axes a and b, closed (last = first).
std::vector<Vec3> CirclePoints(const Vec3& centre, const Vec3& a, const Vec3& b, float radius, int segments,
                               float fromDeg = 0.0f, float toDeg = 360.0f);

/// Flat normal of a triangle; +y for a degenerate one.
Vec3 TriangleNormal(const Vec3& a, const Vec3& b, const Vec3& c);

}  // namespace platform::detail
