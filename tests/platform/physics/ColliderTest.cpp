/*
 * Checks the shapes colliders report to the rest of the engine: world bounds, world-space
 * triangles, and the list of enabled colliders that the physics system keeps. Each test builds
 * objects in the fixture's world, sets collider fields directly, and compares the result with
 * values worked out by hand. The tests that find types by name call RegisterPhysicsTypes first,
 * because the lookups go through the type registry.
 */
#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

class ColliderTest : public testing_support::WorldFixture {};

// Compares per axis, so a failure shows which component is off; the tolerance absorbs the rounding
// of rotated values.
void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(ColliderTest, WorldBoundsFollowTransformAndScale) {
    SceneObject* o = W().CreateObject("box");
    o->GetTransform().SetPosition({1, 2, 3});
    o->GetTransform().SetLocalScale({2, 1, 1});
    o->GetTransform().SetEulerAngles({0, 90, 0});
    auto* box = o->AddComponent<BoxCollider>();
    box->size = {1, 2, 4};
    box->center = {0, 1, 0};
    Bounds b = box->WorldBounds();
    // Yaw 90 swaps x and z; the x scale of 2 applies before the turn.
    ExpectVec(b.center, {1, 3, 3});
    // The size (1, 2, 4) halves to (0.5, 1, 2), x scale 2 makes it (1, 1, 2), and the turn swaps x
    // and z to give (2, 1, 1).
    ExpectVec(b.extents, {2, 1, 1});

    auto* capsule = W().CreateObject("capsule")->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 3.0f;
    capsule->direction = 2;
    Bounds c = capsule->WorldBounds();
    // The height of 3 includes both caps, so the half length along z is 1.5, not 1.5 plus the
    // radius.
    ExpectVec(c.extents, {0.5f, 0.5f, 1.5f});

    auto* sphere = W().CreateObject("sphere")->AddComponent<SphereCollider>();
    sphere->GetTransform().SetLocalScale({1, 3, 2});
    // A sphere stays round under uneven scale, so all three extents must match although the scale
    // components differ.
    ExpectVec(sphere->WorldBounds().extents, {1.5f, 1.5f, 1.5f});
}

TEST_F(ColliderTest, WorldTrianglesCoverTheShape) {
    SceneObject* o = W().CreateObject("box");
    o->GetTransform().SetPosition({5, 0, 0});
    auto* box = o->AddComponent<BoxCollider>();
    auto* capsule = W().CreateObject("capsule")->AddComponent<CapsuleCollider>();
    std::vector<Vec3> v;
    std::vector<int> idx;
    box->AppendWorldTriangles(v, idx);
    // Six faces of two triangles with three indices each make 36.
    ASSERT_EQ(idx.size(), 36u);
    for (int i : idx) {
        ASSERT_GE(i, 0);
        ASSERT_LT(i, static_cast<int>(v.size()));
        EXPECT_TRUE(box->WorldBounds().Contains(v[i]));
    }
    // Outward normals are cross(b - a, c - a), the winding the navigation mesh builder reads (floors up).
    for (std::size_t t = 0; t < 36; t += 3) {
        Vec3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
        Vec3 n = Cross(b - a, c - a);
        EXPECT_GT(Dot(n, (a + b + c) / 3.0f - Vec3(5, 0, 0)), 0.0f) << "triangle " << t / 3;
    }
    const std::size_t before = v.size();
    // Appending to the filled lists means the new indices must count from the vertices already
    // there; indices starting at 0 would point back into the box.
    capsule->AppendWorldTriangles(v, idx);
    EXPECT_GT(v.size(), before);
    Bounds cb = capsule->WorldBounds();
    // Vertices on a curved surface can round to just outside the exact bounds.
    cb.Expand(1e-4f);
    for (std::size_t i = before; i < v.size(); ++i) EXPECT_TRUE(cb.Contains(v[i]));
    for (std::size_t t = 36; t < idx.size(); t += 3) {
        Vec3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
        Vec3 mid = (a + b + c) / 3.0f;
        // The nearest point on the capsule's inner segment stands for its inside. A cap triangle
        // at y 0.9 is measured from y 0.5, a side triangle at y 0.2 from y 0.2.
        Vec3 axisPoint{0.0f, Clamp(mid.y, -0.5f, 0.5f), 0.0f};
        EXPECT_GT(Dot(Cross(b - a, c - a), mid - axisPoint), 0.0f) << "capsule triangle " << t / 3;
    }
}

TEST_F(ColliderTest, MeshColliderDropsBadTrianglesWithALogLine) {
    LogCapture log;
    SceneObject* o = W().CreateObject("floor");
    auto* mesh = o->AddComponent<MeshCollider>();
    mesh->vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // The second triangle asks for vertex 7 of three, so it is dropped and three indices remain.
    mesh->triangles = {0, 1, 2, 0, 1, 7};
    // The fields were filled after the component was added; switching it off and on makes it take
    // up the new mesh while the log is captured.
    mesh->SetEnabled(false);
    mesh->SetEnabled(true);
    EXPECT_TRUE(log.Contains("Mesh collider has bad triangles")) << log.Dump();
    std::vector<Vec3> v;
    std::vector<int> idx;
    mesh->AppendWorldTriangles(v, idx);
    EXPECT_EQ(idx.size(), 3u);
}

TEST_F(ColliderTest, ContentNamesEveryPhysicsTypeAndReadsMeshFields) {
    RegisterPhysicsTypes();
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "CapsuleMover",
                             "RigidBody", "RagdollJoint"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
    MeshCollider mesh;
    ReadContext ctx("level.json", nullptr);
    const Json j = Json::parse(R"({"vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 0]], "triangles": [0, 1, 2],
                                   "isTrigger": true})");
    TypeOf<MeshCollider>().ReadFields(&mesh, j, ctx);
    EXPECT_EQ(ctx.Errors(), 0);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[1], Vec3(0, 0, 1));
    EXPECT_EQ(mesh.triangles, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(mesh.isTrigger);
}

TEST_F(ColliderTest, EnabledCollidersAreListedAndFoundByType) {
    RegisterPhysicsTypes();
    SceneObject* o = W().CreateObject("thing");
    Component* c = o->AddComponent("SphereCollider");
    ASSERT_NE(c, nullptr);
    auto* box = o->AddComponent<BoxCollider>();
    auto& physics = W().GetSystem<PhysicsWorld>();
    EXPECT_EQ(physics.Colliders().size(), 2u);
    // Asking for the base type must find both derived colliders.
    EXPECT_EQ(W().FindAll<Collider>().size(), 2u);
    box->SetEnabled(false);
    EXPECT_EQ(physics.Colliders().size(), 1u);
    // The box is already disabled, so deactivating the object takes the sphere, the last one, off
    // the list.
    o->SetActive(false);
    EXPECT_TRUE(physics.Colliders().empty());
}

}  // namespace
