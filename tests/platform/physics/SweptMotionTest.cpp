// Swept motion of things moved by their transform: a fast projectile meets a thin wall it would jump over
// between two steps, leaves out what it is told to, and bad motions are refused.

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Log.h"
#include "platform/physics/SweptMotion.h"
#include "tests/platform/physics/PhysicsTestScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;
using namespace physics_test;

namespace {

// Sweeps points and spheres along straight motions through a small scene and checks which collider
// they meet first. The tests add colliders to the fixture's world and pass its PhysicsWorld to
// SweepMotion, which returns whether something was met and fills in a hit.
class SweptMotionTest : public testing_support::WorldFixture {
protected:
    PhysicsWorld& P() { return W().GetSystem<PhysicsWorld>(); }
};

TEST_F(SweptMotionTest, AProjectileAt200MetresASecondNeverJumpsATenCentimetreWall) {
    // The wall's face at x = 10; each 0.02 s step covers 4 m, so positions alone would skip it.
    BoxCollider* wall = AddBox(W(), {10.05f, 0, 0}, {0.1f, 4, 4}, {}, 0, false, "wall");
    for (float radius : {0.0f, 0.1f}) {
        // From 0.7 the stops are 8.7 and 12.7, on either side of the wall; none of these offsets
        // ever lands inside it.
        for (float offset : {0.0f, 0.7f, 1.3f, 2.9f}) {
            Vec3 at{offset, 0.5f, 0.3f};
            RaycastHit hit;
            bool met = false;
            for (int step = 0; step < 10 && !met; ++step) {
                const Vec3 next = at + Vec3(200.0f * 0.02f, 0, 0);
                met = SweepMotion(P(), at, next, radius, hit);
                // The next sweep starts exactly where this one ended; a gap could hide the wall.
                at = next;
            }
            ASSERT_TRUE(met) << "radius " << radius << " offset " << offset;
            EXPECT_EQ(hit.collider, wall);
            // The point lies on the wall's face for both radii; it is not the sphere's centre,
            // which is at 9.9 for radius 0.1.
            EXPECT_NEAR(hit.point.x, 10.0f, 1e-3f);
        }
    }
}

TEST_F(SweptMotionTest, IgnoredHierarchiesAreLeftOutAndWhatLiesBehindThemIsFound) {
    SphereCollider* shooter = AddSphere(W(), {1, 0, 0}, 0.4f, 0, false, "shooter");
    SphereCollider* arm = AddSphere(W(), {1.5f, 0, 0}, 0.2f, 0, false, "arm");
    arm->Owner().GetTransform().SetParent(&shooter->Owner().GetTransform());
    BoxCollider* target = AddBox(W(), {5, 0, 0}, {1, 1, 1}, {}, 0, false, "target");
    RaycastHit hit;
    ASSERT_TRUE(SweepMotion(P(), {0, 0, 0}, {8, 0, 0}, 0.0f, hit));
    EXPECT_EQ(hit.collider, shooter);
    // A null entry in the ignore list does no harm, and naming the shooter also covers its child.
    ASSERT_TRUE(SweepMotion(P(), {0, 0, 0}, {8, 0, 0}, 0.0f, hit, kAllLayers, QueryTriggers::Hit,
                            {nullptr, &shooter->Owner()}));
    EXPECT_EQ(hit.collider, target) << "the shooter and its arm are left out";
    EXPECT_FALSE(SweepMotion(P(), {0, 0, 0}, {4, 0, 0}, 0.0f, hit, kAllLayers, QueryTriggers::Hit, {&shooter->Owner()}))
        << "the motion ends before the target";
    // The hit still held the target from the sweep before, so a miss has to clear it.
    EXPECT_FALSE(hit.Hit());
}

TEST_F(SweptMotionTest, BadMotionsAreRefusedWithALogLineAndNoHit) {
    // Stands in the way of the motions below, so a refusal can't be mistaken for a plain miss.
    AddBox(W(), {1, 0, 0}, {1, 1, 1});
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vec3 from, to;
        float radius;
    };
    const Case cases[] = {
        {{0, 0, 0}, {inf, 0, 0}, 0.0f}, {{0, 0, 0}, {3, 0, 0}, -1.0f}, {{0, 0, 0}, {3e6f, 0, 0}, 0.0f}};
    for (const Case& c : cases) {
        LogCapture log;
        RaycastHit hit;
        EXPECT_FALSE(SweepMotion(P(), c.from, c.to, c.radius, hit));
        EXPECT_FALSE(hit.Hit());
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
    RaycastHit hit;
    EXPECT_FALSE(SweepMotion(P(), {0, 0, 0}, {0, 0, 0}, 0.0f, hit)) << "no motion meets nothing";
}

}  // namespace
