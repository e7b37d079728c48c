// View switching: the view binding's cycle, the guarded switch every change goes through, applying a view to
// the character, its animation graph and its camera rig, and the movement-type and top-down mode cycle.

#include "camera/CameraController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleMover.h"
#include "ui/UIButtons.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;
using CharacterHelper::MovementType;

namespace {

// Layers of the character's graph: 1 the first-person upper body, 2 the third-person and top-down one, 3 the
// extra layer.
constexpr int kFirstPersonLayer = 1;
constexpr int kThirdPersonLayer = 2;
constexpr int kExtraLayer = 3;
// A second press of the view binding within this long after a change is refused. [Units: s]
constexpr float kViewChangePause = 1.0f;

void SetViewBools(AnimationStateMachine& machine, CameraType type) {
    machine.SetBool("TPS", type == CameraType::ThirdPerson);
    machine.SetBool("FPS", type == CameraType::FirstPerson);
    machine.SetBool("TDS", type == CameraType::TopDown);
}

void SetLayerWeight(AnimationStateMachine* machine, int layer, float weight) {
    if (machine != nullptr && machine->LayerCount() > layer) machine->SetLayerWeight(layer, weight);
}

bool GetBool(const AnimationStateMachine* machine, std::string_view name) {
    return machine != nullptr && machine->GetBool(name);
}

/// The upper body: the designer's object, else the skeleton's spine.
Transform* TopBody(const Controller& controller) {
    if (SceneObject* top = controller.BodyObjects.TopBody.Get()) return &top->GetTransform();
    const AnimationStateMachine* machine = controller.anim.Get();
    return machine != nullptr && machine->IsHuman() ? machine->GetBone(HumanBone::Spine) : nullptr;
}

WeaponController* WeaponInHand(const Controller& controller) {
    const InventoryManager* inventory = controller.inventoryManager.Get();
    return inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
}

// Without a weapon in hand there is no hand transition to wait for.
bool HandsSettled(const Controller& controller) {
    const WeaponController* weapon = WeaponInHand(controller);
    return weapon == nullptr || weapon->setHandsPositionsAim;
}

bool Reloading(const Controller& controller) {
    const WeaponController* weapon = WeaponInHand(controller);
    return weapon != nullptr && weapon->isReloadEnabled;
}

bool DeepAiming(const Controller& controller) {
    const CameraController* rig = controller.CameraController.Get();
    return rig != nullptr && rig->isDeepAimEnabled;
}

/// Hand IK is on for the stance: the weapon's current settings do not switch it off while standing (or
/// crouching).
bool HandIKForStance(const Controller& controller, WeaponController& weapon) {
    const WeaponsHelper::WeaponInfo* info = weapon.CurrentInfo();
    if (info == nullptr) return true;
    return controller.isCrouch ? !info->disableIkInCrouchState : !info->disableIkInNormalState;
}

void PlaceWeaponHands(Controller& controller) {
    if (WeaponController* weapon = WeaponInHand(controller))
        WeaponsHelper::SetWeaponPositions(*weapon, true, controller.DirectionObject.Get());
}

/// The inventory carries a weapon in some slot (bare hands do not count).
bool CarriesAnyWeapon(const InventoryManager& inventory) {
    for (const CharacterHelper::InventorySlot& slot : inventory.slots)
        for (const CharacterHelper::Weapon& entry : slot.weaponSlotInGame)
            if (!entry.fistAttack && entry.weapon) return true;
    return inventory.hasAnyWeapon;
}

}  // namespace

namespace CharacterHelper {

void MovementInAllDirectionsStatus(Controller& controller) {
    if (AnimationStateMachine* machine = controller.anim.Get())
        machine->SetBool("Movement in All Directions", controller.TypeOfCamera == CameraType::ThirdPerson &&
                                                           (controller.movementType == MovementType::AllDirections ||
                                                            controller.isAlwaysTpAimEnabled));
}

void SwitchCamera(CameraType curType, CameraType newType, Controller& controller) {
    // 1. Leaving first person or top-down for third person, or the free top-down view (which is played as third
    // person) for anything.
    if ((curType == CameraType::FirstPerson || curType == CameraType::TopDown) && newType == CameraType::ThirdPerson)
        MovementInAllDirectionsStatus(controller);
    if (curType == CameraType::ThirdPerson && controller.emulateTDModeLikeTP) {
        controller.emulateTDModeLikeTP = false;
        MovementInAllDirectionsStatus(controller);
        curType = CameraType::TopDown;
    }
    // 2.
    if (newType == curType) return;
    // 3. Top-down without always-aim or a fixed camera is the free top-down view.
    const CameraParameters& p = controller.CameraParameters;
    if (newType == CameraType::TopDown && !controller.AdjustmentScene && !p.alwaysTDAim && !p.lockCamera) {
        controller.emulateTDModeLikeTP = true;
        if (AnimationStateMachine* machine = controller.anim.Get())
            machine->SetBool("Movement in All Directions", false);
        newType = CameraType::ThirdPerson;
    }
    // 4.
    ResetAnimations(controller, newType);
    ChangeCameraType(curType, newType, controller);
}

void ResetAnimations(Controller& controller, CameraType cameraType) {
    InventoryManager* inventory = controller.inventoryManager.Get();
    if (inventory == nullptr || !CarriesAnyWeapon(*inventory)) return;
    if (WeaponController* weapon = inventory->ActiveWeapon()) {
        inventory->SetWeaponAnimations(false, cameraType);
        if (weapon->isAimEnabled)
            WeaponsHelper::ReplaceRunAnimation(controller, weapon->weaponAnimations.fpWalk, 1.5f, false, 1.0f);
        if (!controller.AdjustmentScene)
            WeaponsHelper::SetHandsSettingsSlot(weapon->settingsSlotIndex, controller.characterTag, cameraType,
                                                *weapon);
        weapon->StartRoutine(weapon->WalkWithWeaponTimeout());
    }
    if (AnimationStateMachine* machine = controller.anim.Get()) {
        if (machine->LayerCount() > kFirstPersonLayer) machine->CrossFade("Idle", 0.0f, kFirstPersonLayer);
        if (machine->LayerCount() > kThirdPersonLayer) machine->CrossFade("Idle", 0.0f, kThirdPersonLayer);
        machine->SetBool("CanWalkWithWeapon", false);
    }
}

void ChangeCameraType(CameraType curType, CameraType newType, Controller& controller) {
    AnimationStateMachine* machine = controller.anim.Get();
    ::CameraController* rig = controller.CameraController.Get();
    const CameraParameters& p = controller.CameraParameters;
    WeaponController* weapon = WeaponInHand(controller);

    // 1. A view change ends the hands' transitions at once.
    if (weapon != nullptr) {
        weapon->setHandsPositionsAim = true;
        weapon->setHandsPositionsCrouch = true;
        weapon->setHandsPositionsObjectDetection = true;
    }
    // 2.
    controller.PreviousTypeOfCamera = curType;

    if (newType == CameraType::TopDown && p.activeTD) {
        // 3. Top-down.
        if (controller.isCrouch) controller.DeactivateCrouch();
        controller.TypeOfCamera = CameraType::TopDown;
        controller.isAlwaysTpAimEnabled = false;
        if (rig != nullptr) rig->setCameraType = false;
        if (machine != nullptr) {
            SetViewBools(*machine, CameraType::TopDown);
            machine->SetBool("Movement in All Directions", false);
        }
        SetLayerWeight(machine, kThirdPersonLayer, 1.0f);
        SetLayerWeight(machine, kFirstPersonLayer, 0.0f);
        SetLayerWeight(machine, kExtraLayer, 0.0f);
        controller.currentAnimatorLayer = kThirdPersonLayer;
        if (curType == CameraType::FirstPerson) {
            if (rig != nullptr)
                if (SceneObject* look = rig->BodyLookAt.Get())
                    look->GetTransform().SetPosition(controller.GetTransform().Position());
            SetFPCamera(controller);
        }
    } else if (newType == CameraType::FirstPerson && p.activeFP) {
        // 4. First person.
        controller.TypeOfCamera = CameraType::FirstPerson;
        controller.isAlwaysTpAimEnabled = false;
        if (rig != nullptr) {
            rig->maxMouseAbsolute = controller.middleAngleX + p.fpXLimitMax;
            rig->minMouseAbsolute = controller.middleAngleX + p.fpXLimitMin;
            if (const Transform* top = TopBody(controller)) {
                const Vec3 a = top->EulerAngles();
                rig->targetDirection = Vec2{a.x - controller.CharacterOffset.xRotationOffset,
                                            a.y - controller.CharacterOffset.yRotationOffset};
            }
            rig->_mouseAbsolute = Vec2{0.0f};
            rig->_smoothMouse = Vec2{0.0f};
            rig->setCameraType = false;
        }
        if (machine != nullptr) {
            SetViewBools(*machine, CameraType::FirstPerson);
            machine->SetBool("HasWeaponTaken", false);
            machine->SetBool("Movement in All Directions", false);
            machine->Play("Walk", 0);
        }
        if (rig != nullptr && (weapon == nullptr || !weapon->isAimEnabled)) rig->isCameraAimEnabled = false;
        SetLayerWeight(machine, kThirdPersonLayer, 0.0f);
        SetLayerWeight(machine, kExtraLayer, 0.0f);
        SetLayerWeight(machine, kFirstPersonLayer, 1.0f);
        controller.currentAnimatorLayer = kFirstPersonLayer;
        // Raising the capsule centre lowers the character and its first-person camera.
        if (controller.isCrouch) controller.defaultCharacterCenter += controller.CrouchHeight;
    } else if (newType == CameraType::ThirdPerson) {
        // 5.1 The always-aiming third person, unless the view stands for the free top-down one.
        if (controller.emulateTDModeLikeTP) {
            controller.isAlwaysTpAimEnabled = false;
        } else {
            controller.isAlwaysTpAimEnabled = p.alwaysTPAimMode;
            if (controller.isAlwaysTpAimEnabled) {
                if (machine != nullptr) machine->SetBool("Movement in All Directions", true);
                if (rig != nullptr) rig->isCameraAimEnabled = true;
                if (weapon != nullptr) weapon->isAimEnabled = false;
                if (controller.isCrouch) controller.DeactivateCrouch();
            }
        }
        // 5.2
        controller.TypeOfCamera = CameraType::ThirdPerson;
        // 5.3 The hands are placed for the view. The aim ends first, unless the hands keep aiming through the
        // change: not coming from a fixed or always-aiming top-down view, and either always-aim is on or the
        // weapon stays in third person to aim with hand IK on for the stance.
        if (weapon != nullptr) {
            const bool fromAimingTopDown = curType == CameraType::TopDown && (p.lockCamera || p.alwaysTDAim);
            const bool staysInThirdPerson = !weapon->switchToFpCamera || controller.emulateTDModeLikeTP;
            const bool keepAim = !fromAimingTopDown && (controller.isAlwaysTpAimEnabled ||
                                                        (staysInThirdPerson && HandIKForStance(controller, *weapon)));
            if (!keepAim) {
                weapon->isAimEnabled = false;
                if (rig != nullptr && rig->isCameraAimEnabled) rig->Aim();
            }
            WeaponsHelper::SetWeaponPositions(*weapon, true, controller.DirectionObject.Get());
        }
        // 5.4
        if (rig != nullptr) rig->setCameraType = false;
        // 5.5 The upper-body layer: melee and stances without hand IK leave the arms to the base layer.
        float upperBody = 1.0f;
        if (weapon != nullptr) {
            const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
            if (attack != nullptr && attack->AttackType == WeaponsHelper::TypeOfAttack::Melee)
                upperBody = 0.0f;
            else if (!controller.isAlwaysTpAimEnabled && !HandIKForStance(controller, *weapon))
                upperBody = 0.0f;
        }
        SetLayerWeight(machine, kThirdPersonLayer, upperBody);
        SetLayerWeight(machine, kFirstPersonLayer, 0.0f);
        controller.currentAnimatorLayer = kThirdPersonLayer;
        if (machine != nullptr) SetViewBools(*machine, CameraType::ThirdPerson);
        // 5.6 A deep aim that came back to third person: the next aim transition switches to first person again.
        if (weapon != nullptr && weapon->switchToFpCamera && weapon->isAimEnabled && DeepAiming(controller)) {
            weapon->switchToFpCamera = false;
            weapon->wasSetSwitchToFP = true;
        }
        // 5.7
        if (curType == CameraType::FirstPerson) {
            SetFPCamera(controller);
            if (controller.isCrouch && weapon != nullptr) weapon->CrouchHands();
        }
    }

    // 6. The on-screen buttons for the new view.
    InventoryManager* inventory = controller.inventoryManager.Get();
    ::UIManager* ui = controller.UIManager.Get();
    if (inventory != nullptr && ui != nullptr) UIHelper::ManageUIButtons(controller, *inventory, *ui, false);
    // 7. The designers' adjustment scene shows the character at the origin.
    if (controller.AdjustmentScene) {
        controller.GetTransform().SetPositionAndRotation(Vec3{0.0f}, kQuatIdentity);
        if (Transform* top = TopBody(controller)) top->SetRotation(kQuatIdentity);
        if (rig != nullptr) rig->mouseX = rig->mouseY = 0.0f;
    }
    // 8. The rig's distances and sensitivities for the view.
    if (rig != nullptr) rig->Reset();
}

void ResetCameraParameters(CameraType curType, CameraType newType, Controller& controller) {
    ChangeCameraType(curType, newType, controller);
}

void ChangeTDMode(Controller& controller) {
    CameraParameters& p = controller.CameraParameters;
    if (controller.emulateTDModeLikeTP) {
        // free camera -> always aiming
        controller.emulateTDModeLikeTP = false;
        controller.TypeOfCamera = CameraType::TopDown;
        p.alwaysTDAim = true;
    } else if (!p.lockCamera) {
        // always aiming -> fixed camera
        p.lockCamera = true;
        p.lookAtCursor = false;
    } else if (!p.lookAtCursor) {
        // fixed camera -> fixed camera turning to the cursor
        p.lookAtCursor = true;
    } else {
        // -> free camera; turning to the cursor stays on for the next round
        controller.emulateTDModeLikeTP = true;
        p.alwaysTDAim = false;
        p.lockCamera = false;
        controller.TypeOfCamera = CameraType::ThirdPerson;
    }
}

void SetFPCamera(Controller& controller) {
    if (::CameraController* rig = controller.CameraController.Get()) {
        rig->canViewTarget = false;
        rig->StartRoutine(rig->CameraTimeout());
    }
    if (controller.isCrouch) {
        controller.defaultCharacterCenter -= controller.CrouchHeight;
        if (CapsuleMover* mover = controller.CharacterController.Get()) {
            mover->center = Vec3(mover->center->x, controller.defaultCharacterCenter, mover->center->z);
        }
    }
}

}  // namespace CharacterHelper

// ---- The character's bindings ----

void Controller::ChangeCameraType() {
    const AnimationStateMachine* machine = anim.Get();
    // 1. Refusals change nothing, not even the wait between presses.
    if ((isPause && !AdjustmentScene) || isJump || GetBool(machine, "Pause") || Reloading(*this) ||
        changeCameraTypeTimeout <= kViewChangePause || !HandsSettled(*this) || DeepAiming(*this))
        return;

    const CharacterHelper::CameraParameters& p = CameraParameters;
    switch (TypeOfCamera) {
        case CameraType::TopDown:
            if (p.activeTP)
                CharacterHelper::SwitchCamera(TypeOfCamera, CameraType::ThirdPerson, *this);
            else if (p.activeFP)
                CharacterHelper::SwitchCamera(TypeOfCamera, CameraType::FirstPerson, *this);
            break;
        case CameraType::FirstPerson:
            if (p.activeTD)
                CharacterHelper::SwitchCamera(TypeOfCamera, CameraType::TopDown, *this);
            else if (p.activeTP)
                CharacterHelper::SwitchCamera(TypeOfCamera, CameraType::ThirdPerson, *this);
            break;
        case CameraType::ThirdPerson:
            if (p.activeFP) {
                const bool toThirdPerson = emulateTDModeLikeTP && p.activeTP;
                CharacterHelper::SwitchCamera(TypeOfCamera,
                                              toThirdPerson ? CameraType::ThirdPerson : CameraType::FirstPerson, *this);
            } else if (p.activeTD) {
                if (emulateTDModeLikeTP) {
                    CharacterHelper::SwitchCamera(TypeOfCamera, CameraType::ThirdPerson, *this);
                    break;
                }
                // An aiming weapon ends its aim first; the view follows once the hands have settled.
                WeaponController* weapon = WeaponInHand(*this);
                if (weapon != nullptr && (p.lockCamera || p.alwaysTDAim) && weapon->isAimEnabled) {
                    weapon->Aim(true, false, false);
                    StartRoutine(ChangeCameraTimeout(CameraType::TopDown), "ChangeCameraTimeout");
                } else {
                    CharacterHelper::SwitchCamera(TypeOfCamera, CameraType::TopDown, *this);
                }
            }
            break;
    }
    changeCameraTypeTimeout = 0.0f;
}

void Controller::ChangeCameraType(CameraType type) {
    if (isPause && !AdjustmentScene) return;
    changeCameraTypeTimeout = 0.0f;
    CharacterHelper::SwitchCamera(TypeOfCamera, type, *this);
}

platform::Routine Controller::ChangeCameraTimeout(CameraType type) {
    // The wait ends when the hands have settled or the weapon has left them (switched, dropped, destroyed); a
    // character that died meanwhile keeps its view.
    while (!HandsSettled(*this)) {
        if (dead_) co_return;
        co_await NextFrame{};
    }
    if (dead_) co_return;
    if (type == CameraType::TopDown && emulateTDModeLikeTP) type = CameraType::ThirdPerson;
    CharacterHelper::SwitchCamera(TypeOfCamera, type, *this);
}

void Controller::ChangeMovementType() {
    const AnimationStateMachine* machine = anim.Get();
    const bool blocked = isPause || isJump || GetBool(machine, "Pause") || Reloading(*this);
    ::CameraController* rig = CameraController.Get();

    if (TypeOfCamera == CameraType::TopDown || emulateTDModeLikeTP) {
        if (blocked) return;
        CharacterHelper::ChangeTDMode(*this);
        if (rig != nullptr) rig->ReloadParameters();
        PlaceWeaponHands(*this);
    } else if (TypeOfCamera == CameraType::ThirdPerson) {
        CharacterHelper::CameraParameters& p = CameraParameters;
        if (movementType == MovementType::Standard) {
            movementType = MovementType::AllDirections;
        } else if (!p.alwaysTPAimMode) {
            p.alwaysTPAimMode = true;
        } else {
            p.alwaysTPAimMode = false;
            movementType = MovementType::Standard;
        }
        if (rig != nullptr) rig->ReloadParameters();
        if (AnimationStateMachine* m = anim.Get())
            m->SetBool("Movement in All Directions",
                       movementType == MovementType::AllDirections || isAlwaysTpAimEnabled);
        if (WeaponController* weapon = WeaponInHand(*this)) {
            weapon->ActiveCrouchHands = false;
            weapon->isAimEnabled = false;
        }
        PlaceWeaponHands(*this);
    }
}
