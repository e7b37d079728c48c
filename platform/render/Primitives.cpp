/*
 * Builds vertex and index data on the CPU for unit cube, sphere and cylinder shapes, plus circle
 * points and a flat triangle normal. The shape makers append white vertices with outward unit
 * normals, and indices that count from the start of the same mesh, so the results can be uploaded
 * as they are. Nothing is shared between calls.
 */
#include "platform/render/Primitives.h"

#include <cmath>

namespace platform::detail {

namespace {
const Color32 kWhite(255, 255, 255, 255);

// Corners must run in order around the quad, since it is split along the a-c diagonal. With 8
// vertices already present, the indices are 8 9 10 and 8 10 11.
void AddQuad(ShapeMesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vec3& p : {a, b, c, d}) m.vertices.push_back({p, n, kWhite});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

ShapeMesh MakeCube() {
    ShapeMesh m;
    const float h = 0.5f;
    // One face per axis direction, four corners each so that every face keeps its own normal.
    for (int axis = 0; axis < 3; ++axis) {
        // For axis 0 and side 1, n is +x, u is half of y and v is half of z. Both sides use the
        // same corner order, so the face on the negative side is wound clockwise seen from
        // outside.
        for (float side : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = side;
            Vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            const Vec3 c = n * h;
            AddQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return m;
}

// Lays out rings + 1 rows of segments + 1 vertices, from the +y pole down. The last column repeats
// the first position, so 4 segments and 2 rings give 15 vertices and 48 indices. Both counts are
// divisors and must be at least 1.
ShapeMesh MakeSphere(int segments, int rings) {
    ShapeMesh m;
    const float r = 0.5f;
    for (int ring = 0; ring <= rings; ++ring) {
        const float phi = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        for (int seg = 0; seg <= segments; ++seg) {
            const float theta = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.vertices.push_back({n * r, n, kWhite});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t seg = 0; seg < static_cast<std::uint32_t>(segments); ++seg) {
            // b lies one row below a. In the first and last rows one triangle of each pair
            // collapses at the pole.
            const std::uint32_t a = ring * stride + seg, b = a + stride;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

// Each segment adds 10 vertices and 12 indices: four for the side and three for each cap. Caps
// need their own vertices because their normals point along y. Six segments make 60 vertices.
ShapeMesh MakeCylinder(int segments) {
    ShapeMesh m;
    const float r = 0.5f, h = 0.5f;
    for (int seg = 0; seg < segments; ++seg) {
        const float t0 = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        const float t1 = 2.0f * kPi * static_cast<float>(seg + 1) / static_cast<float>(segments);
        const Vec3 d0(std::cos(t0), 0.0f, std::sin(t0)), d1(std::cos(t1), 0.0f, std::sin(t1));
        // Side, with smooth normals
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({d0 * r + Vec3(0, -h, 0), d0, kWhite});
        m.vertices.push_back({d1 * r + Vec3(0, -h, 0), d1, kWhite});
        m.vertices.push_back({d1 * r + Vec3(0, h, 0), d1, kWhite});
        m.vertices.push_back({d0 * r + Vec3(0, h, 0), d0, kWhite});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        // Caps
        for (float side : {-1.0f, 1.0f}) {
            const auto c = static_cast<std::uint32_t>(m.vertices.size());
            const Vec3 n(0.0f, side, 0.0f);
            m.vertices.push_back({Vec3(0, side * h, 0), n, kWhite});
            m.vertices.push_back({d0 * r + Vec3(0, side * h, 0), n, kWhite});
            m.vertices.push_back({d1 * r + Vec3(0, side * h, 0), n, kWhite});
            m.indices.insert(m.indices.end(), {c, c + 1, c + 2});
        }
    }
    return m;
}

// The axes should be perpendicular unit vectors for a true circle of this radius. Four segments
// over 0 to 360 give five points, at 0, 90, 180, 270 and 360 degrees. segments must be at least 1.
std::vector<Vec3> CirclePoints(const Vec3& centre, const Vec3& a, const Vec3& b, float radius, int segments,
                               float fromDeg, float toDeg) {
    std::vector<Vec3> pts;
    pts.reserve(static_cast<std::size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        const float t = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(segments)) * kDeg2Rad;
        pts.push_back(centre + (a * std::cos(t) + b * std::sin(t)) * radius);
    }
    return pts;
}

Vec3 TriangleNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A NaN length fails the first comparison and an infinite one the second, so both also give
    // +y.
    return len > 1e-20f && std::isfinite(len) ? n / len : Vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace platform::detail
