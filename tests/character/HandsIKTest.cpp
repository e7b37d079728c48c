// Hands on the held weapon, with the shipped player and weapons in level 1: the hands reach the record's
// pose on the upper body and the weapon then points where the third-person camera looks (a shot from the hip
// hits a chaser ahead); the goals take the weight given; the pose is chosen aim, wall, crouch, normal; the
// adjustment scene places the markers of its mode; fingers bend by the record; markers hide.

#include <gtest/gtest.h>

#include <string>

#include "app/GameTypes.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "character/HandsIK.h"
#include "inventory/InventoryManager.h"
#include "level/GameManager.h"
#include "level/ingamemanage.h"
#include "level/myenemctr.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "tests/support/WorldFixture.h"
#include "weapons/WeaponController.h"

namespace {

using namespace platform;
using CharacterHelper::CameraType;

class HandsIK : public testing_support::WorldFixture {
protected:
    HandsIK() {
        RegisterGameTypes();
        WorldSettings s;
        s.seed = 7;
        s.contentRoot = testing_support::ContentDir();
        ResetWorld(s);
    }

    /// Level 1 with its player, a weapon taken and its hands settled on their pose.
    Controller* Level() {
        EXPECT_TRUE(W().LoadSceneNow(1));
        Step(0.5f);
        auto* manager = W().FindFirst<GameManager>();
        if (manager == nullptr || manager->controllers.empty()) return nullptr;
        Controller* player = manager->controllers[0].Get();
        if (player == nullptr) return nullptr;
        inventory = player->inventoryManager.Get();
        // The level's chasers leave: nothing disturbs the hands.
        for (myenemctr* chaser : W().FindAll<myenemctr>()) W().Destroy(&chaser->Owner());
        Step(3.5f);
        return player;
    }

    WeaponController* Held() { return inventory != nullptr ? inventory->ActiveWeapon() : nullptr; }

    static Transform& T(const Handle<SceneObject>& h) { return h.Get()->GetTransform(); }

    InventoryManager* inventory = nullptr;
};

/// Degrees between the held weapon's barrel and the camera's line of sight.
float BarrelOffView(const Controller& player, const WeaponController& w) {
    const Transform& muzzle = w.CurrentAttack()->AttackSpawnPoint.Get()->GetTransform();
    return Angle(muzzle.Forward(), player.thisCamera.Get()->GetTransform().Forward());
}

TEST_F(HandsIK, TheHandsReachTheirPoseAndTheBarrelFollowsTheThirdPersonView) {
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    WeaponController* w = Held();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(player->TypeOfCamera, CameraType::ThirdPerson);
    EXPECT_TRUE(w->CanUseIK && w->CanUseAimIK && w->CanUseCrouchIK && w->CanUseWallIK);
    EXPECT_TRUE(w->setHandsPositionsAim && w->setHandsPositionsObjectDetection && w->setHandsPositionsCrouch);
    EXPECT_FLOAT_EQ(inventory->currentIKWeight, 1.0f);

    // The views: the camera turned up, down and aside by the rig's own angles (as the mouse would turn it).
    struct View {
        const char* what;
        float pitch, yaw;
        bool aim;
    } views[] = {{"as spawned", 0, 0, false},    {"looking up", -12, 0, false}, {"looking down", 14, 0, false},
                 {"turned aside", 5, 20, false}, {"aiming", 0, 0, true},        {"aiming down", 10, -10, false}};
    CameraController* rig = player->CameraController.Get();
    ASSERT_NE(rig, nullptr);
    AnimationStateMachine* anim = player->anim.Get();
    const Transform* hand = anim->GetBone(HumanBone::RightHand);
    const Transform* leftHand = anim->GetBone(HumanBone::LeftHand);
    const Transform* top = anim->GetBone(HumanBone::Spine);
    for (const View& v : views) {
        rig->mouseX += v.yaw;
        rig->mouseY += v.pitch;
        if (v.aim) w->Aim(false, false, false);
        Step(v.aim ? 2.0f : 0.5f);
        if (v.aim) { EXPECT_TRUE(w->isAimEnabled && w->setHandsPositionsAim) << "the hands are up on the aim pose"; }
        EXPECT_LT(BarrelOffView(*player, *w), 1.0f) << v.what;
        // The hands reach their goals (the pose on the upper body, turned with the view about the shoulders),
        // and go on with the upper body when it turns toward the aim afterwards.
        EXPECT_LT(Angle(hand->Rotation(), player->upperBodyTurn * anim->GetIKRotation(IKGoal::RightHand)), 1.0f)
            << v.what;
        if (Angle(player->upperBodyTurn, kQuatIdentity) < 0.1f) {
            EXPECT_LT(Length(hand->Position() - anim->GetIKPosition(IKGoal::RightHand)), 0.01f) << v.what;
            EXPECT_LT(Length(leftHand->Position() - anim->GetIKPosition(IKGoal::LeftHand)), 0.01f) << v.what;
        }
        const Vec3 pose = top->TransformPoint(w->CurrentInfo()->RightHandPosition);
        EXPECT_LT(Length(hand->Position() - pose), 0.2f) << v.what;
    }
}

TEST_F(HandsIK, AShotFromTheHipInThirdPersonHitsAChaserAhead) {
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    WeaponController* pistol = Held();
    ASSERT_NE(pistol, nullptr);
    ASSERT_EQ(player->TypeOfCamera, CameraType::ThirdPerson);
    // The shot leaves the camera along the barrel: it goes where the view looks, 8 m on along its level.
    const Transform& eye = player->thisCamera.Get()->GetTransform();
    Vec3 sight = eye.Forward();
    sight.y = 0.0f;
    sight = Normalize(sight);
    const Vec3 from = player->GetTransform().Position();
    Vec3 ahead = from + sight * 8.0f;
    const SceneObject* t = W().Template("templates/chaser");
    ASSERT_NE(t, nullptr);
    InstantiateOptions options;
    options.position = ahead;
    options.inactive = true;
    SceneObject* chaserObject = W().Instantiate(*t, options);
    myenemctr* chaser = chaserObject->GetComponent<myenemctr>();
    ASSERT_NE(chaser, nullptr);
    SceneObject* point = W().CreateObject("Test Patrol Point");
    point->GetTransform().SetPosition(ahead);
    chaser->pos = {point->GetHandle()};
    chaserObject->SetActive(true);
    Frames(2);
    ASSERT_FALSE(pistol->isAimEnabled);
    ASSERT_FALSE(player->CameraController.Get()->cameraOcclusion) << "the view is free: the shot follows the barrel";
    pistol->aimForAttack = false;  // from the hip
    pistol->Attack(true, "Single");
    Frames(20);
    EXPECT_EQ(pistol->ShotsFired(), 1);
    EXPECT_EQ(chaser->kilnum, 1) << "the bullet struck the chaser";
}

TEST_F(HandsIK, TheGoalsTakeTheWeightAndTheTargetsRideOnTheHandsOnceAtRest) {
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    WeaponController* w = Held();
    ASSERT_NE(w, nullptr);
    AnimationStateMachine* anim = player->anim.Get();
    Transform& right = T(w->IkObjects.RightObject);
    Transform& left = T(w->IkObjects.LeftObject);
    Transform* rightHand = anim->GetBone(HumanBone::RightHand);
    Transform* leftHand = anim->GetBone(HumanBone::LeftHand);
    for (float value : {0.0f, 0.5f, 1.0f}) {
        Helper::HandsIK(*player, *w, *inventory, &left, &right, leftHand, rightHand, value, true);
        EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(IKGoal::RightHand), value);
        EXPECT_FLOAT_EQ(anim->GetIKRotationWeight(IKGoal::LeftHand), value);
    }
    EXPECT_EQ(right.Parent(), rightHand) << "at rest the right target rides on the right hand";
    EXPECT_EQ(left.Parent(), &right) << "a two-handed weapon's left target rides on the right one";

    // A transition in progress keeps the targets on the upper body.
    w->setHandsPositionsAim = false;
    IKHelper::ConvertIKPosition(w->CurrentInfo()->LeftAimPosition, w->CurrentInfo()->RightAimPosition, *w);
    EXPECT_EQ(right.Parent(), anim->GetBone(HumanBone::Spine));
    Helper::HandsIK(*player, *w, *inventory, &left, &right, leftHand, rightHand, 1.0f, true);
    EXPECT_EQ(right.Parent(), anim->GetBone(HumanBone::Spine));
}

TEST_F(HandsIK, ThePoseIsChosenAimWallCrouchThenNormal) {
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    WeaponController* w = Held();
    ASSERT_NE(w, nullptr);
    const WeaponsHelper::WeaponInfo& info = *w->CurrentInfo();
    struct Case {
        const char* what;
        bool aimed, wall, crouchHands;
        Vec3 expected;
    } cases[] = {
        {"aimed beats the wall", true, true, true, info.RightAimPosition},
        {"the wall beats the crouch", false, true, true, info.RightHandWallPosition},
        {"crouch hands", false, false, true, info.RightCrouchHandPosition},
        {"normal", false, false, false, info.RightHandPosition},
    };
    for (const Case& c : cases) {
        w->isAimEnabled = c.aimed;
        w->DetectObject = c.wall;
        w->ActiveCrouchHands = c.crouchHands;
        IKHelper::PlaceAllIKObjects(*w, info, false, nullptr);
        EXPECT_EQ(T(w->IkObjects.RightObject).LocalPosition(), c.expected) << c.what;
    }
    // Without aim poses an aim cannot be shown: it ends, the scatter back at its base.
    w->CanUseAimIK = false;
    w->isAimEnabled = true;
    w->DetectObject = false;
    w->ActiveCrouchHands = false;
    IKHelper::PlaceAllIKObjects(*w, info, false, nullptr);
    EXPECT_FALSE(w->isAimEnabled);
    EXPECT_EQ(T(w->IkObjects.RightObject).LocalPosition(), info.RightHandPosition);
    EXPECT_FLOAT_EQ(w->currentBulletsScatter.x, w->CurrentAttack()->bulletsScatterX);

    // The adjustment scene places the markers of its mode.
    player->AdjustmentScene = true;
    w->DebugMode = IKHelper::IkDebugMode::ObjectDetection;
    T(w->IkObjects.RightWallObject).SetLocalPosition({});
    IKHelper::PlaceAllIKObjects(*w, info, false, nullptr);
    EXPECT_EQ(T(w->IkObjects.RightWallObject).LocalPosition(), info.RightHandWallPosition);
    player->AdjustmentScene = false;
}

TEST_F(HandsIK, TheAimTransitionMovesTheHandsAndEnds) {
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    WeaponController* w = Held();
    ASSERT_NE(w, nullptr);
    AnimationStateMachine* anim = player->anim.Get();
    const WeaponsHelper::WeaponInfo& info = *w->CurrentInfo();
    w->isAimEnabled = true;
    w->aimTimeout = false;
    w->setHandsPositionsAim = false;
    IKHelper::ConvertIKPosition(info.LeftHandPosition, info.RightHandPosition, *w);
    int frames = 0;
    for (; !w->setHandsPositionsAim && frames < 600; ++frames) IKHelper::ManageHandsPositions(*w);
    EXPECT_TRUE(w->setHandsPositionsAim);
    EXPECT_TRUE(w->aimTimeout) << "the end ran once";
    EXPECT_TRUE(player->anim.Get()->GetBool("CanWalkWithWeapon"));
    EXPECT_EQ(T(w->IkObjects.RightObject).LocalPosition(), info.RightAimPosition);

    // Only a one-handed weapon's left target goes its own way; a two-handed weapon's rides on the right one.
    for (int hands : {2, 1}) {
        w->numberOfUsedHands = hands;
        w->isAimEnabled = !w->isAimEnabled;
        w->setHandsPositionsAim = false;
        Transform& left = T(w->IkObjects.LeftObject);
        const Vec3 leftTarget = w->isAimEnabled ? info.LeftAimPosition : info.LeftHandPosition;
        IKHelper::ConvertIKPosition(info.LeftHandPosition, info.RightHandPosition, *w);
        const Transform* leftParent = left.Parent();
        for (int i = 0; i < 600 && !w->setHandsPositionsAim; ++i) IKHelper::ManageHandsPositions(*w);
        for (int i = 0; i < 120; ++i) IKHelper::ManageHandsPositions(*w);  // the left hand's rest of the way
        if (hands == 1) {
            EXPECT_EQ(left.Parent(), anim->GetBone(HumanBone::Spine));
            EXPECT_LT(Length(left.LocalPosition() - leftTarget), 0.01f) << "one-handed: the left hand on its pose";
        } else {
            EXPECT_EQ(left.Parent(), leftParent) << "two-handed: the left target stays where it rides";
        }
    }
    w->numberOfUsedHands = 2;
    w->isAimEnabled = true;

    // With IK off for the stance, a third-person aim is instant and ends after a second.
    w->CurrentInfo()->disableIkInNormalState = true;
    w->setHandsPositionsAim = false;
    w->aimTimer = 0.0f;
    IKHelper::ConvertIKPosition(info.LeftHandPosition, info.RightHandPosition, *w);
    Frames(1);
    EXPECT_EQ(T(w->IkObjects.RightObject).LocalPosition(), info.RightAimPosition) << "on the pose at once";
    EXPECT_FALSE(w->setHandsPositionsAim);
    Step(1.0f);
    EXPECT_TRUE(w->setHandsPositionsAim);
    // Not aimed with IK off for the stance, there is nothing to move to: the transition ends at once.
    w->isAimEnabled = false;
    w->setHandsPositionsAim = false;
    IKHelper::SetAimPosition(*w);
    EXPECT_TRUE(w->setHandsPositionsAim);
}

TEST_F(HandsIK, FingersBendByTheRecordAndMarkersHide) {
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    WeaponController* w = Held();
    ASSERT_NE(w, nullptr);
    AnimationStateMachine& anim = *player->anim.Get();
    const WeaponsHelper::WeaponInfo& info = *w->CurrentInfo();
    ASSERT_TRUE(anim.HasBone(HumanBone::RightIndexProximal));
    struct Case {
        const char* type;
        HumanBone bone;
        float expected;
    } cases[] = {
        {"Weapon", HumanBone::RightIndexDistal, info.FingersRightX},
        {"Weapon", HumanBone::LeftRingIntermediate, info.FingersLeftX},
        {"Grenade", HumanBone::RightIndexDistal, 0.0f},
        {"Grenade", HumanBone::LeftLittleProximal, info.FingersLeftX},
        {"Null", HumanBone::RightMiddleProximal, 0.0f},
        {"Other", HumanBone::RightMiddleProximal, 0.0f},
    };
    for (const Case& c : cases) {
        Transform& bone = *anim.GetBone(c.bone);
        const Quat rest = bone.LocalRotation();
        Helper::FingersRotate(&info, anim, c.type);
        EXPECT_NEAR(Angle(rest, bone.LocalRotation()), c.expected, 0.05f) << c.type << " " << int(c.bone);
        bone.SetLocalRotation(rest);
    }

    SceneObject* marker = w->IkObjects.RightAimObject.Get();
    Helper::HideAllObjects(w->IkObjects);
    EXPECT_FALSE(marker->ActiveSelf());
    Helper::HideIKObjects(false, 0, marker);
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_EQ(marker->HideFlagsValue(), 0u);
}

}  // namespace
