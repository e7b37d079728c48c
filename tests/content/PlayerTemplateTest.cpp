// The shipped player template in a level: its humanoid skeleton under the animation state machine, the
// body-part colliders with their bodies and ragdoll joints, an animated pose, and a death that stops it.

#include <gtest/gtest.h>

#include <string>

#include "app/GameTypes.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "level/GameManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RagdollJoint.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace platform;

class PlayerTemplate : public testing_support::WorldFixture {
protected:
    PlayerTemplate() { Fresh(); }
    void Fresh() {
        RegisterGameTypes();
        WorldSettings s;
        s.seed = 7;
        s.contentRoot = testing_support::ContentDir();
        ResetWorld(s);
    }
};

TEST_F(PlayerTemplate, SpawnsWithAnAnimatedSkeletonAndBodyPartsAndDiesCleanly) {
    LogCapture log;
    ASSERT_TRUE(W().LoadSceneNow(1));
    Step(0.5f);
    auto* manager = W().FindFirst<GameManager>();
    ASSERT_TRUE(manager != nullptr && !manager->controllers.empty());
    Controller* player = manager->controllers[0].Get();
    ASSERT_NE(player, nullptr);
    auto* machine = player->GetComponent<AnimationStateMachine>();
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(machine->IsHuman());
    EXPECT_TRUE(machine->CurrentState(0).IsName("Main Idle"));

    // Every body part is a humanoid bone with a hit collider, a kinematic body and (below the hips) a joint.
    ASSERT_EQ(player->BodyParts.size(), 11u);
    for (std::size_t i = 0; i < player->BodyParts.size(); ++i) {
        SceneObject* bone = player->BodyParts[i].Get();
        ASSERT_NE(bone, nullptr) << i;
        EXPECT_NE(bone->Name().find("swat"), std::string::npos) << bone->Name() << ": the chasers' name test";
        EXPECT_NE(bone->GetComponent<Collider>(), nullptr) << bone->Name();
        EXPECT_NE(bone->GetComponent<BodyPartCollider>(), nullptr) << bone->Name();
        ASSERT_NE(bone->GetComponent<RigidBody>(), nullptr) << bone->Name();
        EXPECT_TRUE(bone->GetComponent<RigidBody>()->isKinematic) << bone->Name();
        EXPECT_EQ(bone->GetComponent<RagdollJoint>() != nullptr, i != 0) << bone->Name();
    }

    // The idle clip breathes: the spine moves from pass to pass.
    Transform* spine = machine->GetBone(HumanBone::Spine);
    ASSERT_NE(spine, nullptr);
    const Quat before = spine->LocalRotation();
    Step(0.5f);
    EXPECT_GT(Angle(before, spine->LocalRotation()), 0.1f);

    // Death stops the machine and hands the bones to the ragdoll: the body falls and lies on the floor.
    Transform* head = machine->GetBone(HumanBone::Head);
    const float standingHead = head->Position().y;
    player->Damage(1000.0f);
    Step(0.2f);
    EXPECT_FALSE(machine->Enabled());
    EXPECT_FALSE(player->BodyParts[0].Get()->GetComponent<RigidBody>()->isKinematic);
    Step(2.0f);
    EXPECT_LT(head->Position().y, standingHead - 0.5f);
    EXPECT_GT(head->Position().y, -0.2f) << "on the floor, not through it";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

/// Holds one key from frame 30 in level 1 (until releaseFrame when given); the player spawns in the cell
/// with the longest straight corridor, facing east down it.
Controller* HoldKey(World& world, const char* key, int releaseFrame = 0) {
    EXPECT_TRUE(world.LoadSceneNow(1));
    std::string text = std::string(R"({ "events": [
        { "frame": 1, "type": "DeviceAdded", "device": 1, "kind": "Keyboard" },
        { "frame": 1, "type": "DeviceAdded", "device": 2, "kind": "Mouse" },
        { "frame": 30, "type": "Key", "device": 1, "key": ")") +
                       key + R"(", "down": true })";
    if (releaseFrame > 0)
        text += R"(, { "frame": )" + std::to_string(releaseFrame) + R"(, "type": "Key", "device": 1, "key": ")" + key +
                R"(", "down": false })";
    text += " ] }";
    auto script = InputScript::FromJsonText(text, "walk.json");
    EXPECT_TRUE(script.has_value());
    world.GetSystem<InputSystem>().SetSource(std::make_unique<ScriptedInputSource>(*script));
    world.Tick(1.0f / 60.0f);  // the game manager spawns the player at its first frame
    auto* manager = world.FindFirst<GameManager>();
    return manager != nullptr && !manager->controllers.empty() ? manager->controllers[0].Get() : nullptr;
}

TEST_F(PlayerTemplate, TheKeyboardWalksThePlayerByRootMotionAtItsWalkingSpeed) {
    // Forward: the camera rig looks east down the corridor behind the player, which walks east at the normal
    // forward speed.
    Controller* player = HoldKey(W(), "W");
    ASSERT_NE(player, nullptr);
    Frames(100);
    const Vec3 from = player->GetTransform().Position();
    Frames(30);
    const Vec3 walked = player->GetTransform().Position() - from;
    EXPECT_NEAR(walked.x / 0.5f, player->TPSpeed.NormForwardSpeed, 0.25f);
    EXPECT_NEAR(walked.z, 0.0f, 0.05f);
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 90.0f, 5.0f);

    // Back: an input behind the player turns it half round by the turning start's root rotation.
    Fresh();
    player = HoldKey(W(), "S");
    ASSERT_NE(player, nullptr);
    const float startX = player->GetTransform().Position().x;
    Frames(90);
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 270.0f, 20.0f);
    EXPECT_LT(player->GetTransform().Position().x, startX) << "walked west";
}

}  // namespace

TEST_F(PlayerTemplate, ForwardHeldForThreeSecondsWalksTheWalkingSpeedsDistance) {
    // From the press to rest after the release, the start and the stop included, the walk covers three
    // seconds at the walking speed (slowed by the weapon in hand) within a tenth.
    Controller* player = HoldKey(W(), "W", 30 + 180);
    ASSERT_NE(player, nullptr);
    Frames(28);  // to frame 29, the last before the press
    const Vec3 from = player->GetTransform().Position();
    Frames(180 + 60);
    const Vec3 walked = player->GetTransform().Position() - from;
    const float expected = 3.0f * player->TPSpeed.NormForwardSpeed / player->speedDivider;  // the weapon's weight
    EXPECT_NEAR(glm::length(walked), expected, expected * 0.1f);
    EXPECT_GT(walked.x, 0.9f * glm::length(walked)) << "straight ahead, east";
}
