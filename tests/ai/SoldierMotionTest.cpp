// A soldier's motion and body aiming: an off-mesh link jumped in a second along its height curve, and the upper
// body twisted toward a target within its limits (a target beyond them keeps the soldier from firing).

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "app/GameTypes.h"
#include "character/Controller.h"
#include "level/GameManager.h"
#include "level/myenemctr.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavLink.h"
#include "platform/physics/BoxCollider.h"
#include "tests/ai/AIScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

class SoldierMotion : public ai_test::AIScene {};

// Two floors, the upper 1.5 m up across a gap, joined by a link: the soldier walking to the upper floor stops
// on the link, rises and falls along its curve for a second, lands on the link's end and walks on.
TEST_F(SoldierMotion, ALinkIsJumpedInASecondAlongItsCurve) {
    SceneObject* upper = W().CreateObject("Upper Floor");
    upper->GetTransform().SetPosition({11.0f, 1.4f, 0.0f});
    upper->AddComponent<BoxCollider>()->size = Vec3(6.0f, 0.2f, 4.0f);
    SceneObject* ledge = W().CreateObject("Ledge");
    NavLink* link = ledge->AddComponent<NavLink>();
    link->start = Vec3(4.8f, 0.0f, 0.0f);
    link->end = Vec3(9.0f, 1.5f, 0.0f);
    BuildZone(12.0f);
    AIController* soldier = AddSoldier({1.0f, 0.0f, 0.0f}, 90.0f);
    // The soldier's graph: the callback after each animation pass, and the jump's states.
    soldier->Owner().AddComponent<AnimationStateMachine>()->SetGraph(
        W().GetAssets().Load<AnimationGraph>("animation/soldier"));
    soldier->transitionCurve = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
    Frames(2);
    NavAgent* agent = soldier->agent.Get();
    ASSERT_NE(agent, nullptr);
    soldier->SetDest({12.0f, 1.5f, 0.0f});
    soldier->StartMovement(false);

    int frame = 0;
    while (!soldier->playStartLinkAnimation && frame++ < 60 * 10) Frames(1);
    ASSERT_TRUE(soldier->playStartLinkAnimation) << "the soldier reached the link";
    const Vec3 from = soldier->GetTransform().Position();
    float highest = -1.0f, highestAt = 0.0f, jumped = 0.0f;
    while (soldier->playStartLinkAnimation && jumped < 3.0f) {
        Frames(1);
        jumped += 1.0f / 60.0f;
        const Vec3 p = soldier->GetTransform().Position();
        const float k = std::clamp((p.x - from.x) / (link->end.x - from.x), 0.0f, 1.0f);
        const float lift = p.y - (from.y + (link->end.y - from.y) * k);
        if (lift > highest) {
            highest = lift;
            highestAt = jumped;
        }
    }
    EXPECT_NEAR(jumped, 1.0f, 3.0f / 60.0f) << "a second in the air";
    EXPECT_NEAR(highest, 1.0f, 0.05f) << "the curve's top above the straight line";
    EXPECT_NEAR(highestAt, 0.5f, 3.0f / 60.0f);
    EXPECT_FALSE(agent->IsOnOffMeshLink());
    EXPECT_NEAR(soldier->GetTransform().Position().y, 1.5f, 0.05f) << "landed on the link's end";
    Step(6.0f);
    EXPECT_LT(Distance(soldier->GetTransform().Position(), Vec3{12.0f, 1.5f, 0.0f}), 0.5f) << "walked on";
}

TEST(SoldierMotionCurve, TheJumpHeightFollowsTheKeys) {
    const std::vector<Vec2> curve{{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}};
    struct Case {
        float t, height;
    };
    for (const Case c : {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.25f, 1.0f}, Case{0.5f, 2.0f}, Case{0.75f, 1.0f},
                         Case{2.0f, 0.0f}})
        EXPECT_NEAR(AIController::TransitionHeight(curve, c.t), c.height, 1e-5f) << c.t;
    EXPECT_EQ(AIController::TransitionHeight({}, 0.5f), 0.0f) << "no keys: a flat slide";
}

/// The signed horizontal angle from a to b in degrees (positive clockwise seen from above).
float Yaw(const Vec3& a, const Vec3& b) { return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z) * 57.29578f; }

// A soldier of the shipped level aiming at a player beside it (its own frame update off, so it neither turns
// nor perceives): at 20 degrees the limits open and the spine turns the whole way to the target; at 40 degrees,
// beyond the 30-degree limits, the target is out of sight and the spine comes back to the body's facing.
TEST(SoldierBodyAiming, TheSpineTwistsWithinItsLimits) {
    ai_test::LevelThree level = ai_test::LoadLevelThree();
    World& world = *level.world;
    Controller* player = level.player;
    AIController* soldier = level.observer;
    ASSERT_TRUE(player != nullptr && soldier != nullptr);
    soldier->SetEnabled(false);
    soldier->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // facing into the zone, where the player stands
    const auto aimAtThePlayer = [&] {  // as an attack would have it (the zone may deal targets anew)
        soldier->currentState = AIHelper::EnemyStates::Attack;
        soldier->canAttack = true;
        soldier->globalTarget = player->HandleOf<Controller>();
    };
    const Transform& reference = soldier->bodyDirectionObject.Get()->GetTransform();
    const Transform* spine = soldier->anim.Get()->GetBone(HumanBone::Spine);
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(soldier->bodyRotationLimits, Vec2(30.0f));

    struct Case {
        float side;  ///< the player's bearing from the body's facing, degrees
        bool outOfSight;
        float twist;  ///< the spine's turn from the body's facing after 4 s
    };
    for (const Case c : {Case{20.0f, false, 20.0f}, Case{40.0f, true, 0.0f}}) {
        SCOPED_TRACE(c.side);
        const Vec3 ahead = reference.Forward();
        const float r = c.side / 57.29578f;
        const Vec3 toward{ahead.x * std::cos(r) - ahead.z * std::sin(r), 0.0f,
                          ahead.x * std::sin(r) + ahead.z * std::cos(r)};
        Vec3 at = reference.Position() + toward * 5.0f;
        at.y = 0.0f;
        player->GetTransform().SetPosition(at);
        for (int i = 0; i < 60 * 4; ++i) {
            world.Tick(1.0f / 60.0f);
            aimAtThePlayer();
            soldier->UpdateBodyAiming();
        }
        EXPECT_EQ(soldier->targetOutOfSight, c.outOfSight);
        const float twist = Yaw(reference.Forward(), spine->Forward());
        EXPECT_NEAR(std::fabs(twist), c.twist, 1.5f);
        if (c.twist > 0.0f) { EXPECT_GT(twist * Yaw(reference.Forward(), toward), 0.0f) << "toward the target"; }
    }
}

}  // namespace
