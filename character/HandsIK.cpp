/*
 * Drives the hands on a held weapon through marker objects that serve as IK targets. Targets are
 * placed at once by PlaceAllIKObjects or moved frame by frame by ManageHandsPositions, which picks
 * one of three transitions; HandsIK then reads the markers and writes hand goals and elbow hints
 * to the animation state machine, and FingersRotate bends the finger bones on top. The three
 * setHandsPositions flags on the weapon tie these steps together: true means that transition has
 * finished, and HandsIK attaches the targets to the hand bones just when all three are true. The
 * markers have to exist, through CreateObjects, before there is anything to place or move.
 */
#include "character/HandsIK.h"

#include <array>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/HelperObjects.h"
#include "common/IKHelper.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;
using WeaponsHelper::WeaponInfo;

namespace {

// Resolves a handle to its transform, or null when the handle yields no object. The callers below
// pass that null on or test it, so a marker or bone that is not there needs no separate check at
// the lookup.
Transform* Of(const Handle<SceneObject>& object) {
    SceneObject* o = object.Get();
    return o != nullptr ? &o->GetTransform() : nullptr;
}

/// A bone of the carrier: the weapon's copy of the designer's bone, else the character's, else the skeleton's.
Transform* CarrierBone(const WeaponController& weapon, const Controller& carrier,
                       Handle<SceneObject> CharacterHelper::BodyObjects::*designer, HumanBone bone) {
    // The order matters: a bone set on the weapon wins over the same bone set on the character,
    // and the skeleton is asked last. The result may still be null, for example without a state
    // machine, so callers have to cope with that.
    if (Transform* t = Of(weapon.BodyObjects.*designer)) return t;
    if (Transform* t = Of(carrier.BodyObjects.*designer)) return t;
    const AnimationStateMachine* anim = carrier.anim.Get();
    return anim != nullptr && anim->HasBone(bone) ? anim->GetBone(bone) : nullptr;
}

Transform* TopBodyOf(const WeaponController& weapon, const Controller& carrier) {
    return CarrierBone(weapon, carrier, &CharacterHelper::BodyObjects::TopBody, HumanBone::Spine);
}

Transform* HandBoneOf(const WeaponController& weapon, const Controller& carrier, bool right) {
    return right ? CarrierBone(weapon, carrier, &CharacterHelper::BodyObjects::RightHand, HumanBone::RightHand)
                 : CarrierBone(weapon, carrier, &CharacterHelper::BodyObjects::LeftHand, HumanBone::LeftHand);
}

/// One hand pose of a record: right and left position and Euler rotation.
struct Pose {
    // The pose builders below fill these by position, so this order has to match theirs: right
    // before left, position before rotation. A swapped pair would still compile, since all four
    // share one type. MovingIKObject takes the left hand first, which is why Move names each
    // field.
    Vec3 rightPosition, rightRotation, leftPosition, leftRotation;
};

Pose NormalPose(const WeaponInfo& i) {
    return {i.RightHandPosition, i.RightHandRotation, i.LeftHandPosition, i.LeftHandRotation};
}
Pose AimPose(const WeaponInfo& i) {
    return {i.RightAimPosition, i.RightAimRotation, i.LeftAimPosition, i.LeftAimRotation};
}
Pose CrouchPose(const WeaponInfo& i) {
    return {i.RightCrouchHandPosition, i.RightCrouchHandRotation, i.LeftCrouchHandPosition, i.LeftCrouchHandRotation};
}
Pose WallPose(const WeaponInfo& i) {
    return {i.RightHandWallPosition, i.RightHandWallRotation, i.LeftHandWallPosition, i.LeftHandWallRotation};
}

/// Runs one frame of a transition toward pose; done is the transition's finished flag.
void Move(WeaponController& weapon, const Pose& pose, bool& done, bool leftHand, bool& tpsMode, float speed,
          std::string_view type, float& timer) {
    // The right target decides whether there is a transition at all. Setting done here matters:
    // the flag would otherwise stay false and ManageHandsPositions would hold back the other two
    // transitions.
    Transform* right = Of(weapon.IkObjects.RightObject);
    if (right == nullptr) {
        done = true;  // nothing to move: the hands follow the animation
        return;
    }
    // The whole turn of the right hand for this transition, from the rotation stored at its start
    // to the pose. Because it is measured from the stored start and not from the current rotation,
    // it stays the same from frame to frame as long as the pose does.
    const float desired = Angle(weapon.handRotationWhenTransitionStarts, Euler(pose.rightRotation));
    IKHelper::MovingIKObject(right, Of(weapon.IkObjects.LeftObject), pose.leftPosition, pose.leftRotation,
                             pose.rightPosition, pose.rightRotation, done, leftHand, tpsMode, speed, type, timer,
                             desired, weapon.GetWorld().DeltaTime());
}

void SetWalkWithWeapon(Controller& carrier) {
    if (AnimationStateMachine* anim = carrier.anim.Get()) anim->SetBool("CanWalkWithWeapon", true);
}

// Crouching and standing have separate switches in the record, and just the one for the current
// stance counts.
bool IkOffForStance(const Controller& carrier, const WeaponInfo& info) {
    return carrier.isCrouch ? info.disableIkInCrouchState : info.disableIkInNormalState;
}

// Four fingers of three joints each. The thumb has its own list because RotateFingersByAxis gives
// it a separate angle.
constexpr std::array<HumanBone, 12> kRightFingers{
    HumanBone::RightIndexProximal,  HumanBone::RightIndexIntermediate,  HumanBone::RightIndexDistal,
    HumanBone::RightRingProximal,   HumanBone::RightRingIntermediate,   HumanBone::RightRingDistal,
    HumanBone::RightMiddleProximal, HumanBone::RightMiddleIntermediate, HumanBone::RightMiddleDistal,
    HumanBone::RightLittleProximal, HumanBone::RightLittleIntermediate, HumanBone::RightLittleDistal};
constexpr std::array<HumanBone, 12> kLeftFingers{
    HumanBone::LeftIndexProximal,  HumanBone::LeftIndexIntermediate,  HumanBone::LeftIndexDistal,
    HumanBone::LeftRingProximal,   HumanBone::LeftRingIntermediate,   HumanBone::LeftRingDistal,
    HumanBone::LeftMiddleProximal, HumanBone::LeftMiddleIntermediate, HumanBone::LeftMiddleDistal,
    HumanBone::LeftLittleProximal, HumanBone::LeftLittleIntermediate, HumanBone::LeftLittleDistal};
constexpr std::array<HumanBone, 3> kRightThumb{HumanBone::RightThumbProximal, HumanBone::RightThumbIntermediate,
                                               HumanBone::RightThumbDistal};
constexpr std::array<HumanBone, 3> kLeftThumb{HumanBone::LeftThumbProximal, HumanBone::LeftThumbIntermediate,
                                              HumanBone::LeftThumbDistal};

/// The largest turn of the hands toward the camera's line of sight. [Units: degrees]
constexpr float kAimCorrectionLimit = 45.0f;

/// Third person: the turn (about the shoulders) that lays the barrel along the camera's line of sight, since
/// a shot from the hip leaves the camera along the barrel and an aimed one is seen along it. rightGoal is the right
/// hand's goal rotation; the barrel keeps its place relative to the hand. Identity in the other views, without a camera
/// or a muzzle, and beyond the limit the turn stops there.
Quat AimCorrection(const Controller& controller, const WeaponController& weapon, const Transform& hand,
                   const Quat& rightGoal) {
    // The top-down mode that imitates third person is excluded here as well, although its camera
    // type reads ThirdPerson.
    if (controller.TypeOfCamera != CameraType::ThirdPerson || controller.emulateTDModeLikeTP) return kQuatIdentity;
    const SceneObject* camera = controller.thisCamera.Get();
    const WeaponsHelper::Attack* attack = weapon.CurrentAttack();
    const SceneObject* muzzle = attack != nullptr ? attack->AttackSpawnPoint.Get() : nullptr;
    if (camera == nullptr || muzzle == nullptr) return kQuatIdentity;
    // The muzzle's rotation as seen from the hand bone, taken from the current frame. Multiplying
    // the goal by it on the next line predicts where the barrel will point once the hand has
    // reached its goal, not where it points now.
    const Quat inHand = Inverse(hand.Rotation()) * muzzle->GetTransform().Rotation();
    const Vec3 barrel = rightGoal * inHand * kVec3Forward;
    // The upper body turns toward the aim after this pass and carries the arms with it: the barrel is laid
    // on the view as that turn (the last frame's) will leave it.
    const Vec3 sight = Inverse(controller.upperBodyTurn) * camera->GetTransform().Forward();
    // Nearly parallel directions return early, as there is no meaningful turn axis to derive from
    // them.
    const float angle = Angle(barrel, sight);
    if (angle < 1e-3f) return kQuatIdentity;
    const Quat turn = FromToRotation(barrel, sight);
    // Slerp from identity by limit / angle keeps the axis and shortens the turn. With the barrel
    // 90 degrees off the sight the fraction is 45 / 90 = 0.5, which gives a 45 degree turn; at 30
    // degrees the full turn is used.
    return angle <= kAimCorrectionLimit ? turn : Slerp(kQuatIdentity, turn, kAimCorrectionLimit / angle);
}

}  // namespace

namespace IKHelper {

// Parenting comes first because pos and rot are local to the new parent; setting them before would
// place the target relative to the old one. A null parent leaves the current parent in place.
void PlaceIKObject(const Controller& controller, Transform* obj, const Vec3& pos, const Vec3& rot, Transform* parent,
                   const Transform* parent2, std::string_view side) {
    if (obj == nullptr) return;
    if (parent != nullptr) obj->SetParent(parent);
    // An all-zero pose stands for "not set", so a pose meant to lie exactly at the parent's origin
    // without rotation cannot be expressed. One non-zero component in either vector is enough for
    // the pose to be used as given. Without a hand bone to fall back on, the target stays where it
    // is.
    if (pos == Vec3{0.0f} && rot == Vec3{0.0f}) {
        if (parent2 == nullptr) return;
        // The correction is mirrored for the left hand by negating all three Euler angles: (10,
        // 20, 0) becomes (-10, -20, 0). Any side other than "left" counts as right.
        const float s = side == "left" ? -1.0f : 1.0f;
        obj->SetPositionAndRotation(
            parent2->Position(), parent2->Rotation() * Euler(s * controller.CharacterOffset.handsDirectionObjRotation));
        return;
    }
    obj->SetLocalPose(pos, Euler(rot));
}

// A zero pos selects the world point, any other value is local to the parent. In both cases the
// hint is parented first, so it travels with the upper body afterwards. Its rotation is not
// touched.
void PlaceIKObject(Transform* obj, const Vec3& pos, const Vec3& fallback, Transform* parent) {
    if (obj == nullptr) return;
    if (parent != nullptr) obj->SetParent(parent);
    if (pos == Vec3{0.0f})
        obj->SetPosition(fallback);
    else
        obj->SetLocalPosition(pos);
}

void PlaceAllIKObjects(WeaponController& script, const WeaponInfo& weaponInfo, bool placeAll, SceneObject* /*dirObj*/) {
    Controller* carrier = script.Controller.Get();
    if (carrier == nullptr) return;
    // These lookups may give null. PlaceIKObject then keeps the target's present parent, or leaves
    // an unset pose unplaced, so no check is needed here.
    Transform* top = TopBodyOf(script, *carrier);
    const Transform* rightHand = HandBoneOf(script, *carrier, true);
    const Transform* leftHand = HandBoneOf(script, *carrier, false);
    WeaponsHelper::IKObjects& o = script.IkObjects;
    const WeaponInfo& i = weaponInfo;
    // Places one pair of markers on one pose. The branches below differ just in which pair and
    // which pose they hand over, and both hands share the upper body as parent while each falls
    // back to its own hand bone.
    auto place = [&](const Handle<SceneObject>& right, const Handle<SceneObject>& left, const Pose& pose) {
        PlaceIKObject(*carrier, Of(right), pose.rightPosition, pose.rightRotation, top, rightHand, "right");
        PlaceIKObject(*carrier, Of(left), pose.leftPosition, pose.leftRotation, top, leftHand, "left");
    };

    if (!carrier->AdjustmentScene) {
        const CameraType view = carrier->TypeOfCamera;
        // The tests run in order of priority, and the first match wins. The top-down view takes
        // the aim pose without an aim being active, provided CanUseAimIK is set.
        if (script.CanUseAimIK && (script.isAimEnabled || view == CameraType::TopDown)) {
            place(o.RightObject, o.LeftObject, AimPose(i));
        } else if (script.CanUseWallIK && script.DetectObject) {
            place(o.RightObject, o.LeftObject, WallPose(i));
        } else if (script.CanUseCrouchIK && script.ActiveCrouchHands && view != CameraType::FirstPerson) {
            place(o.RightObject, o.LeftObject, CrouchPose(i));
        } else {
            // An aim without aim poses cannot be shown: it ends here, with the camera's aim.
            if (script.isAimEnabled) {
                // Aim() is called just while the camera's own aim is on, so a camera that is not
                // aiming is left alone. The weapon's flag is cleared before UpdateScatter, so that
                // a scatter depending on the aim is worked out for the ended one.
                if (CameraController* rig = carrier->CameraController.Get(); rig != nullptr && rig->isCameraAimEnabled)
                    rig->Aim();
                script.isAimEnabled = false;
                script.UpdateScatter();
            }
            // With isAlwaysTpAimEnabled the aim pose doubles as the resting pose, even though no
            // aim is active.
            place(o.RightObject, o.LeftObject, carrier->isAlwaysTpAimEnabled ? AimPose(i) : NormalPose(i));
        }
    } else if (placeAll) {
        // In the adjustment scene each pose has its own pair of markers, so all four can be laid
        // out side by side. In play the same two live targets take whichever pose applies.
        place(o.RightObject, o.LeftObject, NormalPose(i));
        place(o.RightAimObject, o.LeftAimObject, AimPose(i));
        place(o.RightWallObject, o.LeftWallObject, WallPose(i));
        place(o.RightCrouchObject, o.LeftCrouchObject, CrouchPose(i));
    } else {
        switch (script.DebugMode) {
            case IkDebugMode::Norm: place(o.RightObject, o.LeftObject, NormalPose(i)); break;
            case IkDebugMode::Aim: place(o.RightAimObject, o.LeftAimObject, AimPose(i)); break;
            case IkDebugMode::ObjectDetection: place(o.RightWallObject, o.LeftWallObject, WallPose(i)); break;
            case IkDebugMode::Crouch: place(o.RightCrouchObject, o.LeftCrouchObject, CrouchPose(i)); break;
        }
    }

    // Elbow hints: their record positions, else two metres out to each side of the body's facing.
    const SceneObject* marker = carrier->DirectionObject.Get();
    // The marker object gives the facing where there is one, else the character's own transform.
    // With the facing at (0, 1, 0) and its right along X, the fallback points are (2, 1, 0) and
    // (-2, 1, 0).
    const Transform& facing = marker != nullptr ? marker->GetTransform() : carrier->GetTransform();
    PlaceIKObject(Of(o.RightElbowObject), i.RightElbowPosition, facing.Position() + 2.0f * facing.Right(), top);
    PlaceIKObject(Of(o.LeftElbowObject), i.LeftElbowPosition, facing.Position() - 2.0f * facing.Right(), top);
}

// Each call runs under the condition that the other two flags are true, and each transition
// returns at once if its own flag is true, so at most one of them moves the hands per frame.
// Whoever opens a transition must leave the other two finished: with two flags false, none of the
// three conditions holds.
void ManageHandsPositions(WeaponController& weaponController) {
    WeaponController& w = weaponController;
    if (w.setHandsPositionsCrouch && w.setHandsPositionsObjectDetection) SetAimPosition(w);
    if (w.setHandsPositionsCrouch && w.setHandsPositionsAim) SetWallPosition(w);
    if (w.setHandsPositionsObjectDetection && w.setHandsPositionsAim) SetCrouchPosition(w);
}

void SetAimPosition(WeaponController& weaponController) {
    WeaponController& w = weaponController;
    if (w.setHandsPositionsAim || !w.CanUseIK) return;
    Controller* carrier = w.Controller.Get();
    const WeaponInfo* info = w.CurrentInfo();
    // Without a carrier or a record there is no pose to reach, so the transition counts as
    // finished and the others can go on.
    if (carrier == nullptr || info == nullptr) {
        w.setHandsPositionsAim = true;
        return;
    }
    const CameraType view = carrier->TypeOfCamera;
    const bool ikOff = IkOffForStance(*carrier, *info);
    // Takes effect just for the aimed case: in third person with IK off and no aim, the second
    // branch below ends the transition before this value is used. It is a local because Move takes
    // it by reference.
    bool instant = view == CameraType::ThirdPerson && ikOff;
    const bool leftHand = w.numberOfUsedHands == 1;
    // An aim is tested before the stance's IK switch, so the hands go to the aim pose even where
    // IK is off for the stance. In first person a crouching character falls through to the normal
    // pose.
    if (w.isAimEnabled) {
        w.firstTake = false;
        Move(w, AimPose(*info), w.setHandsPositionsAim, leftHand, instant, w.aimingSpeed, "aim", w.aimTimer);
    } else if (ikOff && view != CameraType::FirstPerson) {
        // The hands follow the animation in this stance: nothing to move to.
        w.setHandsPositionsAim = true;
    } else if (carrier->isCrouch && view != CameraType::FirstPerson) {
        Move(w, CrouchPose(*info), w.setHandsPositionsAim, leftHand, instant, w.aimingSpeed, "aim", w.aimTimer);
    } else {
        w.firstTake = false;
        Move(w, NormalPose(*info), w.setHandsPositionsAim, leftHand, instant, w.aimingSpeed, "aim", w.aimTimer);
    }

    // Runs once per transition: aimTimeout latches on the first finished frame and has to be
    // cleared again before a later transition can reach this block.
    if (w.setHandsPositionsAim && !w.aimTimeout) {
        w.aimTimeout = true;
        w.correctHandsPosition = false;
        w.canUseSmoothWeaponRotation = false;
        w.ActiveCrouchHands = carrier->isCrouch;
        SetWalkWithWeapon(*carrier);
        w.aimTimer = 0.0f;
        // A requested switch to first person is held back until the hands have arrived, then
        // handed on as switchToFpCamera. Clearing the request keeps the next aim transition from
        // switching again.
        if (w.wasSetSwitchToFP) {
            w.switchToFpCamera = true;
            w.wasSetSwitchToFP = false;
        }
    }
}

void SetWallPosition(WeaponController& weaponController) {
    WeaponController& w = weaponController;
    if (w.setHandsPositionsObjectDetection || !w.CanUseIK) return;
    Controller* carrier = w.Controller.Get();
    const WeaponInfo* info = w.CurrentInfo();
    if (carrier == nullptr || info == nullptr) {
        w.setHandsPositionsObjectDetection = true;
        return;
    }
    const CameraType view = carrier->TypeOfCamera;
    const bool leftHand = w.numberOfUsedHands == 1;
    // Heavier weapons move more slowly: a weight of 3 gives 1.6 - 0.3 = 1.3. The result is
    // positive just for weights below 16.
    const float speed = 1.6f - static_cast<float>(w.weaponWeight) / 10.0f;
    // Both locals start afresh on each call, so this transition carries no timer between frames,
    // unlike the aim and crouch ones with aimTimer and crouchTimer.
    bool instant = false;
    float timer = 0.0f;
    bool& done = w.setHandsPositionsObjectDetection;
    // The wall is tested before the aim here, the reverse of PlaceAllIKObjects, so an aiming
    // character is still pulled back from an obstacle. Once the wall is gone, the remaining
    // branches choose the pose to return to; a crouch pose is used in third person alone.
    if (w.DetectObject)
        Move(w, WallPose(*info), done, leftHand, instant, speed, "wall", timer);
    else if (w.isAimEnabled || carrier->isAlwaysTpAimEnabled)
        Move(w, AimPose(*info), done, leftHand, instant, speed, "wall", timer);
    else if (view == CameraType::FirstPerson || (view == CameraType::ThirdPerson && !carrier->isCrouch))
        Move(w, NormalPose(*info), done, leftHand, instant, speed, "wall", timer);
    else if (view == CameraType::ThirdPerson)
        Move(w, CrouchPose(*info), done, leftHand, instant, speed, "wall", timer);
    else
        done = true;  // top-down without a wall or an aim: the hands stay where they are

    // As with aimTimeout, applyChanges makes this run once per transition. ActiveCrouchHands is
    // brought in line with the stance because the hands may have returned to either the crouch or
    // the normal pose.
    if (done && !w.applyChanges) {
        w.applyChanges = true;
        SetWalkWithWeapon(*carrier);
        w.firstTake = false;
        w.canUseSmoothWeaponRotation = false;
        w.ActiveCrouchHands = carrier->isCrouch;
    }
}

void SetCrouchPosition(WeaponController& weaponController) {
    WeaponController& w = weaponController;
    if (w.setHandsPositionsCrouch || !w.CanUseCrouchIK) return;
    Controller* carrier = w.Controller.Get();
    const WeaponInfo* info = w.CurrentInfo();
    if (carrier == nullptr || info == nullptr) {
        w.setHandsPositionsCrouch = true;
        return;
    }
    // Weight slows this transition less than the wall one: a weight of 10 gives 1.2 - 0.2 = 1.0.
    const float speed = 1.2f - 0.02f * static_cast<float>(w.weaponWeight);
    // True just for a record that has IK off when standing and on when crouching, and while
    // setCrouchHandsFirstly is still set.
    const bool leftHand = w.setCrouchHandsFirstly && info->disableIkInNormalState && !info->disableIkInCrouchState;
    bool& done = w.setHandsPositionsCrouch;
    const bool ikOn = carrier->isCrouch ? !info->disableIkInCrouchState : !info->disableIkInNormalState;
    // The crouch hands are tested before the stance's IK switch, so they move to the crouch pose
    // whatever that switch says. Move receives setCrouchHandsFirstly by reference, so the callee
    // works on the weapon's own flag and not on a copy as in the other two transitions.
    if (w.ActiveCrouchHands)
        Move(w, CrouchPose(*info), done, leftHand, w.setCrouchHandsFirstly, speed, "crouch", w.crouchTimer);
    else if (ikOn)
        Move(w, carrier->isAlwaysTpAimEnabled ? AimPose(*info) : NormalPose(*info), done, leftHand,
             w.setCrouchHandsFirstly, speed, "crouch", w.crouchTimer);
    else
        done = true;  // the hands follow the animation in this stance
}

}  // namespace IKHelper

namespace Helper {

void CreateObjects(WeaponsHelper::IKObjects& IkObjects, Transform& parent, bool /*adjusment*/, bool /*hide*/,
                   float size, CubeSolid /*mode*/) {
    struct Marker {
        // A pointer to member lets one loop fill all the handles from the table. A marker added to
        // IKObjects needs a row here and an entry in HideAllObjects.
        Handle<SceneObject> WeaponsHelper::IKObjects::*field;
        const char* name;
    };
    static constexpr Marker kMarkers[] = {
        {&WeaponsHelper::IKObjects::RightObject, "Right Hand Object"},
        {&WeaponsHelper::IKObjects::LeftObject, "Left Hand Object"},
        {&WeaponsHelper::IKObjects::RightAimObject, "Right Aim Object"},
        {&WeaponsHelper::IKObjects::LeftAimObject, "Left Aim Object"},
        {&WeaponsHelper::IKObjects::RightCrouchObject, "Right Crouch Object"},
        {&WeaponsHelper::IKObjects::LeftCrouchObject, "Left Crouch Object"},
        {&WeaponsHelper::IKObjects::RightWallObject, "Right Hand Wall Object"},
        {&WeaponsHelper::IKObjects::LeftWallObject, "Left Hand Wall Object"},
        {&WeaponsHelper::IKObjects::RightElbowObject, "Right Elbow Object"},
        {&WeaponsHelper::IKObjects::LeftElbowObject, "Left Elbow Object"},
    };
    // Size is a percentage: 5 gives a uniform scale of 0.05.
    const float scale = size / 100.0f;
    for (const Marker& m : kMarkers) {
        Transform* t = NewObject(parent, m.name);
        if (t == nullptr) continue;
        t->SetLocalScale(Vec3{scale});
        // A handle is stored rather than the transform, so later users look the marker up again
        // through Of and get null if it cannot be resolved. When no object was made, the field
        // keeps its former value.
        IkObjects.*m.field = t->Owner().GetHandle();
    }
}

void HandsIK(Controller& controller, WeaponController& weaponController, InventoryManager& /*weaponManager*/,
             Transform* LeftIKObject, Transform* RightIKObject, Transform* leftParent, Transform* rightParent,
             float value, bool pinObj) {
    AnimationStateMachine* anim = controller.anim.Get();
    // Both hand targets are required: if one is missing, neither the elbow hints nor any hand goal
    // is written in this pass.
    if (anim == nullptr || LeftIKObject == nullptr || RightIKObject == nullptr) return;
    WeaponController& w = weaponController;
    const WeaponInfo* info = w.CurrentInfo();

    // Elbows
    if (w.CanUseElbowIK && info != nullptr && !info->disableElbowIK) {
        // The weights are set even when a marker is missing; just the position is skipped then,
        // and the hint keeps the position it had.
        anim->SetIKHintPositionWeight(IKHint::LeftElbow, value);
        anim->SetIKHintPositionWeight(IKHint::RightElbow, value);
        if (const Transform* left = Of(w.IkObjects.LeftElbowObject))
            anim->SetIKHintPosition(IKHint::LeftElbow, left->Position());
        if (const Transform* right = Of(w.IkObjects.RightElbowObject))
            anim->SetIKHintPosition(IKHint::RightElbow, right->Position());
    }

    // Once the hands rest on their pose, the targets ride on the hands, so the animation's own hand motion
    // (recoil, breathing) carries them.
    const bool resting = w.setHandsPositionsAim && w.setHandsPositionsObjectDetection && w.setHandsPositionsCrouch;
    // Attaching the targets any earlier would let them follow the hands while a transition is
    // still moving them toward a pose. In third person the animation must also report the weapon
    // as taken.
    if (resting && value >= 1.0f &&
        (controller.TypeOfCamera != CameraType::ThirdPerson || anim->GetBool("HasWeaponTaken"))) {
        if (rightParent != nullptr && RightIKObject->Parent() != rightParent) RightIKObject->SetParent(rightParent);
        // A pinned left target hangs on the right one, which itself was just put under the right
        // hand, so both hands move as one grip. During a shotgun's attack the left target goes
        // back to leftParent, letting the left hand move apart from the right.
        const bool pinned =
            pinObj && w.numberOfUsedHands == 2 && !(w.isShotgun && anim->CurrentState(1).IsName("Attack"));
        Transform* leftHolder = pinned ? RightIKObject : leftParent;
        if (leftHolder != nullptr && LeftIKObject->Parent() != leftHolder) LeftIKObject->SetParent(leftHolder);
    }

    // Goals; in third person both hands turn about the shoulders until the barrel lies along the view.
    if (value >= 0.0f) {
        // The aim correction works on these copies and leaves the markers alone. It is therefore
        // worked out anew on each pass and does not pile up.
        Vec3 rightPosition = RightIKObject->Position(), leftPosition = LeftIKObject->Position();
        Quat rightRotation = RightIKObject->Rotation(), leftRotation = LeftIKObject->Rotation();
        if (rightParent != nullptr) {
            const Quat turn = AimCorrection(controller, w, *rightParent, rightRotation);
            const Transform* rightShoulder =
                anim->HasBone(HumanBone::RightUpperArm) ? anim->GetBone(HumanBone::RightUpperArm) : nullptr;
            const Transform* leftShoulder =
                anim->HasBone(HumanBone::LeftUpperArm) ? anim->GetBone(HumanBone::LeftUpperArm) : nullptr;
            // The turn goes about the midpoint between the shoulders. If either bone is missing,
            // the right target is the pivot: the right hand then stays in place and just rotates,
            // while the left swings around it.
            const Vec3 pivot = rightShoulder != nullptr && leftShoulder != nullptr
                                   ? 0.5f * (rightShoulder->Position() + leftShoulder->Position())
                                   : rightPosition;
            // Both hands get the same turn about the same pivot, which preserves their distance
            // and relative rotation, so the grip on the weapon does not change. The turn stands on
            // the left of each product because it is a world-space rotation.
            rightPosition = pivot + turn * (rightPosition - pivot);
            leftPosition = pivot + turn * (leftPosition - pivot);
            rightRotation = turn * rightRotation;
            leftRotation = turn * leftRotation;
        }
        anim->SetIKPositionWeight(IKGoal::RightHand, value);
        anim->SetIKRotationWeight(IKGoal::RightHand, value);
        anim->SetIKPositionWeight(IKGoal::LeftHand, value);
        anim->SetIKRotationWeight(IKGoal::LeftHand, value);
        anim->SetIKPosition(IKGoal::RightHand, rightPosition);
        anim->SetIKRotation(IKGoal::RightHand, rightRotation);
        anim->SetIKPosition(IKGoal::LeftHand, leftPosition);
        anim->SetIKRotation(IKGoal::LeftHand, leftRotation);
    }
}

void FingersRotate(const WeaponInfo* weaponInfo, AnimationStateMachine& anim, std::string_view type) {
    if (type == "Weapon") {
        if (weaponInfo == nullptr) return;
        const WeaponInfo& i = *weaponInfo;
        // The passes build on each other: each one reads the bone rotation the previous one wrote,
        // so the order X, Y, Z is part of the result and the stored angles fit this order alone.
        RotateFingersByAxis("X", i.FingersLeftX, i.FingersRightX, i.ThumbLeftX, i.ThumbRightX, anim, "Weapon");
        RotateFingersByAxis("Y", i.FingersLeftY, i.FingersRightY, i.ThumbLeftY, i.ThumbRightY, anim, "Weapon");
        RotateFingersByAxis("Z", i.FingersLeftZ, i.FingersRightZ, i.ThumbLeftZ, i.ThumbRightZ, anim, "Weapon");
    } else if (type == "Null") {
        // Zero angles still have an effect: each finger bone's current rotation is written as its
        // override. The type passed on is merely something other than "Grenade", so that both
        // hands are covered.
        for (const char* axis : {"X", "Y", "Z"}) RotateFingersByAxis(axis, 0.0f, 0.0f, 0.0f, 0.0f, anim, "Reload");
    } else if (type == "Grenade") {
        if (weaponInfo == nullptr) return;
        const WeaponInfo& i = *weaponInfo;
        // The zeros for the right hand are placeholders, since the "Grenade" type skips that hand.
        RotateFingersByAxis("X", i.FingersLeftX, 0.0f, i.ThumbLeftX, 0.0f, anim, "Grenade");
        RotateFingersByAxis("Y", i.FingersLeftY, 0.0f, i.ThumbLeftY, 0.0f, anim, "Grenade");
        RotateFingersByAxis("Z", i.FingersLeftZ, 0.0f, i.ThumbLeftZ, 0.0f, anim, "Grenade");
    }
}

void RotateFingersByAxis(std::string_view axis, float leftAngle, float rightAngle, float leftThumbAngle,
                         float rightThumbAngle, AnimationStateMachine& anim, std::string_view type) {
    Vec3 a;
    // An unknown axis name returns before any bone is touched.
    if (axis == "X")
        a = Vec3{1.0f, 0.0f, 0.0f};
    else if (axis == "Y")
        a = Vec3{0.0f, 1.0f, 0.0f};
    else if (axis == "Z")
        a = Vec3{0.0f, 0.0f, 1.0f};
    else
        return;
    if (type != "Grenade") {
        for (HumanBone bone : kRightFingers) FingersRotation(anim, bone, a, rightAngle);
        for (HumanBone bone : kRightThumb) FingersRotation(anim, bone, a, rightThumbAngle);
    }
    for (HumanBone bone : kLeftFingers) FingersRotation(anim, bone, a, leftAngle);
    for (HumanBone bone : kLeftThumb) FingersRotation(anim, bone, a, leftThumbAngle);
}

void FingersRotation(AnimationStateMachine& anim, HumanBone bone, const Vec3& axis, float angle) {
    if (!anim.HasBone(bone)) return;
    Transform* t = anim.GetBone(bone);
    if (t == nullptr) return;
    // Multiplying on the right turns the bone about its own axes as they stand after earlier
    // passes: X by 10 and then Y by 20 gives L * Rx(10) * Ry(20). The angle adds to the present
    // rotation, so a second call in the same pass would bend the finger further.
    const Quat rotation = t->LocalRotation() * AngleAxis(angle, axis);
    // Both writes are needed: the bone's own rotation is what the next axis pass reads back, and
    // the override is what the state machine is given for this bone.
    t->SetLocalRotation(rotation);
    anim.SetBoneLocalRotation(bone, rotation);
}

// The value is the reverse of the active state, so ActiveSelf() equal to value means the object is
// in the wrong state. Hiding an active marker gives SetActive(false); an inactive one needs no
// call. The flags are set either way.
void HideIKObjects(bool value, std::uint32_t flag, SceneObject* obj) {
    if (obj == nullptr) return;
    obj->SetHideFlags(flag);
    if (obj->ActiveSelf() == value) obj->SetActive(!value);
}

void HideAllObjects(WeaponsHelper::IKObjects& IkObjects) {
    // Handles that yield no object are fine here, because HideIKObjects ignores null.
    for (Handle<SceneObject>* h :
         {&IkObjects.RightObject, &IkObjects.LeftObject, &IkObjects.RightAimObject, &IkObjects.LeftAimObject,
          &IkObjects.RightCrouchObject, &IkObjects.LeftCrouchObject, &IkObjects.RightWallObject,
          &IkObjects.LeftWallObject, &IkObjects.RightElbowObject, &IkObjects.LeftElbowObject})
        HideIKObjects(true, kHideInHierarchy, h->Get());
}

}  // namespace Helper
