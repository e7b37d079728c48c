// The capsule mover: walking, steps, slopes, ceilings, the disabled state, pushing bodies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/RigidBody.h"
#include "tests/platform/physics/EventRecorder.h"
#include "tests/platform/physics/PhysicsTestScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;
using namespace physics_test;

namespace {

/// Walks its mover along a velocity every frame, falling as a character does.
class Walker final : public Component {
    PLATFORM_COMPONENT(Walker)
public:
    Vec3 velocity{0.0f};
    void OnUpdate() override {
        const float dt = GetWorld().DeltaTime();
        // The move is scaled by the frame time, with a steady fall of 2 m/s to keep the mover
        // pressed to the ground. Without a mover on the object nothing happens.
        if (auto* m = Owner().GetComponent<CapsuleMover>()) m->Move(velocity * dt + Vec3(0, -2.0f * dt, 0));
    }
};

class MoverTest : public testing_support::WorldFixture {
protected:
    PhysicsWorld& P() { return W().GetSystem<PhysicsWorld>(); }

    void SetUp() override {
        AddBox(W(), {0, -0.5f, 0}, {40, 1, 40}, {}, 0, false, "ground");
        SceneObject* o = W().CreateObject("walker");
        mover = o->AddComponent<CapsuleMover>();
        mover->height = 2.0f;
        mover->radius = 0.4f;
        // Half the height, which puts the capsule's lowest point at the object's position, so
        // Pos().y reads as the height of the feet.
        mover->center = {0, 1, 0};
        mover->stepOffset = 0.3f;
        mover->slopeLimit = 45.0f;
        mover->skinWidth = 0.01f;
        // Starts 0.02 above the ground, a little more than the skin width, so the mover does not
        // begin in contact.
        o->GetTransform().SetPosition({0, 0.02f, 0});
    }

    /// Walks along +x at speed for the time, with gravity added to every move as a character would.
    void Walk(float speed, float seconds) {
        const float dt = 1.0f / 60.0f;
        // Each move goes down about 0.011 m (9.81 * 4 / 3600). Rounding the count keeps a quotient
        // such as 59.9999 from losing a move. These are bare moves with no world step between
        // them, so bodies do not simulate while this runs.
        for (long i = 0; i < std::lround(seconds / dt); ++i) mover->Move({speed * dt, -9.81f * dt * dt * 4, 0});
    }
    Vec3 Pos() const { return mover->GetTransform().Position(); }

    CapsuleMover* mover = nullptr;
};

TEST_F(MoverTest, WalksOnFlatGroundAndIsGrounded) {
    Walk(3.0f, 1.0f);
    EXPECT_NEAR(Pos().x, 3.0f, 0.05f);
    EXPECT_NEAR(Pos().y, 0.01f, 0.011f) << "rests a skin width above the ground";
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_EQ(mover->CollisionFlags() & kMoverSides, 0);
}

TEST_F(MoverTest, ClimbsAStepNoHigherThanTheStepOffset) {
    AddBox(W(), {3.5f, 0.125f, 0}, {4, 0.25f, 4}, {}, 0, false, "low step");  // x 1.5 to 5.5
    // Rises 0.75 above the low step, well over the step offset of 0.3.
    AddBox(W(), {6.5f, 0.5f, 0}, {2, 1.0f, 4}, {}, 0, false, "wall");
    // Three metres at most, which ends on the low step, short of the wall at x 5.5. The feet rest
    // at 0.25 plus the skin width, 0.26.
    Walk(2.0f, 1.5f);
    EXPECT_NEAR(Pos().y, 0.26f, 0.02f) << "up on the low step";
    EXPECT_GT(Pos().x, 2.5f);
    Walk(2.0f, 2.0f);
    // The wall's face less the capsule's radius gives 5.1; the second walk alone asks for 4 m,
    // enough to run past it.
    EXPECT_LT(Pos().x, 5.5f - 0.4f + 0.02f) << "stopped by the 0.75 m rise";
    EXPECT_NEAR(Pos().y, 0.26f, 0.02f);
    EXPECT_NE(mover->CollisionFlags() & kMoverSides, 0);
}

TEST_F(MoverTest, WalksUpAGentleSlopeButNotASteepOne) {
    // Ramps made of turned boxes, their low edge at x = 2 on the ground.
    auto ramp = [&](float degrees, float z) {
        const float len = 6.0f, rad = degrees * kDeg2Rad;
        // From the low edge at (2, 0), go half the length up the slope, then half the thickness at
        // right angles into the ramp. For 25 degrees that gives about (4.93, 0.81), which puts the
        // upper face through the low edge.
        const Vec3 centre{2.0f + std::cos(rad) * len * 0.5f + std::sin(rad) * 0.5f,
                          std::sin(rad) * len * 0.5f - std::cos(rad) * 0.5f, z};
        AddBox(W(), centre, {len, 1.0f, 3.0f}, {0, 0, degrees}, 0, false, "ramp");
    };
    ramp(25.0f, 0.0f);
    // Ten metres away in z and 3 m wide, so neither walk can touch the other ramp.
    ramp(60.0f, 10.0f);
    Walk(2.0f, 2.0f);
    EXPECT_GT(Pos().y, 0.5f) << "climbed the 25 degree ramp";
    EXPECT_GT(Pos().x, 3.5f);

    mover->GetTransform().SetPosition({0, 0.02f, 10.0f});
    Walk(2.0f, 2.0f);
    EXPECT_LT(Pos().y, 0.35f) << "no further up the 60 degree ramp than a step";
    EXPECT_LT(Pos().x, 2.5f);
}

TEST_F(MoverTest, StopsUnderACeilingAndReportsIt) {
    AddBox(W(), {0, 3.0f, 0}, {4, 0.2f, 4}, {}, 0, false, "ceiling");  // underside at 2.9
    const int flags = mover->Move({0, 2.0f, 0});
    EXPECT_NE(flags & kMoverAbove, 0);
    // The ceiling's underside less the capsule's height and the skin width: 0.89. The unhindered
    // move would have ended at 2.02.
    EXPECT_NEAR(Pos().y, 2.9f - 2.0f - 0.01f, 0.01f);
}

TEST_F(MoverTest, DisabledItMovesAndCollidesWithNothing) {
    RaycastHit hit;
    EXPECT_TRUE(P().Raycast({-5, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.object, &mover->Owner()) << "the mover is a collider for queries";
    mover->SetEnabled(false);
    EXPECT_EQ(mover->Move({1, 0, 0}), kMoverNone);
    EXPECT_EQ(Pos().x, 0.0f);
    EXPECT_FALSE(P().Raycast({-5, 1, 0}, {1, 0, 0}, hit));
    // Enabled again first, so the refusal below comes from the value and not from the disabled
    // state.
    mover->SetEnabled(true);
    LogCapture log;
    mover->Move({std::nanf(""), 0, 0});
    EXPECT_TRUE(log.Contains("refused a non-finite move")) << log.Dump();
    EXPECT_EQ(Pos().x, 0.0f);
}

TEST_F(MoverTest, WallsMetSidewaysAreSidesNeverGroundEvenWithASlopeLimitOf90) {
    AddBox(W(), {2.0f, 3.0f, 0}, {1, 8, 8}, {}, 0, false, "wall");  // face at x = 1.5
    // A vertical wall slopes at exactly 90 degrees, so with that limit a plain comparison of slope
    // and limit would take it for ground.
    for (float limit : {45.0f, 90.0f}) {
        SCOPED_TRACE(limit);
        mover->slopeLimit = limit;
        mover->GetTransform().SetPosition({0, 3.0f, 0});  // in the air beside the wall
        const int flags = mover->Move({2.0f, 0, 0});
        // An exact match: in the air no other flag may be set beside the one for sides.
        EXPECT_EQ(flags, kMoverSides);
        EXPECT_FALSE(mover->IsGrounded());
        EXPECT_NEAR(Pos().x, 1.5f - 0.4f - 0.01f, 0.01f) << "stopped a skin width from the face";
        mover->GetTransform().SetPosition({0, 0.02f, 0});  // on the ground
        Walk(2.0f, 1.0f);
        EXPECT_EQ(mover->CollisionFlags(), kMoverSides | kMoverBelow) << "the ground grounds, the wall does not";
    }
}

TEST_F(MoverTest, DynamicBodiesCollideWithTheMoverAndBothHearOfIt) {
    std::vector<std::string> events;
    mover->Owner().AddComponent<EventRecorder>()->events = &events;
    SphereCollider* ball = AddSphere(W(), {0, 3.0f, 0}, 0.3f, 0, false, "ball");
    ball->Owner().AddComponent<RigidBody>();
    ball->Owner().AddComponent<EventRecorder>()->events = &events;
    Step(1.5f);
    // The capsule's top is at 2.02: the ball rests on it as on a kinematic capsule.
    EXPECT_NEAR(ball->GetTransform().Position().y, 2.02f + 0.3f, 0.05f);
    // Just one event for each side of the contact; which of the two hears first is left open.
    EXPECT_THAT(events, ::testing::UnorderedElementsAre("ball hit walker", "walker hit ball"));
    // Walking away drops the ball onto the ground.
    Walk(2.0f, 1.0f);
    // The walk itself did not step the world, so the ball gets its time to fall here.
    Step(1.0f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.3f, 0.05f);
}

TEST_F(MoverTest, TheLayerMatrixDecidesWhatTheMoverMeets) {
    constexpr int kWalker = 8, kGlass = 9;
    mover->Owner().SetLayer(kWalker);
    AddBox(W(), {2.0f, 1.0f, 0}, {0.2f, 2, 8}, {}, kGlass, false, "glass");
    SphereCollider* ball = AddSphere(W(), {0, 3.0f, 0}, 0.3f, kGlass, false, "ball");
    ball->Owner().AddComponent<RigidBody>();
    // Switches the pair off for simulated bodies and for the mover's own moves; the ground is on
    // layer 0 and still holds both.
    P().SetLayerCollision(kWalker, kGlass, false);
    Step(1.0f);
    EXPECT_LT(ball->GetTransform().Position().y, 0.35f) << "fell through the walker";
    Walk(2.0f, 2.0f);
    EXPECT_GT(Pos().x, 3.5f) << "walked through the glass";
    EXPECT_EQ(mover->CollisionFlags() & kMoverSides, 0);
    // The walker is near x 4 by now, clear of the glass, so the pair is not switched on while the
    // two overlap.
    P().SetLayerCollision(kWalker, kGlass, true);
    Walk(-2.0f, 2.0f);
    // The glass's far face at 2.1 plus the radius and the skin width: 2.51.
    EXPECT_NEAR(Pos().x, 2.1f + 0.4f + 0.01f, 0.02f) << "stopped by the glass again";
}

}  // namespace

namespace {

// The masses of 1 and 500 show that weight does not decide whether a crate moves; being kinematic
// does.
TEST_F(MoverTest, WalkingIntoALooseBodyPushesItAheadAndWallsAndFixedBodiesStayPut) {
    struct Case {
        const char* what;
        bool kinematic;
        float mass;
        bool moves;
    };
    const Case cases[] = {
        {"light crate", false, 1.0f, true}, {"heavy crate", false, 500.0f, true}, {"fixed crate", true, 1.0f, false}};
    for (const Case& c : cases) {
        // The first case uses the world the fixture has already set up. Later ones start from a
        // fresh world, where SetUp builds the ground again and points mover at the new walker.
        if (&c != &cases[0]) {
            ResetWorld({});
            SetUp();
        }
        // At 0.6 m the crate is twice the step offset, so the walker cannot simply step onto it.
        BoxCollider* crate = AddBox(W(), {1.5f, 0.3f, 0}, {0.6f, 0.6f, 0.6f}, {}, 0, false, c.what);
        auto* body = crate->Owner().AddComponent<RigidBody>();
        body->mass = c.mass;
        body->isKinematic = c.kinematic;
        Step(0.5f);  // the crate settles on the ground
        // Moves from the update callback, so the world simulates between moves and the crate can
        // react, unlike with Walk.
        mover->Owner().AddComponent<Walker>()->velocity = {2.0f, 0, 0};
        Step(2.0f);
        const Vec3 at = crate->GetTransform().Position();
        if (c.moves) {
            // Two seconds at 2 m/s from 0.6 m away: the crate goes most of the way with the walker, ahead of it.
            EXPECT_GT(at.x, 3.5f) << c.what;
            // 0.4 is the walker's radius: the crate's centre has to stay beyond the front of the
            // capsule.
            EXPECT_GT(at.x, Pos().x + 0.4f) << c.what << " stays ahead of the walker";
            EXPECT_NEAR(at.y, 0.3f, 0.1f) << c.what << " is pushed along the ground, not into it";
        } else {
            EXPECT_NEAR(at.x, 1.5f, 1e-3f) << c.what;
            // The crate's centre less its half width and the walker's radius gives 0.8, with a
            // small margin.
            EXPECT_LT(Pos().x, 1.5f - 0.3f - 0.4f + 0.02f) << c.what << " stops the walker";
        }
    }
}

}  // namespace
