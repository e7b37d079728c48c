// Which body a collider belongs to as the hierarchy changes under it: reparenting, bodies switched on and
// off, objects deactivated and activated again. Queries, events and the simulation must all agree.

#include <gtest/gtest.h>

#include <functional>

#include "platform/physics/RigidBody.h"
#include "tests/platform/physics/EventRecorder.h"
#include "tests/platform/physics/PhysicsTestScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;
using namespace physics_test;

namespace {

// Asks for a collider's body in two ways, by a ray and by a real collision, because queries and
// the simulation could disagree after a change in the hierarchy.
class HierarchyTest : public testing_support::WorldFixture {
protected:
    PhysicsWorld& P() { return W().GetSystem<PhysicsWorld>(); }

    // The body gets no collider of its own, so a ray that reports it must have hit something
    // parented under it.
    RigidBody* Body(const char* name, const Vec3& pos, bool kinematic) {
        SceneObject* o = W().CreateObject(name);
        o->GetTransform().SetPosition(pos);
        auto* b = o->AddComponent<RigidBody>();
        b->isKinematic = kinematic;
        return b;
    }

    /// The body a ray straight down onto the point reports.
    RigidBody* BodyHitAt(const Vec3& p) {
        // The ray reports the first thing below its start, so the tests keep colliders apart in x
        // and z. After a miss the untouched hit is still read, but the test has already failed.
        RaycastHit hit;
        EXPECT_TRUE(P().Raycast(p + Vec3(0, 10, 0), {0, -1, 0}, hit)) << "nothing under " << p.x << ", " << p.z;
        return hit.body;
    }

    /// Drops a dynamic ball onto the collider's top and returns the body its collision reports (the simulation's
    /// view of the collider), or null for static geometry. The ball is removed again.
    RigidBody* BodyTheSimulationSees(Collider& c) {
        const Bounds b = c.WorldBounds();
        // The ball starts with its underside 0.35 m above the top (0.6 less its radius of 0.25).
        // That fall takes about 0.27 s, well within the 0.6 s stepped below.
        SphereCollider* ball = AddSphere(W(), b.center + Vec3(0, b.extents.y + 0.6f, 0), 0.25f, 0, false, "probe");
        ball->Owner().AddComponent<RigidBody>();
        auto* rec = ball->Owner().AddComponent<EventRecorder>();
        std::vector<std::string> events;
        rec->events = &events;
        Step(0.6f);
        EXPECT_FALSE(events.empty()) << "the probe ball met nothing";
        // Null also stands for static geometry, so the expectation above is what tells a ball that
        // met nothing from one that hit a static collider.
        RigidBody* seen = events.empty() ? nullptr : rec->lastCollision.body;
        // The recorder points at the local event list, so the ball is destroyed and a frame is run
        // before the list goes out of scope.
        W().Destroy(&ball->Owner());
        Frames(1);
        return seen;
    }
};

TEST_F(HierarchyTest, ReparentingMovesACollidersMembershipBothWays) {
    RigidBody* a = Body("A", {0, 0, 0}, true);
    RigidBody* b = Body("B", {10, 0, 0}, true);
    BoxCollider* part = AddBox(W(), {20, 0, 0}, {1, 1, 1}, {}, 0, false, "part");
    Frames(1);
    ASSERT_EQ(BodyHitAt({20, 0, 0}), nullptr);

    struct Case {
        const char* what;
        Transform* parent;
        RigidBody* expected;
    };
    // The cases run in order on the same part, each starting from the parent the last one left.
    const Case cases[] = {
        {"static collider parented under A", &a->GetTransform(), a},
        {"moved from A to B", &b->GetTransform(), b},
        {"unparented: static again", nullptr, nullptr},
        {"under B a second time", &b->GetTransform(), b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeping the world position leaves the part at x 20, away from both bodies. No frame runs
        // before the checks, so the new membership must show at once.
        part->GetTransform().SetParent(c.parent, true);
        EXPECT_EQ(part->AttachedBody(), c.expected);
        EXPECT_EQ(BodyHitAt(part->GetTransform().Position()), c.expected) << "the next query";
        EXPECT_EQ(BodyTheSimulationSees(*part), c.expected) << "the simulation";
    }
}

TEST_F(HierarchyTest, AGrandchildFollowsWhenItsParentObjectIsReparented) {
    RigidBody* a = Body("A", {0, 0, 0}, true);
    SceneObject* holder = W().CreateObject("holder");
    holder->GetTransform().SetPosition({5, 0, 0});
    BoxCollider* part = AddBox(W(), {5, 0, 0}, {1, 1, 1}, {}, 0, false, "part");
    part->GetTransform().SetParent(&holder->GetTransform(), true);
    Frames(1);
    // Only the holder's parent changes. The part's own parent stays the same, so its membership
    // has to be worked out again from further up.
    holder->GetTransform().SetParent(&a->GetTransform(), true);
    EXPECT_EQ(BodyHitAt({5, 0, 0}), a);
    EXPECT_EQ(BodyTheSimulationSees(*part), a);
}

TEST_F(HierarchyTest, ADynamicBodyCarriesAColliderParentedUnderIt) {
    AddBox(W(), {0, -0.5f, 0}, {40, 1, 40}, {}, 0, false, "ground");
    RigidBody* a = Body("A", {0, 3, 0}, false);
    // Without this the body could tip over on its foot, and the expected heights would not hold.
    a->constraints = kFreezeRotation;
    a->Owner().AddComponent<SphereCollider>()->radius = 0.25f;
    BoxCollider* foot = AddBox(W(), {0, 1.0f, 0}, {1, 0.5f, 1}, {}, 0, false, "foot");  // 2 m below the centre
    Frames(1);
    // The foot joins after a frame as a static collider, so it must leave the static geometry and
    // become part of the moving body.
    foot->GetTransform().SetParent(&a->GetTransform(), true);
    Step(2.0f);
    // Resting on the foot: its bottom on the ground, the centre 2.25 m up (2 + half the foot's height).
    EXPECT_NEAR(a->GetTransform().Position().y, 2.25f, 0.05f);
    // The foot now fills y 0 to 0.5 and the body's sphere y 2 to 2.5, so the point at y 1 probed
    // next is empty unless the old static shape is still there.
    EXPECT_NEAR(foot->GetTransform().Position().y, 0.25f, 0.05f);
    // Nothing stays behind where the foot was.
    EXPECT_FALSE(P().CheckSphere({0, 1.0f, 0}, 0.1f));
}

// The part belongs to the nearest active, enabled body above it, and to none when there is no such
// body.
TEST_F(HierarchyTest, BodiesSwitchedOffOrDeactivatedHandTheirCollidersOn) {
    RigidBody* outer = Body("outer", {0, 0, 0}, true);
    RigidBody* inner = Body("inner", {0, 0, 0}, true);
    inner->GetTransform().SetParent(&outer->GetTransform(), true);
    BoxCollider* part = AddBox(W(), {0, 0, 0}, {1, 1, 1}, {}, 0, false, "part");
    part->GetTransform().SetParent(&inner->GetTransform(), true);
    Frames(1);
    ASSERT_EQ(BodyHitAt({0, 0, 0}), inner);

    struct Case {
        const char* what;
        std::function<void()> change;
        RigidBody* expected;
    };
    // The order matters: each change builds on the state before it. The inner body, for instance,
    // stays disabled from the third case until the last, which is why the outer one is expected in
    // between.
    const Case cases[] = {
        {"inner body disabled: the outer one takes it", [&] { inner->SetEnabled(false); }, outer},
        {"inner body enabled again", [&] { inner->SetEnabled(true); }, inner},
        {"both disabled: static", [&] { inner->SetEnabled(false), outer->SetEnabled(false); }, nullptr},
        {"outer enabled", [&] { outer->SetEnabled(true); }, outer},
        {"outer object off and on again", [&] { outer->Owner().SetActive(false), outer->Owner().SetActive(true); },
         outer},
        {"inner enabled while its object is off, then on",
         [&] {
             // Enabling the body while its object is off must be remembered, and take effect when
             // the object comes back together with the part below it.
             inner->Owner().SetActive(false);
             inner->SetEnabled(true);
             inner->Owner().SetActive(true);
         },
         inner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(part->AttachedBody(), c.expected);
        EXPECT_EQ(BodyHitAt({0, 0, 0}), c.expected);
        EXPECT_EQ(BodyTheSimulationSees(*part), c.expected);
    }
}

}  // namespace
