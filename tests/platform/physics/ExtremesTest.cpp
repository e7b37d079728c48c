// Content and gameplay values at the edge of what floats hold: huge or non-finite positions, sizes, scales and
// rotations. The physics layer refuses them (one log line each) and keeps everything else working.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/core/Log.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/RigidBody.h"
#include "tests/platform/physics/PhysicsTestScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;
using namespace physics_test;

namespace {

// Still finite, but close to the float maximum of about 3.4e38, so doubling or squaring it
// overflows to infinity.
constexpr float kHuge = 3.0e38f;

class ExtremesTest : public testing_support::WorldFixture {
protected:
    PhysicsWorld& P() { return W().GetSystem<PhysicsWorld>(); }

    /// The world still simulates and answers: a ball falls onto the ground and a ray finds it.
    void ExpectTheRestWorks() {
        // Needs the ground with its top at y 0. The 1.5 m fall takes about 0.55 s under normal
        // gravity, so two seconds leave time to settle at one radius, 0.5.
        SphereCollider* ball = AddSphere(W(), {0, 2, 0}, 0.5f, 0, false, "witness");
        ball->Owner().AddComponent<RigidBody>();
        Step(2.0f);
        EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);
        RaycastHit hit;
        // An accepted huge shape around the origin would get in the way of this ray. A miss
        // returns from this helper at once, which leaves the witness ball in the world.
        ASSERT_TRUE(P().Raycast({0, 10, 0}, {0, -1, 0}, hit));
        EXPECT_EQ(hit.collider, ball);
        // The ball has to be gone before the caller counts what is left in the world.
        W().Destroy(&ball->Owner());
        Frames(1);
    }
};

TEST_F(ExtremesTest, CollidersAndBodiesWithAbsurdValuesAreLeftOutWithOneLogLine) {
    AddBox(W(), {0, -0.5f, 0}, {40, 1, 40}, {}, 0, false, "ground");
    struct Case {
        const char* what;
        std::function<Collider*()> make;
        bool stopped = false;  ///< a body thrown out of range stops where it was, and stays there for queries
    };
    // Starts the ball at rest on the ground, 15 m from where the witness falls. The two frames let
    // the body enter the simulation with sound values, so what gets refused is the motion and not
    // the starting state.
    auto thrown = [&](const char* name, const Vec3& velocity, const Vec3& force) {
        SphereCollider* s = AddSphere(W(), {15, 0.5f, 0}, 0.5f, 0, false, name);
        RigidBody* b = s->Owner().AddComponent<RigidBody>();
        Frames(2);
        b->SetVelocity(velocity);
        b->AddForce(force);
        return s;
    };
    const Case cases[] = {
        {"box far out",
         [&] {
             return AddBox(W(), {kHuge, 0, 0}, {1, 1, 1}, {}, 0, false, "far box");
         }},
        {"huge box",
         [&] {
             return AddBox(W(), {0, 0, 0}, {kHuge, 1, 1}, {}, 0, false, "huge box");
         }},
        {"huge sphere",
         [&] {
             return AddSphere(W(), {0, 0, 0}, kHuge, 0, false, "huge sphere");
         }},
        {"huge scale",
         [&] {
             BoxCollider* b = AddBox(W(), {0, 0, 0}, {1, 1, 1}, {}, 0, false, "scaled box");
             // The box is created at a normal size and grows through its transform afterwards, so
             // the check must also cover later changes of scale.
             b->GetTransform().SetLocalScale({kHuge, kHuge, 1});
             return b;
         }},
        {"dynamic body far out",
         [&] {
             SphereCollider* s = AddSphere(W(), {0, -kHuge, 0}, 0.5f, 0, false, "far ball");
             s->Owner().AddComponent<RigidBody>();
             return s;
         }},
        {"body thrown by a huge force",
         [&] {
             return thrown("thrown ball", Vec3(0.0f), {0, 0, kHuge});
         },
         true},
        {"body given a huge velocity",
         [&] {
             return thrown("flung ball", {0, 0, kHuge}, Vec3(0.0f));
         },
         true},
        {"mesh with a far vertex",
         [&] {
             auto* m = W().CreateObject("far mesh")->AddComponent<MeshCollider>();
             m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, kHuge}};
             m->triangles = {0, 2, 1};
             // The vertex and triangle lists are plain fields filled after the component was
             // added, so the collider has to be told that they changed.
             m->ShapeChanged();
             return m;
         }},
        {"capsule mover far out",
         [&] {
             auto* o = W().CreateObject("far walker");
             o->GetTransform().SetPosition({kHuge, 0, kHuge});
             auto* m = o->AddComponent<CapsuleMover>();
             m->Move({1, -1, 0});
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the case builds its object, so errors logged during creation count as
        // well as those from the steps.
        LogCapture log;
        Collider* collider = c.make();
        Step(0.5f);
        EXPECT_GE(log.Count(LogLevel::Error), 1) << "refused with a log line";
        // Emptying the log splits the check in two: at least one error up to here, then none
        // during the two seconds in which the witness falls.
        log.Clear();
        ExpectTheRestWorks();
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "logged once, not at every step: " << log.Dump();
        // The ground makes one. A refused collider must not turn up, even one centred on the
        // origin, while a stopped ball adds a second.
        EXPECT_EQ(P().OverlapBox({0, 0, 0}, Vec3(1e5f)).size(), c.stopped ? 2u : 1u);
        if (c.stopped) { EXPECT_LT(Distance(collider->GetTransform().Position(), Vec3(15, 0.5f, 0)), 0.1f); }
        // Cases share one world, so each object goes before the next case counts.
        W().Destroy(&collider->Owner());
        Frames(1);
    }
}

TEST_F(ExtremesTest, QueriesAndSettingsWithAbsurdValuesAreRefused) {
    AddBox(W(), {0, -0.5f, 0}, {40, 1, 40}, {}, 0, false, "ground");
    Frames(1);
    LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(P().Raycast({kHuge, 1, 0}, {-1, 0, 0}, hit));
    EXPECT_TRUE(P().Raycast({0, 1, 0}, {0, -1, 0}, hit, kHuge)) << "a huge length is as good as an unlimited one";
    EXPECT_FALSE(P().SphereCast({0, 1, 0}, kHuge, {1, 0, 0}, hit));
    EXPECT_FALSE(P().BoxCast({0, 1, 0}, Vec3(kHuge), {1, 0, 0}, hit));
    EXPECT_TRUE(P().OverlapSphere({0, kHuge, 0}, 1.0f).empty());
    EXPECT_TRUE(P().OverlapCapsule({0, 0, 0}, {0, kHuge, 0}, 1.0f).empty());
    // Only the second ray has an origin out of range; it must not spoil the first, so the batch
    // reports one hit.
    std::vector<RayQuery> rays{{{0, 1, 0}, {0, -1, 0}, kUnlimited}, {{kHuge, 1, 0}, {0, -1, 0}, kUnlimited}};
    std::vector<RaycastHit> hits(2);
    EXPECT_EQ(P().RaycastBatch(rays, hits), 1);
    P().SetGravity({0, -kHuge, 0});
    // A refused setting leaves the old gravity in force, which the falling witness below relies
    // on.
    EXPECT_EQ(P().Gravity(), Vec3(0, -9.81f, 0));
    // One error for each refusal: the far ray, both casts, both overlaps, the bad ray in the batch
    // and the gravity. The ray with a huge length logs nothing.
    EXPECT_EQ(log.Count(LogLevel::Error), 7) << log.Dump();
    ExpectTheRestWorks();
}

}  // namespace
