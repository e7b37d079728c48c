/*
 * Checks how the animation state machine finds a character's bones and how IK, look-at, bone
 * overrides and root motion change the pose it writes. The fixture builds a skeleton from plain
 * objects, adds an IKDriver and binds again; a test then fills the driver's fields, runs a frame
 * and reads the bones' transforms. Those fields stay in force from frame to frame, so a test must
 * replace or clear them between its steps. The last two tests use no fixture skeleton: one checks
 * the explicit bone map, the other calls the two-bone solver directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/animation/AnimationStateMachine.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/platform/animation/AnimationTestSupport.h"

namespace {

using namespace platform;
using animation_test::AnimationWorld;

/// Sets the goals it is given in every IK callback of layer 0 and notes which layers called it.
class IKDriver final : public Component {
    PLATFORM_COMPONENT(IKDriver)
    struct GoalSetting {
        IKGoal goal;
        Vec3 position;
        Quat rotation;
        // 0 leaves the animated limb as it is, 1 meets the goal fully, and 0.5 ends halfway
        // between the two.
        float positionWeight, rotationWeight;
    };
    std::vector<GoalSetting> goals;
    std::vector<std::pair<IKHint, Vec3>> hints;
    bool lookAt = false;
    Vec3 lookAtPoint{0.0f};
    bool bendFinger = false;
    std::vector<int> layersCalled;
    Vec3 animatedLeftFoot{0.0f};

    void OnIK(int layer) override {
        // Noted before the layer test below, so that calls for other layers are recorded as well.
        layersCalled.push_back(layer);
        // Layer 2 has an IK pass too; acting there as well would set everything a second time in
        // the same frame.
        if (layer != 0) return;
        auto* m = GetComponent<AnimationStateMachine>();
        // Read before any goal is set, so it gives the animated foot and not a goal from the list.
        animatedLeftFoot = m->GetIKPosition(IKGoal::LeftFoot);
        for (const GoalSetting& g : goals) {
            m->SetIKPosition(g.goal, g.position);
            m->SetIKRotation(g.goal, g.rotation);
            m->SetIKPositionWeight(g.goal, g.positionWeight);
            m->SetIKRotationWeight(g.goal, g.rotationWeight);
        }
        for (const auto& [hint, position] : hints) {
            m->SetIKHintPosition(hint, position);
            m->SetIKHintPositionWeight(hint, 1.0f);
        }
        if (lookAt) {
            m->SetLookAtPosition(lookAtPoint);
            m->SetLookAtWeight(1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        }
        if (bendFinger) {
            // Bend from this frame's animated pose: a pose read from last frame's override would compound.
            Transform* finger = m->GetBone(HumanBone::LeftIndexProximal);
            m->SetBoneLocalRotation(HumanBone::LeftIndexProximal, finger->LocalRotation() * Euler(20.0f, 0.0f, 0.0f));
        }
    }
};

/// Takes root motion itself and moves the object only sideways.
class RootMotionTaker final : public Component {
    PLATFORM_COMPONENT(RootMotionTaker)
    int calls = 0;
    Vec3 lastDelta{0.0f};
    // Only counts the call and keeps the delta. The transform is left alone, which is why the test
    // can expect the object to stay at the origin.
    void OnRootMotion() override {
        ++calls;
        lastDelta = GetComponent<AnimationStateMachine>()->DeltaPosition();
    }
};

class SkeletonTest : public AnimationWorld {
protected:
    SkeletonTest() {
        machine = MakeCharacter("anim/Locomotion", "Body");
        Transform* root = &machine->GetTransform();
        // Offsets are in the parent's space, so world positions add up along the chain: the chest
        // is at 1.0 + 0.2 + 0.2 = 1.4 m.
        auto bone = [&](const char* name, Transform* parent, Vec3 local) {
            SceneObject* o = W().CreateObject(name, parent);
            o->GetTransform().SetLocalPosition(local);
            return &o->GetTransform();
        };
        Transform* hips = bone("Hips", root, {0.0f, 1.0f, 0.0f});
        Transform* spine = bone("Spine", hips, {0.0f, 0.2f, 0.0f});
        Transform* chest = bone("Chest", spine, {0.0f, 0.2f, 0.0f});
        bone("Head", bone("Neck", chest, {0.0f, 0.2f, 0.0f}), {0.0f, 0.1f, 0.0f});
        // One pass per side, with x mirrored. The left shoulder is at (-0.2, 1.5, 0) and, after
        // 0.3 m and 0.25 m of arm, the left hand at (-0.75, 1.5, 0); the tests below rely on these
        // numbers.
        for (float side : {-1.0f, 1.0f}) {
            const bool left = side < 0.0f;
            Transform* upper = bone(left ? "LeftUpperArm" : "RightUpperArm", chest, {0.2f * side, 0.1f, 0.0f});
            Transform* lower = bone(left ? "LeftLowerArm" : "RightLowerArm", upper, {0.3f * side, 0.0f, 0.0f});
            Transform* hand = bone(left ? "LeftHand" : "RightHand", lower, {0.25f * side, 0.0f, 0.0f});
            // The prefix makes the lookup by name prove that it can find "LeftIndexProximal"
            // behind a rig's own naming.
            if (left) bone("Rig:LeftIndexProximal", hand, {-0.05f, 0.0f, 0.0f});
            Transform* thigh = bone(left ? "LeftUpperLeg" : "RightUpperLeg", hips, {0.1f * side, -0.05f, 0.0f});
            // The knee lies 0.03 m in front of the line from hip to ankle, so the resting leg is
            // slightly bent and already shows which way it folds.
            Transform* shin = bone(left ? "LeftLowerLeg" : "RightLowerLeg", thigh, {0.0f, -0.45f, 0.03f});
            bone(left ? "LeftFoot" : "RightFoot", shin, {0.0f, -0.45f, -0.03f});
        }
        driver = machine->Owner().AddComponent<IKDriver>();
        // The bones were created after the machine, so it has to look for them again.
        machine->Rebind();
    }

    AnimationStateMachine* machine = nullptr;
    IKDriver* driver = nullptr;
};

TEST_F(SkeletonTest, BonesAreFoundByNameUnderTheObject) {
    EXPECT_TRUE(machine->IsHuman());
    EXPECT_EQ(machine->GetBone(HumanBone::LeftHand)->Owner().Name(), "LeftHand");
    EXPECT_EQ(machine->GetBone(HumanBone::LeftIndexProximal)->Owner().Name(), "Rig:LeftIndexProximal");
    LogCapture log;
    // Asked for twice on purpose: both calls return null, but the log below may hold the message
    // only once.
    EXPECT_EQ(machine->GetBone(HumanBone::LeftToes), nullptr);
    EXPECT_EQ(machine->GetBone(HumanBone::LeftToes), nullptr);
    EXPECT_EQ(log.Count("Missing bone</color> [LeftToes] on Body"), 1);
    EXPECT_NEAR(machine->BodyPosition().y, 1.0f, 1e-6f);
}

TEST_F(SkeletonTest, TwoBoneSolveReachesGoalsWithinAMillimetre) {
    struct Case {
        IKGoal goal;
        Vec3 target;
        Quat rotation;
    };
    // Each target is within reach. The third, for example, is 0.49 m from the right shoulder at
    // (0.2, 1.5, 0), against an arm of 0.55 m.
    const Case cases[] = {
        {IKGoal::LeftHand, {-0.45f, 1.35f, 0.35f}, Euler(0.0f, 30.0f, 0.0f)},  // reach forward, elbow bends
        {IKGoal::RightHand, {0.3f, 1.1f, 0.25f}, Euler(40.0f, 0.0f, 10.0f)},   // down and in
        {IKGoal::RightHand, {0.65f, 1.3f, 0.0f}, kQuatIdentity},               // nearly straight
        {IKGoal::LeftFoot, {-0.1f, 0.25f, 0.2f}, Euler(-20.0f, 0.0f, 0.0f)},   // foot raised onto a step
        {IKGoal::RightFoot, {0.15f, 0.1f, -0.1f}, Euler(0.0f, -15.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        // Replaces the previous case's goal, so just one limb is driven at a time.
        driver->goals = {{c.goal, c.target, c.rotation, 1.0f, 1.0f}};
        Frames(1);
        HumanBone end = c.goal == IKGoal::LeftHand    ? HumanBone::LeftHand
                        : c.goal == IKGoal::RightHand ? HumanBone::RightHand
                        : c.goal == IKGoal::LeftFoot  ? HumanBone::LeftFoot
                                                      : HumanBone::RightFoot;
        Transform* bone = machine->GetBone(end);
        // Goals are in world space, so the bone's world position and rotation are compared, not
        // its local ones.
        EXPECT_LT(Distance(bone->Position(), c.target), 1e-3f) << "goal " << static_cast<int>(c.goal);
        EXPECT_LT(Angle(bone->Rotation(), c.rotation), 0.05f);
    }
}

TEST_F(SkeletonTest, HintTurnsTheElbowAndUnreachableGoalsStretchTowardThem) {
    // Elbow hint behind the body: the elbow ends on the hint's side of the shoulder-hand line.
    const Vec3 target{-0.4f, 1.3f, 0.3f};
    const Vec3 hint{-0.5f, 1.3f, -0.6f};
    driver->goals = {{IKGoal::LeftHand, target, kQuatIdentity, 1.0f, 0.0f}};
    driver->hints = {{IKHint::LeftElbow, hint}};
    Frames(1);
    Vec3 shoulder = machine->GetBone(HumanBone::LeftUpperArm)->Position();
    Vec3 elbow = machine->GetBone(HumanBone::LeftLowerArm)->Position();
    Vec3 line = Normalize(target - shoulder);
    // Projecting removes the part along the shoulder-hand line and leaves the directions in which
    // elbow and hint stand off from it. A positive product means they are less than 90 degrees
    // apart.
    EXPECT_GT(Dot(ProjectOnPlane(elbow - shoulder, line), ProjectOnPlane(hint - shoulder, line)), 0.0f);
    EXPECT_LT(Distance(machine->GetBone(HumanBone::LeftHand)->Position(), target), 1e-3f);

    // Out of reach: the arm points straight at the goal at its full length of 0.55 m.
    const Vec3 far{-3.0f, 1.3f, 0.0f};
    driver->goals = {{IKGoal::LeftHand, far, kQuatIdentity, 1.0f, 0.0f}};
    // Without this the elbow hint from the first part would still act on the straight arm.
    driver->hints.clear();
    Frames(1);
    Vec3 hand = machine->GetBone(HumanBone::LeftHand)->Position();
    shoulder = machine->GetBone(HumanBone::LeftUpperArm)->Position();
    EXPECT_NEAR(Distance(hand, shoulder), 0.55f, 1e-3f);
    EXPECT_GT(Dot(Normalize(hand - shoulder), Normalize(far - shoulder)), 0.9999f);

    // Half weight: halfway between the animated hand and the goal.
    const Vec3 animatedHand{-0.75f, 1.5f, 0.0f};
    // This goal is within reach, 0.4 m from the shoulder, so only the weight holds the hand back:
    // the expected point is (-0.65, 1.5, 0.1).
    const Vec3 near{-0.55f, 1.5f, 0.2f};
    driver->goals = {{IKGoal::LeftHand, near, kQuatIdentity, 0.5f, 0.0f}};
    Frames(1);
    EXPECT_LT(Distance(machine->GetBone(HumanBone::LeftHand)->Position(), (animatedHand + near) * 0.5f), 1e-3f);
}

TEST_F(SkeletonTest, EveryPassStartsFromTheAnimatedPose) {
    Transform* finger = machine->GetBone(HumanBone::LeftIndexProximal);
    Transform* hand = machine->GetBone(HumanBone::LeftHand);
    // Taken before the driver changes anything, as the reference for both halves of the test.
    const Quat fingerBind = finger->LocalRotation();
    const Vec3 handBind = hand->Position();

    driver->bendFinger = true;
    driver->goals = {{IKGoal::LeftHand, {-0.5f, 1.2f, 0.3f}, kQuatIdentity, 1.0f, 0.0f}};
    // Five frames make compounding plain: the finger would be turned by 100 degrees instead of 20.
    Frames(5);
    EXPECT_LT(Angle(finger->LocalRotation(), fingerBind * Euler(20.0f, 0.0f, 0.0f)), 0.01f)
        << "the bend is applied once per frame, not compounded";

    // A late-update turn of the spine lasts for its frame only.
    machine->GetBone(HumanBone::Spine)->Rotate(Vec3(0.0f, 45.0f, 0.0f));
    // With the bend and the goal both gone, the next pass has only the animated pose to write.
    driver->bendFinger = false;
    driver->goals.clear();
    Frames(1);
    // The hand hangs below the spine in the hierarchy, so this covers the dropped goal and the
    // undone spine turn at once.
    EXPECT_LT(Distance(hand->Position(), handBind), 1e-5f);
    EXPECT_LT(Angle(finger->LocalRotation(), fingerBind), 0.01f);
    EXPECT_LT(Angle(machine->GetBone(HumanBone::Spine)->LocalRotation(), kQuatIdentity), 0.01f);
    EXPECT_LT(Distance(driver->animatedLeftFoot, machine->GetBone(HumanBone::LeftFoot)->Position()), 1e-5f)
        << "without a goal the IK position reads the animated foot";
}

TEST_F(SkeletonTest, IKCallbacksComeOncePerIKLayer) {
    Frames(3);
    // Layers 0 and 2 have the IK pass, layer 1 does not.
    EXPECT_EQ(driver->layersCalled, (std::vector<int>{0, 2, 0, 2, 0, 2}));
    // A disabled machine runs no pass, so the count stays at the six calls from three frames with
    // two layers each.
    machine->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(driver->layersCalled.size(), 6u);
}

TEST_F(SkeletonTest, LookAtTurnsTheHead) {
    driver->lookAt = true;
    // From the head at (0, 1.7, 0) this point is 45 degrees to the side and slightly down, so both
    // yaw and pitch are needed.
    driver->lookAtPoint = Vec3(2.0f, 1.5f, 2.0f);
    Frames(1);
    Transform* head = machine->GetBone(HumanBone::Head);
    EXPECT_LT(Angle(head->Forward(), Normalize(driver->lookAtPoint - head->Position())), 0.1f);
}

TEST_F(SkeletonTest, ComponentTakingRootMotionStopsItsAutomaticUse) {
    // Added after the fixture's Rebind and with no further one, so the machine must notice the new
    // component by itself.
    auto* taker = machine->Owner().AddComponent<RootMotionTaker>();
    machine->SetFloat("Speed", 1.5f);
    Step(1.0f);
    // One second is about 60 frames; the lower bound leaves some slack.
    EXPECT_GT(taker->calls, 50);
    // 1.5 m/s over a 1/60 s frame is 0.025 m.
    EXPECT_NEAR(taker->lastDelta.z, 1.5f / 60.0f, 1e-4f);
    EXPECT_EQ(machine->GetTransform().Position(), Vec3(0.0f));
    // The object is still at the origin, so the root position is exactly the motion of the latest
    // frame, offered but not applied.
    EXPECT_NEAR(machine->RootPosition().z, taker->lastDelta.z, 1e-6f);

    // Disabled, it no longer hears of root motion, and the object still is not moved.
    taker->SetEnabled(false);
    int calls = taker->calls;
    Step(0.5f);
    EXPECT_EQ(taker->calls, calls);
    EXPECT_EQ(machine->GetTransform().Position(), Vec3(0.0f));
}

TEST_F(AnimationWorld, DesignerBoneMapWinsOverNames) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion", "Mapped");
    SceneObject* pelvis = W().CreateObject("pelvis_01", &m->GetTransform());
    // A decoy with the exact bone name; a lookup that preferred names would return this one
    // instead of the mapped pelvis.
    W().CreateObject("Hips", &m->GetTransform());
    m->bones = {BoneBinding{HumanBone::Hips, pelvis->GetHandle()}};
    m->Rebind();
    EXPECT_EQ(m->GetBone(HumanBone::Hips), &pelvis->GetTransform());

    // A destroyed bone reads as missing.
    W().Destroy(pelvis);
    EXPECT_EQ(m->GetBone(HumanBone::Hips), nullptr);
    // One more pass with the mapped bone gone, to show that the machine keeps running without it.
    Frames(1);
}

TEST(TwoBoneSolve, IgnoresNonFiniteTargets) {
    World world;
    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b", &a->GetTransform());
    SceneObject* c = world.CreateObject("c", &b->GetTransform());
    // Together with the next line this lays the chain straight along x: joints at 0, 1 and 2, and
    // a full length of 2.
    b->GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    c->GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    SolveTwoBone(a->GetTransform(), b->GetTransform(), c->GetTransform(), Vec3(NAN), Vec3(0.0f), false);
    // A NaN target must leave the pose untouched; written into the rotations, it would spread to
    // every bone below.
    EXPECT_EQ(c->GetTransform().Position(), Vec3(2.0f, 0.0f, 0.0f));
    // A straight limb still bends to reach a nearer goal.
    SolveTwoBone(a->GetTransform(), b->GetTransform(), c->GetTransform(), Vec3(1.0f, 1.0f, 0.0f), Vec3(0.0f), false);
    // The goal is 1.41 from the root, inside the length of 2, so the middle joint has to bend. A
    // straight chain shows no bending direction of its own, so the solver has to choose one.
    EXPECT_LT(Distance(c->GetTransform().Position(), Vec3(1.0f, 1.0f, 0.0f)), 1e-4f);
}

}  // namespace
