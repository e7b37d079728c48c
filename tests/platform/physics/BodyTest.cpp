// Rigid bodies: gravity and contacts, kinematic bodies, forces, explosion force, joints, determinism.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/RagdollJoint.h"
#include "platform/physics/RigidBody.h"
#include "tests/platform/physics/EventRecorder.h"
#include "tests/platform/physics/PhysicsTestScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;
using namespace physics_test;

namespace {

// Runs small scenes whose outcome can be worked out by hand and compares transforms, velocities
// and collision events with it. Tests make bodies through Ball() or the shape helpers, let the
// fixture advance time with Step() in seconds or Frames() by count, and then read the bodies back.
// Physics steps are counted apart from frames, so the tests on single-step forces watch
// StepCount(). RunRagdoll() builds and ticks a jointed chain in whatever world it is given, which
// lets one test inspect the settled chain and another compare two worlds.
class BodyTest : public testing_support::WorldFixture {
protected:
    PhysicsWorld& P() { return W().GetSystem<PhysicsWorld>(); }

    // The collider is added before the body, so the body has its shape from the start. Tests that
    // need exact velocities switch gravity off themselves.
    RigidBody* Ball(const Vec3& pos, float radius = 0.5f, const char* name = "ball") {
        SphereCollider* s = AddSphere(W(), pos, radius, 0, false, name);
        return s->Owner().AddComponent<RigidBody>();
    }
    // The box is 1 high and centred at y = -0.5, which puts its top at y = 0. It gets no RigidBody
    // and stays put.
    void Ground() { AddBox(W(), {0, -0.5f, 0}, {40, 1, 40}, {}, 0, false, "ground"); }
};

TEST_F(BodyTest, FallsRestsOnTheGroundAndReportsOneCollisionToBothSides) {
    Ground();
    std::vector<std::string> events;
    W().FindByName("ground")->AddComponent<EventRecorder>()->events = &events;
    RigidBody* ball = Ball({0, 3, 0});
    auto* rec = ball->Owner().AddComponent<EventRecorder>();
    rec->events = &events;
    RigidBody* floater = Ball({5, 3, 0}, 0.5f, "floater");
    floater->useGravity = false;
    Step(0.3f);
    // Free fall at about 9.8 m/s² covers roughly 0.44 m in 0.3 s and reaches about 2.9 m/s, so
    // both bounds leave slack for the step size.
    EXPECT_LT(ball->GetTransform().Position().y, 3.0f - 0.3f) << "falls";
    EXPECT_LT(ball->Velocity().y, -2.0f);
    Step(3.0f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f) << "rests on the ground";
    EXPECT_NEAR(Length(ball->Velocity()), 0.0f, 0.05f);
    EXPECT_EQ(floater->GetTransform().Position().y, 3.0f) << "no gravity";
    // One event for each side and no more: resting on the ground for the remaining time must not
    // report the contact again, and the floater touches nothing. The order of the two sides is
    // left open.
    EXPECT_THAT(events, ::testing::UnorderedElementsAre("ball hit ground", "ground hit ball"));
    EXPECT_EQ(rec->lastCollision.collider->Owner().Name(), "ground");
    EXPECT_FALSE(rec->lastCollision.contacts.empty());
    EXPECT_GT(rec->lastCollision.normal.y, 0.9f) << "points from the ground toward the ball";
    // The relative velocity is the one from before the impact; a fall of 2.5 m gives about 7 m/s,
    // whereas the ball is at rest by the time this is read.
    EXPECT_LT(rec->lastCollision.relativeVelocity.y, -3.0f) << "the ball was falling";
    // The ball's queries see it where the simulation put it.
    RaycastHit hit;
    ASSERT_TRUE(P().Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, &ball->Owner());
    EXPECT_EQ(hit.body, ball);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
}

TEST_F(BodyTest, KinematicBodiesFollowTheirTransformAndTurnDynamicAtRest) {
    Ground();
    RigidBody* b = Ball({0, 2, 0});
    b->SetKinematic(true);
    Step(0.5f);
    EXPECT_EQ(b->GetTransform().Position(), Vec3(0, 2, 0));
    b->GetTransform().SetPosition({1, 3, 0});
    Step(0.1f);
    EXPECT_EQ(b->GetTransform().Position(), Vec3(1, 3, 0));
    // MovePosition() sets a target that the simulation carries the body to, so time has to pass
    // before the transform is read.
    b->MovePosition({2, 3, 0});
    Step(0.05f);
    EXPECT_NEAR(Distance(b->GetTransform().Position(), Vec3(2, 3, 0)), 0.0f, 1e-5f);
    b->SetKinematic(false);
    // The body was moved while kinematic, yet it must not keep any speed from that when it turns
    // dynamic.
    EXPECT_EQ(b->Velocity(), Vec3(0.0f));
    Step(0.2f);
    EXPECT_LT(b->GetTransform().Position().y, 3.0f) << "falls once dynamic";
}

TEST_F(BodyTest, ForceModesConstraintsSleepAndBadInput) {
    RigidBody* b = Ball({0, 5, 0});
    b->useGravity = false;
    b->mass = 2.0f;
    Frames(1);
    b->AddForce({4, 0, 0}, ForceMode::Impulse);
    // The impulse shows in Velocity() at once, before any step: 4 / 2 = 2.
    EXPECT_NEAR(b->Velocity().x, 2.0f, 1e-5f) << "impulse / mass";
    b->AddForce({0, 0, 3}, ForceMode::VelocityChange);
    EXPECT_NEAR(b->Velocity().z, 3.0f, 1e-5f) << "mass ignored";
    b->SetVelocity({0, 0, 0});
    b->constraints = kFreezePositionX;
    b->AddForce({10, 0, 10}, ForceMode::Acceleration);
    const long long before = P().StepCount();
    Frames(1);
    // The frame must contain at least one physics step. More than one would not change the
    // expected value, because the acceleration acts in the first and is then cleared.
    const float steps = static_cast<float>(P().StepCount() - before);
    ASSERT_GE(steps, 1.0f);
    EXPECT_EQ(b->GetTransform().Position().x, 0.0f) << "frozen axis";
    EXPECT_NEAR(b->Velocity().z, 10.0f * W().FixedDeltaTime(), 1e-4f) << "one step of acceleration, then cleared";

    b->Sleep();
    EXPECT_TRUE(b->IsSleeping());
    b->WakeUp();
    EXPECT_FALSE(b->IsSleeping());

    LogCapture log;
    const Vec3 v = b->Velocity();
    b->AddForce({std::nanf(""), 0, 0});
    b->AddForceAtPosition({1, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0});
    b->AddExplosionForce(10, {0, std::nanf(""), 0}, 5);
    b->SetVelocity({0, std::nanf(""), 0});
    // Each of the four calls has its bad number in a different argument or function and must log
    // one error of its own.
    EXPECT_EQ(log.Count(LogLevel::Error), 4) << log.Dump();
    EXPECT_EQ(b->Velocity(), v) << "refused input leaves the body unchanged";
}

TEST_F(BodyTest, ExplosionPushesAwayWithLinearFallOffToTheRadius) {
    // Spheres of radius 0.5 at centre distances 2, 4 and 7 on the x axis; blast radius 6 at the origin.
    RigidBody* near = Ball({2, 0, 0});
    RigidBody* far = Ball({4, 0, 0});
    RigidBody* out = Ball({7, 0, 0});
    RigidBody* below = Ball({0, 0, 3});
    for (RigidBody* b : {near, far, out, below}) b->useGravity = false;
    Frames(1);
    // The spheres get 10 x (1 - 1.5 / 6) = 7.5 and 10 x (1 - 3.5 / 6) = 4.17. The third one's
    // surface is 6.5 away, past the radius of 6.
    for (RigidBody* b : {near, far, out}) b->AddExplosionForce(10.0f, {0, 0, 0}, 6.0f, 0.0f, ForceMode::Impulse);
    // Surface distances 1.5 and 3.5: fall-off 1 - d / 6.
    EXPECT_NEAR(near->Velocity().x, 10.0f * (1.0f - 1.5f / 6.0f), 1e-4f);
    EXPECT_NEAR(far->Velocity().x, 10.0f * (1.0f - 3.5f / 6.0f), 1e-4f);
    EXPECT_NEAR(near->Velocity().y, 0.0f, 1e-5f);
    EXPECT_EQ(out->Velocity(), Vec3(0.0f)) << "beyond the radius";
    // The upward modifier lifts: the push comes from below the centre.
    below->AddExplosionForce(10.0f, {0, 0, 0}, 6.0f, 1.0f, ForceMode::Impulse);
    EXPECT_GT(below->Velocity().y, 1.0f);
    EXPECT_GT(below->Velocity().z, 5.0f);
    // The modifier tilts the push but leaves its strength alone: the surface is 2.5 away, so the
    // speed is still 10 x (1 - 2.5 / 6) = 5.83, now shared between y and z.
    EXPECT_NEAR(Length(below->Velocity()), 10.0f * (1.0f - 2.5f / 6.0f), 1e-4f);
}

TEST_F(BodyTest, AForceAddedBeforeAStepActsInItEvenWhenTheBodyIsRebuilt) {
    // Each case changes the body's colliders between the force and the step, so the step rebuilds the body.
    struct Case {
        const char* what;
        void (*change)(SphereCollider& own, SphereCollider& extra);
    };
    const Case cases[] = {
        {"nothing changes", [](SphereCollider&, SphereCollider&) {}},
        {"a radius written and announced",
         [](SphereCollider& own, SphereCollider&) {
             // Writing the field is followed by ShapeChanged(), which announces the new size to
             // the body.
             own.radius = 0.6f;
             own.ShapeChanged();
         }},
        {"a trigger flag switched", [](SphereCollider&, SphereCollider& extra) { extra.isTrigger = !extra.isTrigger; }},
        {"a collider switched off", [](SphereCollider&, SphereCollider& extra) { extra.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigidBody* b = Ball({0, 5, 0});
        b->useGravity = false;
        b->mass = 2.0f;
        SceneObject* child = W().CreateObject("extra", &b->GetTransform());
        auto* extra = child->AddComponent<SphereCollider>();
        extra->radius = 0.1f;
        extra->isTrigger = true;
        Frames(1);
        b->AddForce({4, 0, 0});
        // Acceleration mode leaves inertia out of the result, so the expected spin is the same
        // even in the case that changes the sphere's radius.
        b->AddTorque({0, 0.5f, 0}, ForceMode::Acceleration);
        c.change(*b->Owner().GetComponent<SphereCollider>(), *extra);
        // Stops at the first tick that ran a physics step, since the force has to act in exactly
        // that one: 4 / 2 times the step length.
        const long long before = P().StepCount();
        while (P().StepCount() == before) W().Tick(W().FixedDeltaTime());
        EXPECT_NEAR(b->Velocity().x, 4.0f / 2.0f * W().FixedDeltaTime(), 1e-5f) << "F / m * dt";
        EXPECT_NEAR(b->AngularVelocity().y, 0.5f * W().FixedDeltaTime(), 1e-5f);
        W().Destroy(&b->Owner());
        Frames(1);
    }
}

TEST_F(BodyTest, JointFramesStayWhereTheJointWasMadeWhenTheBodiesAreRebuilt) {
    // A fixed anchor body and an arm on a stiff joint along +x, made straight as content makes it (set up
    // inactive, then switched on). The arm is then bent by 60 degrees and its body rebuilt; the joint pulls it
    // back to straight, not to the bent pose. Bent before the first step or after some, it is the same.
    for (const float before : {0.0f, 0.2f}) {
        SCOPED_TRACE(before);
        SphereCollider* anchorBall = AddSphere(W(), {0, 3, 0}, 0.2f, 0, false, "anchor");
        RigidBody* anchor = anchorBall->Owner().AddComponent<RigidBody>();
        anchor->isKinematic = true;
        CapsuleCollider* armShape = AddCapsule(W(), {1, 3, 0}, 0.1f, 1.6f, 0, 0, false, "arm");
        // The arm stays inactive until the joint's body, anchor and limits are filled in, so it is
        // switched on with the complete setup in the straight pose.
        armShape->Owner().SetActive(false);
        RigidBody* arm = armShape->Owner().AddComponent<RigidBody>();
        arm->useGravity = false;
        arm->angularDrag = 2.0f;
        auto* joint = arm->Owner().AddComponent<RagdollJoint>();
        joint->connectedBody = Handle<RigidBody>(anchor);
        // In the arm's own space this is 1 m back from its centre at x = 1, which is the centre of
        // the anchor ball at (0, 3, 0).
        joint->anchor = {-1, 0, 0};
        joint->lowTwistLimit = -2;
        joint->highTwistLimit = 2;
        joint->swing1Limit = 3;
        joint->swing2Limit = 3;
        armShape->Owner().SetActive(true);
        Step(before);
        // Bend about the anchor point: yaw 60 degrees, the arm now points along (cos 60, 0, -sin 60).
        const Quat bend = Euler({0, 60, 0});
        // The centre moves to about (0.5, 3, -0.87), which keeps the anchor point at (0, 3, 0).
        // The joint is thus broken in angle alone and not pulled apart.
        arm->GetTransform().SetPositionAndRotation(Vec3(0, 3, 0) + bend * Vec3(1, 0, 0), bend);
        arm->SetVelocity(Vec3(0.0f));
        armShape->radius = 0.12f;
        Step(1.5f);
        const Vec3 along = arm->GetTransform().Rotation() * Vec3(1, 0, 0);
        // Straight gives 1 and the bent pose gives cos 60 = 0.5. The bound of about 0.985 fails if
        // the joint had taken the bent pose as its rest pose.
        EXPECT_GT(along.x, std::cos(10.0f * kDeg2Rad)) << "back within the limits of the straight pose";
        W().Destroy(&anchor->Owner());
        W().Destroy(&arm->Owner());
        Frames(1);
    }
}

/// A chain of three capsule bodies joined end to end, dropped lying on its side above the ground.
std::vector<Vec3> RunRagdoll(testing_support::WorldFixture& f, World& w, float seconds,
                             std::vector<RigidBody*>* bodies) {
    AddBox(w, {0, -0.5f, 0}, {20, 1, 20});
    std::vector<RigidBody*> parts;
    for (int i = 0; i < 3; ++i) {
        // Centres are 0.8 apart, the same as the length passed for each capsule, so neighbours
        // meet end to end at x = 0.4 and x = 1.2.
        CapsuleCollider* c = AddCapsule(w, {static_cast<float>(i) * 0.8f, 2.0f, 0}, 0.15f, 0.8f, 0, 0, false, "bone");
        RigidBody* b = c->Owner().AddComponent<RigidBody>();
        b->mass = 3.0f;
        b->angularDrag = 0.5f;
        parts.push_back(b);
        if (i > 0) {
            auto* j = c->Owner().AddComponent<RagdollJoint>();
            j->connectedBody = Handle<RigidBody>(parts[i - 1]);
            // The anchor lies half a spacing back from this part's centre, where the previous part
            // ends. The first part has no joint, since there is nothing before it.
            j->anchor = {-0.4f, 0, 0};
            j->lowTwistLimit = -20;
            j->highTwistLimit = 20;
            j->swing1Limit = 45;
            j->swing2Limit = 45;
        }
    }
    (void)f;
    // Ticks the world passed in, not the fixture's own, because the determinism test supplies
    // separate worlds.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) w.Tick(1.0f / 60.0f);
    std::vector<Vec3> state;
    for (RigidBody* b : parts) {
        // Three entries for each part, in a fixed order, so two runs can be compared index by
        // index.
        state.push_back(b->GetTransform().Position());
        state.push_back(ToEuler(b->GetTransform().Rotation()));
        state.push_back(b->Velocity());
    }
    // The pointers belong to the world w and must not be used after it is gone; a caller that
    // wants just the state passes null.
    if (bodies) *bodies = parts;
    return state;
}

TEST_F(BodyTest, RagdollFallsSettlesAndStaysJoined) {
    std::vector<RigidBody*> parts;
    RunRagdoll(*this, W(), 4.0f, &parts);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Vec3 p = parts[i]->GetTransform().Position();
        EXPECT_LT(p.y, 0.4f) << "fell: part " << i;
        // A capsule of radius 0.15 lying flat has its centre near y = 0.15, between the two
        // bounds; the parts started at y = 2.
        EXPECT_GT(p.y, 0.05f) << "rests on the ground, not in it: part " << i;
        EXPECT_LT(Length(parts[i]->Velocity()), 0.1f) << "settled: part " << i;
        if (i > 0) {
            // The joint point seen from both sides: -0.4 in this part and +0.4 in the one before.
            // They coincided at the start, so their distance is how far the joint has been
            // stretched.
            const Vec3 anchorHere = parts[i]->GetTransform().TransformPoint({-0.4f, 0, 0});
            const Vec3 endThere = parts[i - 1]->GetTransform().TransformPoint({0.4f, 0, 0});
            EXPECT_LT(Distance(anchorHere, endThere), 0.05f) << "joint holds: part " << i;
        }
    }
}

TEST_F(BodyTest, SameStepsGiveTheSameStateTwice) {
    // Two fresh worlds rule out anything left over from the first run.
    World a, b;
    const auto first = RunRagdoll(*this, a, 1.5f, nullptr);
    const auto second = RunRagdoll(*this, b, 1.5f, nullptr);
    ASSERT_EQ(first.size(), second.size());
    // Compared exactly, without tolerance: a difference in the last bit would mean the simulation
    // does not repeat itself.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

}  // namespace
