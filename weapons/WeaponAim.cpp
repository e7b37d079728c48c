// The weapon's side of aiming: the aim toggle with its refusals, the aim button's three styles, the scatter
// for the aim state, and which hand poses the placement record has. The hands' pose transitions, wall
// detection, crouch poses and first-person sway are the hand IK's; until it exists the hands follow the
// animation, and DetectObjects and CrouchHands do nothing.

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

constexpr int kAimSlot = 5;

bool AnyNonZero(std::initializer_list<Vec3> vectors) {
    for (const Vec3& v : vectors)
        if (v != Vec3{0.0f}) return true;
    return false;
}

bool UpperBodyPlays(const AnimationStateMachine* anim, std::string_view state) {
    return anim != nullptr && (anim->CurrentState(1).IsName(state) || anim->CurrentState(2).IsName(state));
}

}  // namespace

void WeaponController::SetIK() {
    // Which poses the record has adjusted values for: a pose counts when any of its four vectors is set.
    if (const WeaponsHelper::WeaponInfo* info = CurrentInfo()) {
        CanUseElbowIK = AnyNonZero({info->RightElbowPosition, info->LeftElbowPosition});
        CanUseIK = AnyNonZero(
            {info->RightHandPosition, info->LeftHandPosition, info->RightHandRotation, info->LeftHandRotation});
        CanUseCrouchIK = AnyNonZero({info->RightCrouchHandPosition, info->LeftCrouchHandPosition,
                                     info->RightCrouchHandRotation, info->LeftCrouchHandRotation});
        CanUseAimIK =
            AnyNonZero({info->RightAimPosition, info->LeftAimPosition, info->RightAimRotation, info->LeftAimRotation});
        CanUseWallIK = AnyNonZero({info->RightHandWallPosition, info->LeftHandWallPosition, info->RightHandWallRotation,
                                   info->LeftHandWallRotation});
    }
    canUseValuesInAdjustment = true;
}

Routine WeaponController::SetIKTimeout() {
    co_await Seconds(0.5f);
    SetIK();
}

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
    const bool thirdPerson = carrier->TypeOfCamera == CharacterHelper::CameraType::ThirdPerson;
    if (thirdPerson && attack != nullptr && attack->AttackType == WeaponsHelper::TypeOfAttack::Melee) {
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
        aimWasSetBeforeAttack = false;
        if (anim != nullptr && !UpperBodyPlays(anim, "Take Weapon")) {
            anim->CrossFade("Idle", 0.0f, 1);
            anim->CrossFade("Idle", 0.0f, 2);
        }
    } else {
        if (local) {
            if (rig != nullptr && !rig->isCameraAimEnabled) rig->Aim();
            aimTimeout = false;
        }
        isAimEnabled = true;
        if (switchToFpCamera && thirdPerson && !carrier->emulateTDModeLikeTP && !instantly && local && rig != nullptr)
            rig->DeepAim();
        WeaponsHelper::ReplaceRunAnimation(
            *carrier, weaponAnimations.fpWalk, 1.5f,
            attack != nullptr && attack->AttackType == WeaponsHelper::TypeOfAttack::Bullets, 0.0f);
    }
    UpdateScatter();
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

void WeaponController::DetectObjects() {
    // Pulling the weapon back from a wall moves the hands to the wall pose; that comes with the hand IK.
}

void WeaponController::CrouchHands() {
    // The crouch pose of the hands comes with the hand IK.
}
