// The feet's ground rays: ground within the ray's reach is found, ground beyond it is not (the foot goes back
// to its animated place), other characters are no ground, and the goal rises onto a step.

#include <gtest/gtest.h>

#include <cmath>

#include "character/Controller.h"
#include "character/FeetIK.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace platform;

class FeetIKTest : public testing_support::WorldFixture {
protected:
    /// A character whose origin stands height above the top of a floor at y = 0, with a right foot bone.
    Controller* Character(float height) {
        SceneObject* root = W().CreateObject("Walker");
        root->GetTransform().SetPosition({0, height, 0});
        auto* machine = root->AddComponent<AnimationStateMachine>();
        SceneObject* hips = W().CreateObject("Hips", &root->GetTransform());
        hips->GetTransform().SetLocalPosition({0, 1.0f, 0});
        SceneObject* foot = W().CreateObject("Foot", &root->GetTransform());
        foot->GetTransform().SetLocalPosition({0.15f, 0.1f, 0});
        machine->SetBone(HumanBone::Hips, &hips->GetTransform());
        machine->SetBone(HumanBone::RightFoot, &foot->GetTransform());
        auto* c = root->AddComponent<Controller>();
        c->anim = machine->HandleOf<AnimationStateMachine>();
        return c;
    }
    void Floor(const Vec3& centre, const Vec3& size) {
        SceneObject* f = W().CreateObject("Floor");
        f->GetTransform().SetPosition(centre);
        f->AddComponent<BoxCollider>()->size = size;
    }
    static void Solve(Controller& c) {
        IKHelper::AdjustFeetTarget(c, "right");
        IKHelper::FeetPositionSolver(c, "right");
    }
};

TEST_F(FeetIKTest, GroundWithinTheRaysReachIsFoundAndBeyondItTheFootGoesBackToItsAnimatedPlace) {
    Floor({0, -0.5f, 0}, {10, 1, 10});
    struct Case {
        float belowStart;  // ground below the ray start (1.15 m above the origin; the ray is 2.65 m long)
        bool found;
    };
    for (const Case c : {Case{1.2f, true}, Case{2.6f, true}, Case{3.0f, false}}) {
        Controller* ch = Character(c.belowStart - 1.15f);
        ch->IKVariables.RightFootIKPosition = Vec3(9.0f);  // a goal from before
        Solve(*ch);
        const Vec3 ground = ch->IKVariables.RightFootIKPosition;
        if (c.found) {
            EXPECT_NEAR(ground.y, 0.0f, 1e-4f) << c.belowStart;
            EXPECT_NEAR(ground.x, 0.15f, 1e-4f) << "under the foot";
        } else {
            EXPECT_EQ(ground, Vec3(0.0f)) << c.belowStart;
        }
        W().Destroy(&ch->Owner());
        Frames(1);
    }
}

TEST_F(FeetIKTest, AnotherCharacterUnderTheFootIsNoGroundAndTheLastGoalStays) {
    Floor({0, -0.5f, 0}, {10, 1, 10});
    Controller* below = Character(0.0f);
    below->Owner().AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
    below->Owner().GetComponent<BoxCollider>()->center = {0, 0.5f, 0};
    Controller* walker = Character(0.7f);
    walker->IKVariables.RightFootIKPosition = {1, 2, 3};
    Solve(*walker);
    EXPECT_EQ(walker->IKVariables.RightFootIKPosition, Vec3(1, 2, 3));
}

TEST_F(FeetIKTest, OnASlopeTheFootTurnsOntoItAndPelvisOffsetRaisesTheGoal) {
    SceneObject* slope = W().CreateObject("Slope");
    slope->GetTransform().SetPositionAndRotation({0, -0.5f, 0}, Euler(20.0f, 0.0f, 0.0f));
    slope->AddComponent<BoxCollider>()->size = {10, 1, 10};
    Controller* ch = Character(0.3f);
    ch->IKVariables.pelvisOffset = 0.05f;
    Solve(*ch);
    const IKHelper::FeetIKVariables& v = ch->IKVariables;
    ASSERT_NE(v.RightFootIKPosition, Vec3(0.0f));
    EXPECT_NEAR(Angle(v.RightFootIKRotation * kVec3Up, Euler(20.0f, 0.0f, 0.0f) * kVec3Up), 0.0f, 0.1f);
    // The box's top under the foot (z = 0) lies 0.5 / cos 20 degrees above its centre.
    const float top = -0.5f + 0.5f / std::cos(20.0f * kDeg2Rad);
    EXPECT_NEAR(v.RightFootIKPosition.y, top + 0.05f, 1e-3f) << "the slope's height under the foot, plus the offset";
}

}  // namespace
