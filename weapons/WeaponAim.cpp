// The weapon's side of aiming and hands: the aim toggle with its refusals, the aim button's three styles, the
// scatter for the aim state, which hand poses the placement record has, the starts of the aim, wall and crouch
// hand transitions (pulling the weapon back from walls, the crouch pose) and the first-person hand sway.
//
// A transition is started by clearing its "finished" flag (setHandsPositionsAim, ...ObjectDetection,
// ...Crouch) after putting the hand targets on the pose it leaves; the hand IK then moves the targets to the
// pose of the new state and sets the flag again. A weapon whose hand targets do not exist, or whose record has
// no pose the transition could move to, starts none: its flags stay finished, so nothing waits on them.

#include <algorithm>
#include <array>
#include <cmath>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "character/HandsIK.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/WeaponController.h"

using namespace platform;
using WeaponsHelper::TypeOfAttack;
using CameraType = CharacterHelper::CameraType;

namespace {

constexpr int kAimSlot = 5;
// Half-sizes of the wall probe box: strikes and grenades probe around the hand, other attacks at the muzzle.
constexpr float kHandProbeHalfSize = 0.2f;    // [Units: m]
constexpr float kMuzzleProbeHalfSize = 0.1f;  // [Units: m]
constexpr int kMaxProbeHits = 32;

bool AnyNonZero(std::initializer_list<Vec3> vectors) {
    for (const Vec3& v : vectors)
        if (v != Vec3{0.0f}) return true;
    return false;
}

bool UpperBodyPlays(const AnimationStateMachine* anim, std::string_view state) {
    return anim != nullptr && (anim->CurrentState(1).IsName(state) || anim->CurrentState(2).IsName(state));
}

bool LayerOnePlays(const AnimationStateMachine* anim, std::string_view state) {
    return anim != nullptr && anim->CurrentState(1).IsName(state);
}

void CrossFadeUpperBodyToIdle(AnimationStateMachine* anim) {
    if (anim == nullptr || UpperBodyPlays(anim, "Take Weapon")) return;
    anim->CrossFade("Idle", 0.0f, 1);
    anim->CrossFade("Idle", 0.0f, 2);
}

void SetBool(AnimationStateMachine* anim, std::string_view name, bool value) {
    if (anim != nullptr) anim->SetBool(name, value);
}

/// The two hand-target positions of one pose of a record: left, right.
struct PosePositions {
    Vec3 left;
    Vec3 right;
};

PosePositions NormalPose(const WeaponsHelper::WeaponInfo& info) {
    return {info.LeftHandPosition, info.RightHandPosition};
}
PosePositions CrouchPose(const WeaponsHelper::WeaponInfo& info) {
    return {info.LeftCrouchHandPosition, info.RightCrouchHandPosition};
}
PosePositions AimPose(const WeaponsHelper::WeaponInfo& info) { return {info.LeftAimPosition, info.RightAimPosition}; }
PosePositions WallPose(const WeaponsHelper::WeaponInfo& info) {
    return {info.LeftHandWallPosition, info.RightHandWallPosition};
}

void StartFrom(WeaponController& weapon, PosePositions (*pose)(const WeaponsHelper::WeaponInfo&)) {
    if (const WeaponsHelper::WeaponInfo* info = weapon.CurrentInfo()) {
        const PosePositions p = pose(*info);
        IKHelper::ConvertIKPosition(p.left, p.right, weapon);
    }
}

/// The hand IK can move this weapon's hands: its targets exist and its record has the normal pose (the aim
/// and wall transitions move only then).
bool HandsCanMove(const WeaponController& weapon) { return weapon.IkObjects.RightObject && weapon.CanUseIK; }

/// Layers the wall probe never sees: characters, enemies, grass, heads, noise spheres and smoke.
LayerMask WallProbeMask(const World& world) {
    return LayerMask{
        ~world.GetLayers().GetMask({"Character", "Enemy", "Grass", "Head", "Noise Collider", "Smoke"}).value};
}

}  // namespace

// ======== Hand poses ========

namespace IKHelper {

void CheckIK(bool& CanUseElbowIK, bool& CanUseIK, bool& CanUseAimIK, bool& CanUseWallIK, bool& CanUseCrouchIK,
             const WeaponsHelper::WeaponInfo& info) {
    CanUseElbowIK = AnyNonZero({info.RightElbowPosition, info.LeftElbowPosition});
    CanUseIK =
        AnyNonZero({info.RightHandPosition, info.LeftHandPosition, info.RightHandRotation, info.LeftHandRotation});
    CanUseCrouchIK = AnyNonZero({info.RightCrouchHandPosition, info.LeftCrouchHandPosition,
                                 info.RightCrouchHandRotation, info.LeftCrouchHandRotation});
    CanUseAimIK =
        AnyNonZero({info.RightAimPosition, info.LeftAimPosition, info.RightAimRotation, info.LeftAimRotation});
    CanUseWallIK = AnyNonZero(
        {info.RightHandWallPosition, info.LeftHandWallPosition, info.RightHandWallRotation, info.LeftHandWallRotation});
}

void ConvertIKPosition(const Vec3& leftPosition, const Vec3& rightPosition, WeaponController& weapon) {
    SceneObject* right = weapon.IkObjects.RightObject.Get();
    SceneObject* top = weapon.BodyObjects.TopBody.Get();
    if (right == nullptr || top == nullptr) return;
    const ::Controller* carrier = weapon.Controller.Get();
    const Vec3 correction = carrier != nullptr ? carrier->CharacterOffset.handsDirectionObjRotation : Vec3{0.0f};
    const auto place = [&](SceneObject& target, const Vec3& position, SceneObject* bone, const Vec3& turn) {
        Transform& t = target.GetTransform();
        t.SetParent(&top->GetTransform());
        t.SetLocalPosition(position);
        if (bone != nullptr) t.SetRotation(bone->GetTransform().Rotation() * Euler(turn));
    };
    place(*right, rightPosition, weapon.BodyObjects.RightHand.Get(), correction);
    if (weapon.numberOfUsedHands == 1)
        if (SceneObject* left = weapon.IkObjects.LeftObject.Get())
            place(*left, leftPosition, weapon.BodyObjects.LeftHand.Get(), -correction);
    weapon.handRotationWhenTransitionStarts = right->GetTransform().LocalRotation();
}

}  // namespace IKHelper

void WeaponController::SetIK() {
    // The hand targets are made under the weapon on its first enabling, then put on the stance's pose.
    ::Controller* carrier = Controller.Get();
    if (IkObjects.RightObject.Get() == nullptr) {
        const ProjectSettings* settings = projectSettings != nullptr ? projectSettings.get()
                                          : carrier != nullptr       ? carrier->projectSettings.get()
                                                                     : nullptr;
        Helper::CreateObjects(IkObjects, GetTransform(), carrier != nullptr && carrier->AdjustmentScene, true,
                              settings != nullptr ? settings->CubesSize : 1.0f, Helper::CubeSolid::Wire);
    }
    if (const WeaponsHelper::WeaponInfo* info = CurrentInfo()) {
        IKHelper::CheckIK(CanUseElbowIK, CanUseIK, CanUseAimIK, CanUseWallIK, CanUseCrouchIK, *info);
        if (carrier != nullptr && carrier->isCrouch && CanUseCrouchIK &&
            carrier->TypeOfCamera != CameraType::FirstPerson) {
            const AnimationStateMachine* anim = carrier->anim.Get();
            if (!carrier->isAlwaysTpAimEnabled || (anim != nullptr && anim->GetBool("Move"))) ActiveCrouchHands = true;
        }
        if (carrier != nullptr) IKHelper::PlaceAllIKObjects(*this, *info, true, carrier->DirectionObject.Get());
    }
    canUseValuesInAdjustment = true;
}

Routine WeaponController::SetIKTimeout() {
    co_await Seconds(0.5f);
    SetIK();
}

// ======== Aim ========

void WeaponController::UpdateScatter() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    Vec2 base{attack->bulletsScatterX, attack->bulletsScatterY};
    if (isAimEnabled) base /= 3.0f;
    currentBulletsScatter = base;
}

void WeaponController::Aim(bool instantly, bool /*notSendToMultiplayer*/, bool /*gamepadInput*/) {
    ::Controller* carrier = Controller.Get();
    if (carrier == nullptr) return;
    CameraController* rig = carrier->CameraController.Get();
    AnimationStateMachine* anim = carrier->anim.Get();
    const bool local = !isMultiplayerWeapon;
    const bool turningOff = isAimEnabled;

    // Refusals. An aim that must end at once (a view change, the drop after an attack, a weapon switch) is
    // never refused, so an aim can always be ended.
    if (local && !(turningOff && instantly)) {
        if (carrier->isAlwaysTpAimEnabled || !activeAimMode || (rig != nullptr && rig->cameraOcclusion) ||
            isReloadEnabled)
            return;
        if (anim != nullptr && (anim->GetBool("Pause") || !anim->GetBool("HasWeaponTaken"))) return;
        if (UpperBodyPlays(anim, "Take Weapon") || (isShotgun && UpperBodyPlays(anim, "Attack"))) return;
    }
    if (turningOff) aimIsActivatedByHoldingButton = false;

    const WeaponsHelper::Attack* attack = CurrentAttack();
    const bool thirdPerson = carrier->TypeOfCamera == CameraType::ThirdPerson;
    if (thirdPerson && attack != nullptr && attack->AttackType == TypeOfAttack::Melee) {
        if (rig != nullptr && WeaponsHelper::CanAim(isMultiplayerWeapon, *carrier)) rig->Aim();
        return;
    }
    if (!turningOff || !instantly) {
        if (!CanUseAimIK) {
            Log::Warning("Weapon",
                         "You don't set positions of character's hands for aiming. Open the Adjustment Scene "
                         "[Tools -> Tarven -> Adjust] to do that.");
            return;
        }
        if (!WeaponsHelper::CanAim(isMultiplayerWeapon, *carrier)) return;
    }
    if (anim != nullptr && !anim->GetBool("OnFloor")) aimWhileJumping = true;

    if (turningOff) {
        if (local) {
            if (rig != nullptr && rig->isCameraAimEnabled) rig->Aim();
            aimTimeout = false;
        }
        isAimEnabled = false;
        WeaponsHelper::ReplaceRunAnimation(*carrier, weaponAnimations.fpRun, 1.0f, true, 1.0f);
    } else {
        if (local) {
            if (rig != nullptr && !rig->isCameraAimEnabled) rig->Aim();
            aimTimeout = false;
        }
        isAimEnabled = true;
        if (switchToFpCamera && thirdPerson && !carrier->emulateTDModeLikeTP && !instantly && local && rig != nullptr)
            rig->DeepAim();
        WeaponsHelper::ReplaceRunAnimation(*carrier, weaponAnimations.fpWalk, 1.5f,
                                           attack != nullptr && attack->AttackType == TypeOfAttack::Bullets, 0.0f);
    }
    UpdateScatter();

    // The hands move between the aim pose and the pose of the stance, unless a wall or crouch move has them.
    if (DetectObject || !setHandsPositionsCrouch || !setHandsPositionsObjectDetection) return;
    if (turningOff) {
        aimWasSetBeforeAttack = false;
        CrossFadeUpperBodyToIdle(anim);
    }
    if (!HandsCanMove(*this)) return;
    setHandsPositionsAim = false;
    if (thirdPerson) setCrouchHandsFirstly = false;
    if (SceneObject* left = IkObjects.LeftObject.Get())
        if (SceneObject* right = IkObjects.RightObject.Get()) left->GetTransform().SetParent(&right->GetTransform());
    SetBool(anim, "CanWalkWithWeapon", false);
    if (turningOff)
        StartFrom(*this, AimPose);
    else if (carrier->isCrouch && thirdPerson)
        StartFrom(*this, CrouchPose);
    else
        StartFrom(*this, NormalPose);
}

void WeaponController::AimButton() {
    ::Controller* carrier = Controller.Get();
    const ProjectSettings* settings = carrier != nullptr ? carrier->projectSettings.get() : nullptr;
    if (settings == nullptr || !settings->IsActive(kAimSlot) || settings->mobileDebug) return;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();
    const ButtonControl key = settings->KeyboardControl(kAimSlot);
    const ButtonControl pad = settings->GamepadControl(kAimSlot);
    const bool padPressed = InputHelper::WasGamepadButtonPressed(input, pad, *carrier);
    const bool keyPressed = InputHelper::WasKeyboardOrMouseButtonPressed(input, key);
    const bool padHeld = InputHelper::IsGamepadButtonPressed(input, pad, *carrier);
    const bool keyHeld = InputHelper::IsKeyboardOrMouseButtonPressed(input, key);

    switch (settings->aimButtonInteraction) {
        case ProjectSettings::AimButtonInteraction::Click:
            if (padPressed || keyPressed) {
                aimIsActivatedByHoldingButton = false;
                Aim(false, false, padPressed);
            }
            if (isAimEnabled && aimIsActivatedByHoldingButton) Aim(false, false, false);
            break;
        case ProjectSettings::AimButtonInteraction::Hold:
            if ((padHeld || keyHeld) && !isAimEnabled) {
                aimIsActivatedByHoldingButton = true;
                Aim(false, false, padHeld);
            } else if (!padHeld && !keyHeld && isAimEnabled && aimIsActivatedByHoldingButton) {
                Aim(false, false, false);
            }
            break;
        case ProjectSettings::AimButtonInteraction::HoldOnGamepads:
            if (keyPressed) {
                aimIsActivatedByHoldingButton = false;
                Aim(false, false, false);
            }
            if (padHeld && !isAimEnabled) {
                aimIsActivatedByHoldingButton = true;
                Aim(false, false, true);
            } else if (!padHeld && isAimEnabled && aimIsActivatedByHoldingButton) {
                Aim(false, false, true);
            }
            break;
    }
}

// ======== Walls ========

void WeaponController::DetectObjects() {
    ::Controller* carrier = Controller.Get();
    const WeaponsHelper::Attack* attack = CurrentAttack();
    if (carrier == nullptr || attack == nullptr) return;
    AnimationStateMachine* anim = carrier->anim.Get();
    const bool thirdPerson = carrier->TypeOfCamera == CameraType::ThirdPerson;
    if (!CanUseWallIK || !HandsCanMove(*this) || !enableObjectDetectionMode || carrier->AdjustmentScene) return;
    if (anim == nullptr || !anim->GetBool("HasWeaponTaken") || UpperBodyPlays(anim, "Take Weapon")) return;
    if ((thirdPerson && !setHandsPositionsCrouch) || !setHandsPositionsAim) return;
    if (isShotgun && LayerOnePlays(anim, "Attack")) return;
    const SceneObject* probe = carrier->ColliderToObjectsDetection.Get();
    if (probe == nullptr) return;

    // Solid colliders in the box that do not belong to a character. Triggers (pickups, zones) are no walls.
    const bool hand = attack->AttackType == TypeOfAttack::Melee || attack->AttackType == TypeOfAttack::Grenade;
    const float half = hand ? kHandProbeHalfSize : kMuzzleProbeHalfSize;
    World& world = GetWorld();
    const Transform& box = probe->GetTransform();
    std::array<Collider*, kMaxProbeHits> found{};
    const int count = world.GetSystem<PhysicsWorld>().OverlapBoxNonAlloc(
        box.Position(), Vec3{half}, found, box.Rotation(), WallProbeMask(world), QueryTriggers::Ignore);
    bool obstacle = false;
    for (int i = 0; i < count && !obstacle; ++i)
        obstacle = found[static_cast<std::size_t>(i)]->Owner().GetComponentInRoot<::Controller>() == nullptr;

    CameraController* rig = carrier->CameraController.Get();
    Camera* layerCamera = rig != nullptr ? rig->layerCamera.Get() : nullptr;
    if (DetectObject) {
        if (obstacle) return;
        DetectObject = false;
        setHandsPositionsObjectDetection = false;
        applyChanges = false;
        if (layerCamera != nullptr) layerCamera->Owner().SetActive(false);
        SetBool(anim, "CanWalkWithWeapon", false);
        CrossFadeUpperBodyToIdle(anim);
        StartFrom(*this, WallPose);
        return;
    }
    // Running into a wall keeps the weapon up: it is pulled back only when standing or walking beside one.
    if (UpperBodyPlays(anim, "Run") || !obstacle) return;
    if (!isMultiplayerWeapon && layerCamera != nullptr) layerCamera->Owner().SetActive(true);
    DetectObject = true;
    applyChanges = false;
    setHandsPositionsObjectDetection = false;
    if (isAimEnabled || carrier->isAlwaysTpAimEnabled)
        StartFrom(*this, AimPose);
    else if (carrier->isCrouch && carrier->TypeOfCamera != CameraType::FirstPerson)
        StartFrom(*this, CrouchPose);
    else
        StartFrom(*this, NormalPose);
}

// ======== Crouch ========

void WeaponController::CrouchHands() {
    const ::Controller* carrier = Controller.Get();
    if (carrier == nullptr || carrier->AdjustmentScene || !setHandsPositionsAim || !setHandsPositionsObjectDetection ||
        carrier->isAlwaysTpAimEnabled || carrier->TypeOfCamera == CameraType::FirstPerson || !CanUseCrouchIK ||
        isAimEnabled || DetectObject)
        return;
    const bool canMove = static_cast<bool>(IkObjects.RightObject);
    if (!ActiveCrouchHands) {
        ActiveCrouchHands = true;
        if (!canMove) return;
        setHandsPositionsCrouch = false;
        StartFrom(*this, NormalPose);
        return;
    }
    ActiveCrouchHands = false;
    const WeaponsHelper::WeaponInfo* info = CurrentInfo();
    if (!canMove || (info != nullptr && info->disableIkInNormalState)) return;
    setHandsPositionsCrouch = false;
    StartFrom(*this, CrouchPose);
}

// ======== First-person sway ========

namespace WeaponsHelper {

namespace {

constexpr float kMaxTurnRate = 1e6f;  // [Units: per second]

float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

bool Finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// a moved toward b by factor t (0 to 1), kept only when the result is a finite number.
void Follow(Vec2& a, const Vec2& b, float t) {
    const Vec2 next = Lerp(a, b, t);
    if (Finite(next)) a = next;
}

}  // namespace

void SetHand(IKHelper::HandsPositions& hp, const Transform& ikHandle, bool& firstTake) {
    const Vec3 euler = ikHandle.LocalEulerAngles();
    const Vec3 position = ikHandle.LocalPosition();
    hp.startHandRotation = {Signed(euler.x), Signed(euler.y)};
    hp.startHandPosition = {position.y, position.z};
    hp.currentHandRotation = hp.desiredHandRotation = hp.startHandRotation;
    hp.currentHandPosition = hp.desiredHandPosition = hp.startHandPosition;
    firstTake = true;
}

void CalculateHandPosition(IKHelper::HandsPositions& hp, Transform& ikHandle, const WeaponController& weapon,
                           float rotationLimit, float positionLimit, float speed, float& timer, float setValue) {
    const float dt = weapon.GetWorld().DeltaTime();
    // A frame without time (paused) turns nothing: the turn per second would be infinite.
    if (!(dt > 0.0f)) return;
    const ::Controller* carrier = weapon.Controller.Get();
    const CameraController* rig = carrier != nullptr ? carrier->CameraController.Get() : nullptr;
    const AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr;
    const InventoryManager* inventory = weapon.WeaponManager.Get();
    const Vec2 d = rig != nullptr ? rig->mouseDelta : Vec2{0.0f};

    // 1. The wanted pose: swung after the turn, or back at rest.
    const bool busyHands = anim != nullptr && !LayerOnePlays(anim, "Idle") && !LayerOnePlays(anim, "Walk") &&
                           !LayerOnePlays(anim, "Attack");
    if ((inventory != nullptr && inventory->inventoryIsOpened) || busyHands) {
        hp.desiredHandRotation = hp.startHandRotation;
        hp.desiredHandPosition = hp.startHandPosition;
    } else if (!Finite(d)) {
        // A turn that is not a finite number is a broken input: the hands go back to rest.
        hp.desiredHandRotation = hp.startHandRotation;
        hp.desiredHandPosition = hp.startHandPosition;
    } else if (d != Vec2{0.0f}) {
        timer = 0.0f;
        // The turn's direction and its rate per second, measured without overflowing for huge turns; the
        // rate is capped far beyond what the limits below let through.
        const float scale = std::max(std::abs(d.x), std::abs(d.y));
        const Vec2 unit = d / scale;
        const float length = Length(unit);
        const float rate = std::min(scale * length / dt, kMaxTurnRate);
        const Vec2 swing = unit / length * rate;
        const float k = setValue - 1.0f;
        hp.desiredHandRotation = hp.startHandRotation + swing / (200.0f - 10.0f * k);
        hp.desiredHandPosition = hp.startHandPosition + swing / (20000.0f - 1000.0f * k);
    } else {
        timer += dt;
        if (timer > 5.0f * dt) {
            hp.desiredHandRotation = hp.startHandRotation;
            hp.desiredHandPosition = hp.startHandPosition;
        }
    }

    // 2-4. Limits around the rest pose, then the current pose follows.
    for (int i = 0; i < 2; ++i) {
        hp.desiredHandRotation[i] =
            std::clamp(Signed(hp.desiredHandRotation[i]), hp.startHandRotation[i] - rotationLimit,
                       hp.startHandRotation[i] + rotationLimit);
        hp.desiredHandPosition[i] = std::clamp(hp.desiredHandPosition[i], hp.startHandPosition[i] - positionLimit,
                                               hp.startHandPosition[i] + positionLimit);
    }
    Follow(hp.currentHandRotation, hp.desiredHandRotation, speed * dt);
    Follow(hp.currentHandPosition, hp.desiredHandPosition, speed * 0.5f * dt);

    // 5. The target takes the current pose.
    if (!Finite(hp.currentHandRotation) || !Finite(hp.currentHandPosition)) return;
    const Vec3 euler = ikHandle.LocalEulerAngles();
    const Vec3 position = ikHandle.LocalPosition();
    ikHandle.SetLocalEulerAngles({hp.currentHandRotation.x, hp.currentHandRotation.y, euler.z});
    ikHandle.SetLocalPosition({position.x, hp.currentHandPosition.x, hp.currentHandPosition.y});
}

void SmoothWeaponMovement(WeaponController& weapon) {
    const ::Controller* carrier = weapon.Controller.Get();
    if (carrier == nullptr || weapon.isMultiplayerWeapon) return;
    SceneObject* right = weapon.IkObjects.RightObject.Get();
    SceneObject* left = weapon.IkObjects.LeftObject.Get();
    if (right == nullptr) return;
    const AnimationStateMachine* anim = carrier->anim.Get();
    const bool firstPerson = carrier->TypeOfCamera == CameraType::FirstPerson;
    const bool taken = anim != nullptr && anim->GetBool("HasWeaponTaken");

    // 1. The rest pose, once per take, in first-person idle with the weapon up.
    if (weapon.setHandsPositionsAim && !carrier->AdjustmentScene && !weapon.firstTake && firstPerson && taken &&
        LayerOnePlays(anim, "Idle") && anim->GetBool("CanWalkWithWeapon")) {
        SetHand(weapon.RightHandPositions, right->GetTransform(), weapon.firstTake);
        if (left != nullptr) SetHand(weapon.LeftHandPositions, left->GetTransform(), weapon.firstTake);
        return;
    }

    // 2. The swing while the camera turns.
    if (!weapon.canUseSmoothWeaponRotation || !carrier->smoothHandsMovement || carrier->AdjustmentScene ||
        !weapon.firstTake || !taken || LayerOnePlays(anim, "Take Weapon") || !weapon.setHandsPositionsAim ||
        !weapon.setHandsPositionsObjectDetection || weapon.DetectObject || !firstPerson ||
        (weapon.isShotgun && LayerOnePlays(anim, "Attack")))
        return;
    const float w = static_cast<float>(weapon.weaponWeight);
    const float speed = 10.0f - 0.4f * w;
    CalculateHandPosition(weapon.RightHandPositions, right->GetTransform(), weapon, 6.0f + 0.3f * w, 0.1f, speed,
                          weapon.placeHandsToStartPositionTimeout, carrier->smoothHandsMovementValue);
    if (weapon.numberOfUsedHands == 1 && left != nullptr)
        CalculateHandPosition(weapon.LeftHandPositions, left->GetTransform(), weapon, 6.0f + 0.3f * w, 0.1f,
                              speed / 1.5f, weapon.placeHandsToStartPositionTimeout, carrier->smoothHandsMovementValue);
}

}  // namespace WeaponsHelper
