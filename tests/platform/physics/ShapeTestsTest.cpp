// Exact shape tests against answers worked out by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/RaycastHit.h"
#include "platform/physics/ShapeTests.h"

using namespace platform;
using namespace platform::shapes;

namespace {

// Sends rays, swept shapes and overlap queries at simple shapes and compares the answers with
// numbers worked out by hand. The small builders fill in the world-space shapes that the three
// tests query. The ray and cast tests each walk a table with one loop, so a new case is just a new
// row. Each loop checks the hit flag first and goes on to distance, normal and contact only when a
// hit was both expected and found.
WorldShape Box(const Vec3& c, const Vec3& half, const Quat& q = kQuatIdentity) {
    WorldShape s;
    s.kind = ColliderShape::Box;
    s.center = s.a = s.b = c;
    s.halfExtents = half;
    s.rotation = q;
    return s;
}

WorldShape Sphere(const Vec3& c, float r) {
    WorldShape s;
    s.kind = ColliderShape::Sphere;
    s.center = s.a = s.b = c;
    s.radius = r;
    return s;
}

WorldShape Capsule(const Vec3& a, const Vec3& b, float r) {
    WorldShape s;
    s.kind = ColliderShape::Capsule;
    s.a = a;
    s.b = b;
    // The ends are the centres of the round caps, not the tips: from y = -1 to 1 with radius 0.5,
    // the capsule reaches from -1.5 to 1.5.
    s.center = (a + b) * 0.5f;
    s.radius = r;
    return s;
}

WorldShape UpTriangle() {  // y = 0, facing +y (cross(b - a, c - a) = +y)
    WorldShape s;
    s.kind = ColliderShape::Mesh;
    // The order of the vertices decides the front: (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping two
    // would turn the face down and reverse the front and back cases.
    s.triangles = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    return s;
}

// One ray and its expected answer; distance and normal are not read for an expected miss.
struct RayCase {
    const char* name;
    WorldShape shape;
    Vec3 origin, dir;
    float maxDistance;
    bool hit;
    float distance;
    Vec3 normal;
};

TEST(ShapeRays, KnownAnswers) {
    const float s = std::sqrt(0.5f);
    // The turned box points an edge at the ray, sqrt(2) in front of its centre. At x = 0.1 its
    // slanted face lies 0.1 further back, so the distance is 5 - 1.4142 + 0.1 = 3.6858. At x = 0
    // two faces meet and the normal would be ambiguous. The triangle's slanted side is x + z = 1:
    // 0.5 + 0.5 lies on it and hits, 0.6 + 0.6 = 1.2 misses. Starting inside a solid counts as a
    // miss.
    const RayCase cases[] = {
        {"box face", Box({0, 0, 5}, {1, 1, 1}), {0, 0, 0}, {0, 0, 1}, 100, true, 4, {0, 0, -1}},
        {"box turned 45 beside its edge",
         Box({0, 0, 5}, {1, 1, 1}, AngleAxis(45, kVec3Up)),
         {0.1f, 0, 0},
         {0, 0, 1},
         100,
         true,
         5 - std::sqrt(2.0f) + 0.1f,
         {s, 0, -s}},
        {"box too far", Box({0, 0, 5}, {1, 1, 1}), {0, 0, 0}, {0, 0, 1}, 3.9f, false, 0, {}},
        {"box starts inside", Box({0, 0, 0}, {1, 1, 1}), {0, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"box grazing its top face", Box({0, 0, 5}, {1, 1, 1}), {0, 1, 0}, {0, 0, 1}, 100, true, 4, {0, 0, -1}},
        {"box just above", Box({0, 0, 5}, {1, 1, 1}), {0, 1.001f, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"box pointing away", Box({0, 0, 5}, {1, 1, 1}), {0, 0, 0}, {0, 0, -1}, 100, false, 0, {}},
        {"sphere", Sphere({0, 0, 10}, 2), {0, 0, 0}, {0, 0, 1}, 100, true, 8, {0, 0, -1}},
        {"sphere tangent", Sphere({0, 2, 10}, 2), {0, 0, 0}, {0, 0, 1}, 100, true, 10, {0, -1, 0}},
        {"sphere starts inside", Sphere({0, 0, 0.5f}, 2), {0, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"capsule side", Capsule({0, -1, 5}, {0, 1, 5}, 0.5f), {0, 0, 0}, {0, 0, 1}, 100, true, 4.5f, {0, 0, -1}},
        {"capsule cap from above",
         Capsule({0, -1, 5}, {0, 1, 5}, 0.5f),
         {0, 5, 5},
         {0, -1, 0},
         100,
         true,
         3.5f,
         {0, 1, 0}},
        {"capsule missed with no length limit",
         Capsule({0, -1, 5}, {0, 1, 5}, 0.5f),
         {3, 0, 0},
         {0, 0, 1},
         kUnlimited,
         false,
         0,
         {}},
        {"capsule starts inside", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), {0, 0.5f, 0.2f}, {0, 0, 1}, 100, false, 0, {}},
        {"triangle front", UpTriangle(), {0.2f, 3, 0.2f}, {0, -1, 0}, 100, true, 3, {0, 1, 0}},
        {"triangle back face", UpTriangle(), {0.2f, -3, 0.2f}, {0, 1, 0}, 100, false, 0, {}},
        {"triangle edge", UpTriangle(), {0.5f, 1, 0.5f}, {0, -1, 0}, 100, true, 1, {0, 1, 0}},
        {"triangle outside", UpTriangle(), {0.6f, 1, 0.6f}, {0, -1, 0}, 100, false, 0, {}},
    };
    for (const RayCase& c : cases) {
        HitResult h;
        const bool hit = RayShape(c.origin, c.dir, c.maxDistance, c.shape, h);
        EXPECT_EQ(hit, c.hit) << c.name;
        // A wrong flag is already reported by now, and a miss has no contact to compare.
        if (!hit || !c.hit) continue;
        EXPECT_NEAR(h.distance, c.distance, 1e-5f) << c.name;
        // For unit vectors the dot product is 1 only when they agree; 1e-5 allows about 0.26
        // degrees.
        EXPECT_NEAR(Dot(h.normal, c.normal), 1.0f, 1e-5f) << c.name;
        // Uses the expected distance, not the returned one, so the point is checked against the
        // table independently.
        EXPECT_NEAR(Distance(h.point, c.origin + c.dir * c.distance), 0.0f, 1e-5f) << c.name;
    }
}

// One swept shape; its start position is part of the query, and each cast may run up to 100.
struct CastCase {
    const char* name;
    QueryShape query;
    WorldShape shape;
    Vec3 dir;
    bool hit;
    float distance;
    Vec3 normal;
};

TEST(ShapeCasts, KnownAnswers) {
    // The sphere at y = 1.3 passes 0.3 above the box's top, so with radius 0.5 it meets the edge
    // at z = 4 while still sqrt(0.25 - 0.09) = 0.4 short of it, at 3.6. At y = 1.51 the gap of
    // 0.51 lets it pass. The turned box leads with an edge 0.7071 ahead of its centre, giving 4 -
    // 0.7071 = 3.2929.
    const CastCase cases[] = {
        {"sphere onto box face",
         QueryShape::Sphere({0, 0, 0}, 0.5f),
         Box({0, 0, 5}, {1, 1, 1}),
         {0, 0, 1},
         true,
         3.5f,
         {0, 0, -1}},
        {"sphere onto box edge",
         QueryShape::Sphere({0, 1.3f, 0}, 0.5f),
         Box({0, 0, 5}, {1, 1, 1}),
         {0, 0, 1},
         true,
         4.0f - 0.4f,
         Normalize(Vec3(0, 0.3f, -0.4f))},
        {"sphere misses box corner",
         QueryShape::Sphere({0, 1.51f, 0}, 0.5f),
         Box({0, 0, 5}, {1, 1, 1}),
         {0, 0, 1},
         false,
         0,
         {}},
        {"sphere onto sphere", QueryShape::Sphere({0, 0, 0}, 1), Sphere({0, 0, 10}, 2), {0, 0, 1}, true, 7, {0, 0, -1}},
        {"sphere starts overlapping",
         QueryShape::Sphere({0, 0, 0}, 1),
         Box({0, 0, 1.5f}, {1, 1, 1}),
         {0, 0, 1},
         false,
         0,
         {}},
        {"sphere onto capsule",
         QueryShape::Sphere({0, 0, 0}, 0.25f),
         Capsule({0, -1, 5}, {0, 1, 5}, 0.5f),
         {0, 0, 1},
         true,
         4.25f,
         {0, 0, -1}},
        {"sphere down onto triangle",
         QueryShape::Sphere({0.2f, 2, 0.2f}, 0.5f),
         UpTriangle(),
         {0, -1, 0},
         true,
         1.5f,
         {0, 1, 0}},
        {"sphere up into triangle back",
         QueryShape::Sphere({0.2f, -2, 0.2f}, 0.5f),
         UpTriangle(),
         {0, 1, 0},
         false,
         0,
         {}},
        {"box onto box",
         QueryShape::Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, kQuatIdentity),
         Box({0, 0, 5}, {1, 1, 1}),
         {0, 0, 1},
         true,
         3.5f,
         {0, 0, -1}},
        {"turned box onto box",
         QueryShape::Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, AngleAxis(45, kVec3Up)),
         Box({0, 0, 5}, {1, 1, 1}),
         {0, 0, 1},
         true,
         4.0f - std::sqrt(0.5f),
         {0, 0, -1}},
        {"capsule down onto box",
         QueryShape::Capsule({0, 3, 0}, {0, 4, 0}, 0.5f),
         Box({0, 0, 0}, {2, 1, 2}),
         {0, -1, 0},
         true,
         1.5f,
         {0, 1, 0}},
        {"lying capsule onto capsule",
         QueryShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.5f),
         Capsule({0, -1, 5}, {0, 1, 5}, 0.5f),
         {0, 0, 1},
         true,
         4,
         {0, 0, -1}},
    };
    for (const CastCase& c : cases) {
        HitResult h;
        const bool hit = Cast(c.query, c.dir, 100.0f, c.shape, h);
        EXPECT_EQ(hit, c.hit) << c.name;
        if (!hit || !c.hit) continue;
        EXPECT_NEAR(h.distance, c.distance, 1e-4f) << c.name;
        // Looser than for rays: 1e-3 allows about 2.6 degrees.
        EXPECT_NEAR(Dot(h.normal, c.normal), 1.0f, 1e-3f) << c.name;
        // The contact point lies on the shape's surface, touching the query at its hit position.
        EXPECT_NEAR(Distance(c.query.Moved(c.dir * h.distance), c.shape, 0), 0.0f, 2e-4f) << c.name;
    }
}

TEST(ShapeOverlaps, TouchingCountsAndSeparationDoesNot) {
    EXPECT_TRUE(Overlaps(QueryShape::Sphere({0, 0, 2}, 1.0f), Box({0, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(Overlaps(QueryShape::Sphere({0, 0, 2.01f}, 1.0f), Box({0, 0, 0}, {1, 1, 1})));
    // Corner region: the distance is to the corner, not the face planes.
    EXPECT_FALSE(Overlaps(QueryShape::Sphere({1.6f, 1.6f, 1.6f}, 1.0f), Box({0, 0, 0}, {1, 1, 1})));
    // Being 0.5 out on each axis gives 0.5 * sqrt(3) = 0.866, within the radius; 0.6 gives 1.039,
    // just beyond it.
    EXPECT_TRUE(Overlaps(QueryShape::Sphere({1.5f, 1.5f, 1.5f}, 1.0f), Box({0, 0, 0}, {1, 1, 1})));
    // A box wholly inside another.
    EXPECT_TRUE(Overlaps(QueryShape::Box({0, 0, 0}, {0.1f, 0.1f, 0.1f}, kQuatIdentity), Box({0, 0, 0}, {1, 1, 1})));
    // Turned boxes that the axis-aligned bounds would call overlapping.
    EXPECT_FALSE(
        Overlaps(QueryShape::Box({2.2f, 0, 2.2f}, {1, 1, 1}, AngleAxis(45, kVec3Up)), Box({0, 0, 0}, {1, 1, 1})));
    // The turned edge reaches 1.414 towards the other box, to x = 0.886, past its face at 1.
    // Unturned it would end at 1.3, so the next check needs the other box widened to 1.5.
    EXPECT_TRUE(Overlaps(QueryShape::Box({2.3f, 0, 0}, {1, 1, 1}, AngleAxis(45, kVec3Up)), Box({0, 0, 0}, {1, 1, 1})));
    EXPECT_TRUE(Overlaps(QueryShape::Box({2.3f, 0, 0}, {1, 1, 1}, kQuatIdentity), Box({0, 0, 0}, {1.5f, 1, 1})));
    // The radii add up to 0.7, so 0.6 from the segment overlaps and 0.8 does not. Both contacts
    // are far from the capsule's ends.
    EXPECT_TRUE(Overlaps(QueryShape::Capsule({-5, 0, 0}, {5, 0, 0}, 0.2f), Sphere({0, 0.6f, 0}, 0.5f)));
    EXPECT_FALSE(Overlaps(QueryShape::Capsule({-5, 0, 0}, {5, 0, 0}, 0.2f), Sphere({0, 0.8f, 0}, 0.5f)));
}

}  // namespace
