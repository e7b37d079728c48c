// The world's queries against a brute-force reference that tests every collider in turn.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/RigidBody.h"
#include "tests/platform/physics/PhysicsTestScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;
using namespace physics_test;

namespace {

constexpr int kLayerA = 8, kLayerB = 9;

WorldShape AsWorldShape(const shapes::QueryShape& q) {
    WorldShape s;
    s.kind = q.kind == shapes::QueryShape::Kind::Box      ? ColliderShape::Box
             : q.kind == shapes::QueryShape::Kind::Sphere ? ColliderShape::Sphere
                                                          : ColliderShape::Capsule;
    s.center = q.center;
    s.a = q.a;
    s.b = q.b;
    s.rotation = q.rotation;
    s.halfExtents = q.halfExtents;
    s.radius = q.radius;
    return s;
}

class QueryTest : public testing_support::WorldFixture {
protected:
    PhysicsWorld& P() { return W().GetSystem<PhysicsWorld>(); }

    /// A mixed scene: turned boxes, spheres, capsules on all three axes, a floor mesh, some triggers, two layers,
    /// and a few bodies so that both ray paths (static triangles and moving shapes) are exercised.
    void BuildMixedScene(std::uint64_t seed) {
        Random rng(seed);
        auto r = [&](float lo, float hi) { return lo + (hi - lo) * rng.Value(); };
        AddFloorMesh(W(), {0, 0, 0}, 40.0f);
        for (int i = 0; i < 60; ++i) {
            const int layer = i % 3 == 0 ? kLayerB : kLayerA;
            const bool trigger = i % 7 == 0;
            const Vec3 pos{r(-10, 10), r(0.5f, 4), r(-10, 10)};
            switch (i % 4) {
                case 0:
                    AddBox(W(), pos, {r(0.5f, 3), r(0.5f, 3), r(0.5f, 3)}, {r(0, 90), r(0, 360), r(0, 90)}, layer,
                           trigger);
                    break;
                case 1: AddSphere(W(), pos, r(0.3f, 1.5f), layer, trigger); break;
                case 2: AddCapsule(W(), pos, r(0.2f, 0.8f), r(1, 4), i % 3, layer, trigger); break;
                case 3: {
                    BoxCollider* b = AddBox(W(), pos, {1, 1, 1}, {0, r(0, 360), 0}, layer, trigger);
                    auto* body = b->Owner().AddComponent<RigidBody>();
                    body->isKinematic = true;
                    break;
                }
            }
        }
    }

    void ExpectSameHit(const RaycastHit& hit, const RefHit& ref, const std::string& what) {
        EXPECT_EQ(hit.collider, ref.collider) << what;
        EXPECT_NEAR(hit.distance, ref.hit.distance, 1e-4f) << what;
        EXPECT_NEAR(Dot(hit.normal, ref.hit.normal), 1.0f, 1e-3f) << what;
        EXPECT_NEAR(Distance(hit.point, ref.hit.point), 0.0f, 1e-3f) << what;
        EXPECT_EQ(hit.isTrigger, ref.collider->isTrigger) << what;
        EXPECT_EQ(hit.object, &ref.collider->Owner()) << what;
        EXPECT_EQ(hit.body, ref.collider->AttachedBody()) << what;
    }
};

TEST_F(QueryTest, RaysMatchBruteForceWithMasksTriggersAndBuffers) {
    BuildMixedScene(7);
    Random rng(99);
    auto r = [&](float lo, float hi) { return lo + (hi - lo) * rng.Value(); };
    const LayerMask masks[] = {kAllLayers, LayerMask(1u << kLayerA), LayerMask((1u << kLayerB) | 1u), LayerMask(0)};
    int hits = 0, multi = 0;
    std::vector<RayQuery> batch;
    for (int i = 0; i < 400; ++i) {
        const Vec3 origin{r(-12, 12), r(0.5f, 4), r(-12, 12)};
        const Vec3 dir{r(-1, 1), r(-0.1f, 0.1f), r(-1, 1)};
        const float length = i % 5 == 0 ? kUnlimited : r(10, 40);
        const LayerMask mask = masks[i % 4];
        const QueryTriggers triggers = i % 2 ? QueryTriggers::Hit : QueryTriggers::Ignore;
        const std::string what = "ray " + std::to_string(i);
        const auto ref = BruteRay(P(), origin, dir, length, mask, triggers);
        RaycastHit hit;
        const bool any = P().Raycast(origin, dir * 3.0f, hit, length, mask, triggers);  // any length of direction
        ASSERT_EQ(any, !ref.empty()) << what;
        if (any) {
            ExpectSameHit(hit, ref[0], what);
            ++hits;
        }
        const auto all = P().RaycastAll(origin, dir, length, mask, triggers);
        ASSERT_EQ(all.size(), ref.size()) << what;
        for (std::size_t k = 0; k < all.size(); ++k) ExpectSameHit(all[k], ref[k], what + " all " + std::to_string(k));
        multi += all.size() > 1 ? 1 : 0;
        // A buffer of two keeps the nearest two.
        std::array<RaycastHit, 2> buffer;
        const int n = P().RaycastNonAlloc(origin, dir, buffer, length, mask, triggers);
        ASSERT_EQ(n, static_cast<int>(std::min<std::size_t>(2, ref.size()))) << what;
        for (int k = 0; k < n; ++k) ExpectSameHit(buffer[k], ref[k], what + " buffer");
        batch.push_back({origin, dir, length});
    }
    // The table is only as strong as the hits it compares.
    EXPECT_GT(hits, 90);
    EXPECT_GT(multi, 20);

    // The batch gives exactly what the single query gives, and any-hit agrees on which rays hit.
    std::vector<RaycastHit> batchHits(batch.size());
    std::vector<std::uint8_t> flags(batch.size());
    const int count = P().RaycastBatch(batch, batchHits);
    const int anyCount = P().RaycastBatchAny(batch, flags);
    EXPECT_EQ(count, anyCount);
    EXPECT_GT(count, 200);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        RaycastHit single;
        const bool got = P().Raycast(batch[i].origin, batch[i].direction, single, batch[i].maxDistance);
        ASSERT_EQ(batchHits[i].Hit(), got) << i;
        EXPECT_EQ(flags[i], got ? 1 : 0) << i;
        if (!got) continue;
        EXPECT_EQ(batchHits[i].collider, single.collider);
        EXPECT_EQ(batchHits[i].distance, single.distance);
        EXPECT_EQ(batchHits[i].normal, single.normal);
    }
}

TEST_F(QueryTest, CastsAndOverlapsOfEveryShapeMatchBruteForce) {
    BuildMixedScene(11);
    Random rng(5);
    auto r = [&](float lo, float hi) { return lo + (hi - lo) * rng.Value(); };
    int hits = 0, overlaps = 0;
    for (int i = 0; i < 240; ++i) {
        const Vec3 origin{r(-12, 12), r(0.5f, 5), r(-12, 12)};
        const Vec3 dir{r(-1, 1), r(-0.8f, 0.3f), r(-1, 1)};
        const float length = r(2, 25);
        const QueryTriggers triggers = i % 2 ? QueryTriggers::Hit : QueryTriggers::Ignore;
        const LayerMask mask = i % 5 == 0 ? LayerMask(1u << kLayerA) : kAllLayers;
        const int kind = i % 3;
        const float radius = r(0.05f, 0.6f);
        const Vec3 half{r(0.1f, 0.6f), r(0.1f, 0.6f), r(0.1f, 0.6f)};
        const Quat turn = Euler(r(0, 90), r(0, 360), 0);
        const Vec3 p2 = origin + turn * Vec3(0, r(0.2f, 1.5f), 0);
        const shapes::QueryShape q = kind == 0   ? shapes::QueryShape::Sphere(origin, radius)
                                     : kind == 1 ? shapes::QueryShape::Box(origin, half, turn)
                                                 : shapes::QueryShape::Capsule(origin, p2, radius);
        const std::string what = "cast " + std::to_string(i) + " kind " + std::to_string(kind);
        const auto ref = BruteCast(P(), q, dir, length, mask, triggers);
        RaycastHit hit;
        std::vector<RaycastHit> all;
        bool got = false;
        if (kind == 0) {
            got = P().SphereCast(origin, radius, dir, hit, length, mask, triggers);
            all = P().SphereCastAll(origin, radius, dir, length, mask, triggers);
        } else if (kind == 1) {
            got = P().BoxCast(origin, half, dir, hit, turn, length, mask, triggers);
            all = P().BoxCastAll(origin, half, dir, turn, length, mask, triggers);
        } else {
            got = P().CapsuleCast(origin, p2, radius, dir, hit, length, mask, triggers);
            all = P().CapsuleCastAll(origin, p2, radius, dir, length, mask, triggers);
        }
        ASSERT_EQ(got, !ref.empty()) << what;
        if (got) {
            ++hits;
            EXPECT_EQ(hit.collider, ref[0].collider) << what;
            EXPECT_NEAR(hit.distance, ref[0].hit.distance, 1e-4f) << what;
            // Face-to-face contacts have no single point: the point must touch both the collider and the shape
            // where it stopped.
            WorldShape target, moved;
            hit.collider->ComputeShape(target);
            moved = AsWorldShape(q.Moved(Normalize(dir) * hit.distance));
            const auto probe = shapes::QueryShape::Sphere(hit.point, 2e-3f);
            EXPECT_TRUE(shapes::Overlaps(probe, target) && shapes::Overlaps(probe, moved)) << what;
        }
        ASSERT_EQ(all.size(), ref.size()) << what;
        for (std::size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[k].collider, ref[k].collider) << what;

        // Overlaps of the same shape where it starts.
        const auto refOverlap = BruteOverlap(P(), q, mask, triggers);
        const auto found = kind == 0   ? P().OverlapSphere(origin, radius, mask, triggers)
                           : kind == 1 ? P().OverlapBox(origin, half, turn, mask, triggers)
                                       : P().OverlapCapsule(origin, p2, radius, mask, triggers);
        EXPECT_EQ(found, refOverlap) << what;
        overlaps += found.empty() ? 0 : 1;
        if (kind == 0) { EXPECT_EQ(P().CheckSphere(origin, radius, mask, triggers), !refOverlap.empty()) << what; }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(overlaps, 20);
}

TEST_F(QueryTest, StartInsideTriggersMasksAndBuffers) {
    // A trigger around the origin, a wall at z 5 on layer A, a wall at z 10 on layer B.
    SphereCollider* zone = AddSphere(W(), {0, 0, 0}, 2.0f, 0, true, "zone");
    BoxCollider* wallA = AddBox(W(), {0, 0, 5}, {4, 4, 1}, {}, kLayerA, false, "wallA");
    BoxCollider* wallB = AddBox(W(), {0, 0, 10}, {4, 4, 1}, {}, kLayerB, false, "wallB");
    SphereCollider* ahead = AddSphere(W(), {0, 0, 3}, 0.5f, 0, true, "ahead trigger");
    RaycastHit hit;

    // Starting inside the zone does not report it; the trigger ahead is hit unless triggers are ignored.
    ASSERT_TRUE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, ahead);
    EXPECT_TRUE(hit.isTrigger);
    ASSERT_TRUE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit, kUnlimited, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, wallA);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    // Masks.
    ASSERT_TRUE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit, kUnlimited, LayerMask(1u << kLayerB)));
    EXPECT_EQ(hit.collider, wallB);
    EXPECT_FALSE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit, kUnlimited, LayerMask(0)));
    EXPECT_FALSE(hit.Hit());
    // Starting inside wall A: only B is hit.
    ASSERT_TRUE(P().Raycast({0, 0, 5}, {0, 0, 1}, hit, kUnlimited, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, wallB);

    // Sorted all-hits and a buffer that keeps the nearest two, whatever the order colliders were added in.
    const auto all = P().RaycastAll({0, 0, -20}, {0, 0, 1});
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].collider, zone);
    EXPECT_EQ(all[1].collider, ahead);
    EXPECT_EQ(all[2].collider, wallA);
    EXPECT_EQ(all[3].collider, wallB);
    std::array<RaycastHit, 2> two;
    ASSERT_EQ(P().RaycastNonAlloc({0, 0, 20}, {0, 0, -1}, two), 2);
    EXPECT_EQ(two[0].collider, wallB);
    EXPECT_EQ(two[1].collider, wallA);
    std::array<RaycastHit, 16> many;  // oversize buffer
    EXPECT_EQ(P().RaycastNonAlloc({0, 0, 20}, {0, 0, -1}, many), 4);
    EXPECT_EQ(P().RaycastNonAlloc({0, 0, 20}, {0, 0, -1}, std::span<RaycastHit>{}), 0);

    // Line segments stop at their end.
    EXPECT_FALSE(P().Linecast({0, 0, 0}, {0, 0, 2.4f}, hit));
    EXPECT_TRUE(P().Linecast({0, 0, 0}, {0, 0, 2.6f}, hit));

    // Sphere casts ignore what they overlap at the start.
    ASSERT_TRUE(P().SphereCast({0, 0, 4.0f}, 0.6f, {0, 0, 1}, hit, kUnlimited, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, wallB);

    // Overlaps: in enable order, triggers optional, buffers truncate.
    auto found = P().OverlapSphere({0, 0, 3.0f}, 1.6f);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], zone);
    EXPECT_EQ(found[1], wallA);
    EXPECT_EQ(found[2], ahead);
    EXPECT_EQ(P().OverlapSphere({0, 0, 3.0f}, 1.6f, kAllLayers, QueryTriggers::Ignore).size(), 1u);
    EXPECT_EQ(P().OverlapSphere({0, 0, 3.0f}, 0.9f).size(), 1u);  // the zone's surface is 1 m away
    std::array<Collider*, 1> one{};
    EXPECT_EQ(P().OverlapSphereNonAlloc({0, 0, 3.0f}, 1.6f, one), 1);
    EXPECT_EQ(one[0], zone);
    EXPECT_TRUE(P().CheckSphere({0, 0, 7.5f}, 2.0f));  // touching both walls counts
    EXPECT_FALSE(P().CheckSphere({0, 0, 7.5f}, 1.9f));
    EXPECT_EQ(P().OverlapBox({0, 0, 7.5f}, {0.5f, 0.5f, 2.0f}).size(), 2u);
    EXPECT_EQ(P().OverlapBox({0, 0, 7.5f}, {0.5f, 0.5f, 1.9f}).size(), 0u);
    EXPECT_EQ(P().OverlapCapsule({0, 0, 4}, {0, 0, 9.45f}, 0.1f, LayerMask(1u << kLayerB)).size(), 1u);
}

TEST_F(QueryTest, GrazingEdgesAndCornersAgreeOnBothRayPaths) {
    // The same box as static level geometry (triangles) and, once moved, as a moving shape (exact test).
    BoxCollider* box = AddBox(W(), {0, 0, 5}, {4, 4, 1});
    Frames(2);
    struct Case {
        Vec3 origin, dir;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {{0, 2, 0}, {0, 0, 1}, true, 4.5f},      // along the top face
        {{2, 0, 0}, {0, 0, 1}, true, 4.5f},      // along a side face
        {{2, 2, 0}, {0, 0, 1}, true, 4.5f},      // along an edge, into the corner
        {{0, 2.0001f, 0}, {0, 0, 1}, false, 0},  // just over
        {{-3, 2, 4.5f}, {1, 0, 0}, true, 1.0f},  // across the top edge of a side face
        {{0, 5, 4.5f}, {0, -1, 0}, true, 3.0f},  // straight down onto the top
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) box->GetTransform().SetPosition({0, 0, 5});  // written after a step: now a moving shape
        for (const Case& c : cases) {
            RaycastHit hit;
            const auto ref = BruteRay(P(), c.origin, c.dir, kUnlimited);
            ASSERT_EQ(ref.empty(), !c.hit);
            EXPECT_EQ(P().Raycast(c.origin, c.dir, hit), c.hit) << "pass " << pass << " y " << c.origin.y;
            if (c.hit) { EXPECT_NEAR(hit.distance, c.distance, 1e-5f); }
            std::vector<RayQuery> one{{c.origin, c.dir, kUnlimited}};
            std::vector<RaycastHit> batch(1);
            std::vector<std::uint8_t> flag(1);
            EXPECT_EQ(P().RaycastBatch(one, batch), c.hit ? 1 : 0);
            EXPECT_EQ(P().RaycastBatchAny(one, flag), c.hit ? 1 : 0);
        }
    }
}

TEST_F(QueryTest, MovedTransformsAreSeenByTheNextQueryAndDisabledCollidersAreNot) {
    BoxCollider* wall = AddBox(W(), {0, 0, 5}, {2, 2, 1});
    Frames(2);  // settled: the wall is now static level geometry
    RaycastHit hit;
    ASSERT_TRUE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    wall->GetTransform().SetPosition({0, 0, 8});
    ASSERT_TRUE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-5f);
    wall->GetTransform().SetPosition({0, 5, 8});
    EXPECT_FALSE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(P().CheckSphere({0, 5, 8}, 0.1f));
    wall->SetEnabled(false);
    EXPECT_FALSE(P().CheckSphere({0, 5, 8}, 0.1f));
    EXPECT_FALSE(P().Raycast({0, 5, 0}, {0, 0, 1}, hit));
    wall->SetEnabled(true);
    EXPECT_TRUE(P().Raycast({0, 5, 0}, {0, 0, 1}, hit));
    // A size written from code and announced is seen at once.
    wall->size = {2, 2, 3};
    wall->ShapeChanged();
    ASSERT_TRUE(P().Raycast({0, 5, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-5f);
}

TEST_F(QueryTest, ShapeFieldsWrittenFromCodeAreSeenByTheNextQuery) {
    // Each case writes a field without announcing it, between two queries of the same frame.
    SphereCollider* noise = AddSphere(W(), {0, 0, 0}, 0.5f, 0, false, "noise");
    BoxCollider* shell = AddBox(W(), {10, 0, 0}, {0.2f, 0.2f, 0.2f}, {}, 0, false, "shell");
    CapsuleCollider* pole = AddCapsule(W(), {20, 0, 0}, 0.2f, 2.0f, 1, 0, false, "pole");
    Frames(2);
    struct Case {
        const char* what;
        std::function<void()> write;
        Collider* target;
        Vec3 probe;  ///< a point the collider reaches only after the write
    };
    const Case cases[] = {
        {"sphere radius grown", [&] { noise->radius = 4.0f; }, noise, {3.5f, 0, 0}},
        {"sphere centre moved",
         [&] {
             noise->center = {0, 6, 0};
         },
         noise,
         {0, 9.5f, 0}},
        {"box size grown",
         [&] {
             shell->size = {1, 1, 1};
         },
         shell,
         {10.45f, 0, 0}},
        {"capsule turned on its side", [&] { pole->direction = 0; }, pole, {20.9f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(P().OverlapSphere(c.probe, 0.01f).empty());
        c.write();
        const auto found = P().OverlapSphere(c.probe, 0.01f);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], c.target);
        RaycastHit hit;
        EXPECT_TRUE(P().Raycast(c.probe + Vec3(0, 0, -5), {0, 0, 1}, hit) && hit.collider == c.target) << "rays too";
    }
    // The trigger flag: an ignoring query stops seeing it at once.
    shell->isTrigger = true;
    EXPECT_TRUE(P().OverlapSphere({10, 0, 0}, 0.1f, kAllLayers, QueryTriggers::Ignore).empty());
    RaycastHit hit;
    ASSERT_TRUE(P().Raycast({10, 0, -5}, {0, 0, 1}, hit));
    EXPECT_TRUE(hit.isTrigger);
}

TEST_F(QueryTest, AFieldWriteIsSeenOnEveryLayerAfterQueriesThatLookedElsewhere) {
    // Queries compare the fields of their own layers only: a write must survive queries blind to its layer.
    BoxCollider* crate = AddBox(W(), {0, 0, 0}, {1, 1, 1}, {}, 3, false, "crate");
    SphereCollider* ball = AddSphere(W(), {10, 0, 0}, 0.5f, 5, false, "ball");
    Frames(2);
    crate->size = {4, 4, 4};
    ball->radius = 2.0f;
    EXPECT_EQ(P().OverlapSphere({11.8f, 0, 0}, 0.01f, LayerMask(1u << 5)).size(), 1u) << "the ball's layer";
    EXPECT_TRUE(P().OverlapSphere({1.8f, 0, 0}, 0.01f, LayerMask(1u << 0)).empty()) << "a layer with neither";
    const auto found = P().OverlapSphere({1.8f, 0, 0}, 0.01f, LayerMask(1u << 3));
    ASSERT_EQ(found.size(), 1u) << "the crate's write, after two queries that did not see its layer";
    EXPECT_EQ(found[0], crate);
    // Writing the value a field holds changes nothing; writing it back does.
    crate->size = crate->size.Get();
    crate->size = {1, 1, 1};
    EXPECT_TRUE(P().OverlapSphere({1.8f, 0, 0}, 0.01f, LayerMask(1u << 3)).empty());
}

TEST_F(QueryTest, CastsStartingOnAMeshLeaveItOutAndFixedBuffersKeepTheNearest) {
    // A floor mesh with a wall of its own at x = 3 (facing -x), and a box beyond.
    SceneObject* o = W().CreateObject("room");
    auto* room = o->AddComponent<MeshCollider>();
    room->vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {3, 0, -5}, {3, 0, 5}, {3, 4, 5}, {3, 4, -5}};
    room->triangles = {0, 1, 2, 0, 2, 3, 4, 6, 7, 4, 5, 6};
    room->ShapeChanged();
    BoxCollider* far = AddBox(W(), {6, 1, 0}, {1, 2, 4}, {}, 0, false, "far");
    Frames(2);
    RaycastHit hit;
    // Resting on the floor: the cast leaves the whole room out and meets the box.
    ASSERT_TRUE(P().SphereCast({0, 0.5f, 0}, 0.5f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, far);
    ASSERT_TRUE(P().BoxCast({0, 0.5f, 0}, Vec3(0.5f), {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, far);
    EXPECT_EQ(P().CapsuleCastAll({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, {1, 0, 0}).size(), 1u);
    // Clear of the floor, the room's wall comes first.
    ASSERT_TRUE(P().SphereCast({0, 1.0f, 0}, 0.5f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, room);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);

    // Fixed buffers for every cast shape keep the nearest hits, in order, like the sphere form.
    const Vec3 start{0, 1.0f, 0}, dir{1, 0, 0};
    std::array<RaycastHit, 1> one;
    std::array<RaycastHit, 4> four;
    const auto boxes = P().BoxCastAll(start, Vec3(0.3f), dir);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(P().BoxCastNonAlloc(start, Vec3(0.3f), dir, one), 1);
    EXPECT_EQ(one[0].collider, room);
    EXPECT_EQ(P().BoxCastNonAlloc(start, Vec3(0.3f), dir, four), 2);
    EXPECT_EQ(four[1].collider, far);
    EXPECT_NEAR(four[1].distance, boxes[1].distance, 1e-5f);
    const Vec3 top = start + Vec3(0, 1, 0);
    EXPECT_EQ(P().CapsuleCastNonAlloc(start, top, 0.3f, dir, one), 1);
    EXPECT_EQ(one[0].collider, room);
    EXPECT_EQ(P().CapsuleCastNonAlloc(start, top, 0.3f, dir, four, 2.0f), 0) << "the length applies";
    EXPECT_EQ(P().CapsuleCastNonAlloc(start, top, 0.3f, dir, four, kUnlimited, kAllLayers), 2);
    EXPECT_EQ(P().BoxCastNonAlloc(start, Vec3(0.3f), dir, std::span<RaycastHit>{}), 0);
}

TEST_F(QueryTest, BadInputIsRefusedWithALogLineAndGivesNoHit) {
    BoxCollider* box = AddBox(W(), {0, 0, 5}, {2, 2, 1});
    LogCapture log;
    RaycastHit hit;
    // A non-finite size written from code is refused; the collider keeps its shape.
    box->size = {2, std::nanf(""), 1};
    box->ShapeChanged();
    Frames(3);
    EXPECT_EQ(log.Count("refused a non-finite collider shape"), 1) << log.Dump();
    ASSERT_TRUE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    box->size = {2, 2, 1};
    log.Clear();
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(P().Raycast({nan, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(P().Raycast({0, 0, 0}, {0, inf, 1}, hit));
    EXPECT_FALSE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit, nan));
    EXPECT_FALSE(P().SphereCast({0, 0, 0}, nan, {0, 0, 1}, hit));
    EXPECT_FALSE(P().SphereCast({0, 0, 0}, -1.0f, {0, 0, 1}, hit));
    EXPECT_FALSE(P().BoxCast({0, 0, 0}, {inf, 1, 1}, {0, 0, 1}, hit));
    EXPECT_TRUE(P().OverlapSphere({0, 0, 5}, nan).empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 7) << log.Dump();
    log.Clear();
    // Zero directions and negative lengths are no hit, and not an error.
    EXPECT_FALSE(P().Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(P().Raycast({0, 0, 0}, {0, 0, 1}, hit, -3.0f));
    EXPECT_TRUE(P().RaycastAll({0, 0, 0}, {0, 0, 0}).empty());
    EXPECT_FALSE(P().Linecast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    // A batch with one bad ray still answers the others.
    std::vector<RayQuery> rays = {{{0, 0, 0}, {0, 0, 1}, 10}, {{nan, 0, 0}, {0, 0, 1}, 10}, {{0, 0, 0}, {0, 0, 0}, 10}};
    std::vector<RaycastHit> out(3);
    EXPECT_EQ(P().RaycastBatch(rays, out), 1);
    EXPECT_TRUE(out[0].Hit());
    EXPECT_FALSE(out[1].Hit());
    std::vector<RaycastHit> tooShort(1);
    EXPECT_EQ(P().RaycastBatch(rays, tooShort), 0);
    EXPECT_TRUE(log.Contains("shorter than the ray list")) << log.Dump();
}

}  // namespace

namespace {

// Rays whose mask shares no layer with the level's static boxes skip them wholesale; the answers must not
// change: a body behind the walls is still found, and a wall moved into the mask's layer is hit again.
class MaskedStaticTest : public testing_support::WorldFixture {};

TEST_F(MaskedStaticTest, RaysPastWallsOfOtherLayersStillFindTheirTargets) {
    PhysicsWorld& physics = W().GetSystem<PhysicsWorld>();
    BoxCollider* wall = AddBox(W(), {0, 1, 3}, {4, 2, 0.2f}, {0, 0, 0}, kLayerA, false);
    AddBox(W(), {0, 1, 6}, {4, 2, 0.2f}, {0, 0, 0}, kLayerA, false);
    SphereCollider* target = AddSphere(W(), {0, 1, 9}, 0.5f, kLayerB, false);
    target->Owner().AddComponent<RigidBody>()->isKinematic = true;
    W().Tick(0.02f);

    std::vector<RayQuery> rays(3, RayQuery{{0, 1, 0}, {0, 0, 1}, 20.0f});
    std::vector<RaycastHit> hits(3);
    std::vector<std::uint8_t> any(3);
    const LayerMask onlyB(1u << kLayerB);
    EXPECT_EQ(physics.RaycastBatch(rays, hits, onlyB), 3);
    EXPECT_EQ(hits[0].collider, target);
    EXPECT_NEAR(hits[0].distance, 8.5f, 1e-4f);
    EXPECT_EQ(physics.RaycastBatchAny(rays, any, onlyB), 3);
    RaycastHit single;
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, 0, 1}, single, 20.0f, onlyB));
    EXPECT_EQ(single.collider, target);

    // The first wall joins layer B: from the next physics step on it blocks the way.
    wall->Owner().SetLayer(kLayerB);
    wall->ShapeChanged();
    W().Tick(0.02f);
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, 0, 1}, single, 20.0f, onlyB));
    EXPECT_EQ(single.collider, wall);
    EXPECT_EQ(physics.RaycastBatch(rays, hits, onlyB), 3);
    EXPECT_EQ(hits[1].collider, wall);
}

// A mask that sees only a few moving shapes (a sight fan looking for the player) tests them one by one instead of
// walking the tree of every moving shape; the answers are the same, rays starting inside a shape included.
TEST_F(MaskedStaticTest, MasksSeeingFewMovingShapesMatchBruteForce) {
    PhysicsWorld& physics = W().GetSystem<PhysicsWorld>();
    Random rng(5);
    auto r = [&](float lo, float hi) { return lo + (hi - lo) * rng.Value(); };
    auto moving = [](Collider* c) {
        c->Owner().AddComponent<RigidBody>()->isKinematic = true;
        return c;
    };
    for (int i = 0; i < 40; ++i) moving(AddSphere(W(), {r(-8, 8), 1, r(-8, 8)}, r(0.3f, 0.8f), kLayerB, i % 2 == 0));
    for (int i = 0; i < 6; ++i) AddBox(W(), {r(-8, 8), 1, r(-8, 8)}, {r(1, 4), 2, 0.2f}, {0, r(0, 180), 0});
    auto* sphere = static_cast<SphereCollider*>(moving(AddSphere(W(), {2, 1, 2}, 0.6f, kLayerA)));
    moving(AddCapsule(W(), {-3, 1, 1}, 0.3f, 1.8f, 1, kLayerA));
    moving(AddBox(W(), {0, 1, -4}, {1, 1, 1}, {0, 30, 0}, kLayerA));
    moving(AddSphere(W(), {0, 1, 0}, 1.5f, kLayerA, true));  // a trigger holding the fan's origin
    W().Tick(0.02f);

    const LayerMask masks[] = {LayerMask(1u << kLayerA), LayerMask((1u << kLayerA) | 1u)};
    auto check = [&](const char* what) {
        for (const LayerMask mask : masks) {
            for (const QueryTriggers triggers : {QueryTriggers::Hit, QueryTriggers::Ignore}) {
                std::vector<RayQuery> rays;
                for (int i = 0; i < 120; ++i) {
                    const float a = 6.2832f * static_cast<float>(i) / 120.0f;
                    const Vec3 origin = i % 3 == 0 ? Vec3(r(-6, 6), 1, r(-6, 6)) : Vec3(0, 1, 0);
                    rays.push_back({origin, {std::cos(a), r(-0.05f, 0.05f), std::sin(a)}, 12.0f});
                }
                std::vector<RaycastHit> hits(rays.size());
                std::vector<std::uint8_t> any(rays.size());
                physics.RaycastBatch(rays, hits, mask, triggers);
                physics.RaycastBatchAny(rays, any, mask, triggers);
                int hitCount = 0;
                for (std::size_t i = 0; i < rays.size(); ++i) {
                    const std::string at = std::string(what) + " ray " + std::to_string(i);
                    const auto ref = BruteRay(physics, rays[i].origin, rays[i].direction, 12.0f, mask, triggers);
                    ASSERT_EQ(hits[i].Hit(), !ref.empty()) << at;
                    EXPECT_EQ(any[i], ref.empty() ? 0 : 1) << at;
                    RaycastHit single;
                    EXPECT_EQ(physics.Raycast(rays[i].origin, rays[i].direction, single, 12.0f, mask, triggers),
                              !ref.empty())
                        << at;
                    const auto all = physics.RaycastAll(rays[i].origin, rays[i].direction, 12.0f, mask, triggers);
                    ASSERT_EQ(all.size(), ref.size()) << at;
                    for (std::size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[k].collider, ref[k].collider) << at;
                    if (ref.empty()) continue;
                    ++hitCount;
                    EXPECT_EQ(hits[i].collider, ref[0].collider) << at;
                    EXPECT_EQ(single.collider, ref[0].collider) << at;
                    EXPECT_NEAR(hits[i].distance, ref[0].hit.distance, 1e-4f) << at;
                    EXPECT_EQ(hits[i].distance, single.distance) << at;
                }
                EXPECT_GT(hitCount, 10) << what;
            }
        }
    };
    check("as built");
    // Moved, and a field written from code between two queries of a frame: the next query sees both.
    sphere->Owner().GetTransform().SetPosition({3, 1, -1});
    sphere->radius = 1.0f;
    check("moved and grown");
}

TEST_F(QueryTest, RaysAreRecordedOnlyWhileAsked) {
    AddBox(W(), {0, 0, 5}, {2, 2, 2});
    const Vec3 eye{0, 0, 0}, ahead{0, 0, 1}, up{0, 1, 0};
    RaycastHit hit;
    const RayQuery batch[] = {{eye, ahead, 10.0f}, {eye, up, 3.0f}};
    std::array<std::uint8_t, 2> flags{};

    P().Raycast(eye, ahead, hit);
    EXPECT_TRUE(P().DebugRays().empty()) << "off by default";

    P().SetRayRecording(true);
    P().Raycast(eye, ahead * 2.0f, hit);  // hits the box's near face at z = 4
    P().Raycast(eye, up, hit);            // unlimited miss: drawn to the recording length
    P().Linecast(eye, {0, 0, 2}, hit);    // stops short of the box
    P().RaycastBatchAny(batch, flags);
    P().Raycast(eye, Vec3(0.0f), hit);  // a zero direction casts nothing
    const std::vector<DebugRay>& rays = P().DebugRays();
    struct Expect {
        Vec3 to;
        bool hit;
    };
    const Expect expected[] = {{{0, 0, 4}, true},
                               {{0, kDebugRayLength, 0}, false},
                               {{0, 0, 2}, false},
                               {{0, 0, 10}, true},
                               {{0, 3, 0}, false}};
    ASSERT_EQ(rays.size(), std::size(expected));
    for (std::size_t i = 0; i < rays.size(); ++i) {
        EXPECT_EQ(rays[i].from, eye) << i;
        EXPECT_NEAR(glm::distance(rays[i].to, expected[i].to), 0.0f, 1e-4f) << i;
        EXPECT_EQ(rays[i].hit, expected[i].hit) << i;
    }

    P().ClearDebugRays();
    EXPECT_TRUE(P().DebugRays().empty());
    P().Raycast(eye, ahead, hit);
    EXPECT_EQ(P().DebugRays().size(), 1u);
    P().SetRayRecording(false);
    EXPECT_TRUE(P().DebugRays().empty());
    P().Raycast(eye, ahead, hit);
    EXPECT_TRUE(P().DebugRays().empty());
}

}  // namespace
