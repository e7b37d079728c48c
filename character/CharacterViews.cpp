// Applying a view to the character and its animation graph. The weapon's hand transitions, the camera
// rig's reset and the on-screen buttons join this when the weapons, the rig and the touch buttons exist.

#include "camera/CameraController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"

using namespace platform;

namespace CharacterHelper {

namespace {

// Layers of the character's graph: 1 the first-person upper body, 2 the third-person and top-down one, 3 the
// extra layer.
constexpr int kFirstPersonLayer = 1;
constexpr int kThirdPersonLayer = 2;
constexpr int kExtraLayer = 3;

void SetViewBools(AnimationStateMachine& machine, CameraType type) {
    machine.SetBool("TPS", type == CameraType::ThirdPerson);
    machine.SetBool("FPS", type == CameraType::FirstPerson);
    machine.SetBool("TDS", type == CameraType::TopDown);
}

void SetLayerWeights(AnimationStateMachine& machine, float firstPerson, float thirdPerson, float extra) {
    if (machine.LayerCount() > kFirstPersonLayer) machine.SetLayerWeight(kFirstPersonLayer, firstPerson);
    if (machine.LayerCount() > kThirdPersonLayer) machine.SetLayerWeight(kThirdPersonLayer, thirdPerson);
    if (machine.LayerCount() > kExtraLayer) machine.SetLayerWeight(kExtraLayer, extra);
}

}  // namespace

void MovementInAllDirectionsStatus(Controller& controller) {
    if (AnimationStateMachine* machine = controller.anim.Get())
        machine->SetBool("Movement in All Directions", controller.TypeOfCamera == CameraType::ThirdPerson &&
                                                           (controller.movementType == MovementType::AllDirections ||
                                                            controller.isAlwaysTpAimEnabled));
}

void ChangeCameraType(CameraType curType, CameraType newType, Controller& controller) {
    AnimationStateMachine* machine = controller.anim.Get();
    ::CameraController* rig = controller.CameraController.Get();
    const CameraParameters& p = controller.CameraParameters;
    controller.PreviousTypeOfCamera = curType;

    if (newType == CameraType::TopDown && p.activeTD) {
        if (controller.isCrouch) controller.DeactivateCrouch();
        controller.TypeOfCamera = CameraType::TopDown;
        controller.isAlwaysTpAimEnabled = false;
        if (rig != nullptr) rig->setCameraType = false;
        if (machine != nullptr) {
            SetViewBools(*machine, CameraType::TopDown);
            machine->SetBool("Movement in All Directions", false);
            SetLayerWeights(*machine, 0.0f, 1.0f, 0.0f);
        }
        controller.currentAnimatorLayer = kThirdPersonLayer;
    } else if (newType == CameraType::FirstPerson && p.activeFP) {
        controller.TypeOfCamera = CameraType::FirstPerson;
        controller.isAlwaysTpAimEnabled = false;
        if (rig != nullptr) {
            rig->maxMouseAbsolute = controller.middleAngleX + p.fpXLimitMax;
            rig->minMouseAbsolute = controller.middleAngleX + p.fpXLimitMin;
            rig->_mouseAbsolute = Vec2{0.0f};
            rig->_smoothMouse = Vec2{0.0f};
            rig->setCameraType = false;
        }
        if (machine != nullptr) {
            SetViewBools(*machine, CameraType::FirstPerson);
            machine->SetBool("HasWeaponTaken", false);
            machine->SetBool("Movement in All Directions", false);
            machine->Play("Walk", 0);
            SetLayerWeights(*machine, 1.0f, 0.0f, 0.0f);
        }
        controller.currentAnimatorLayer = kFirstPersonLayer;
        // Raising the capsule centre lowers the character and its first-person camera.
        if (controller.isCrouch) controller.defaultCharacterCenter += controller.CrouchHeight;
    } else if (newType == CameraType::ThirdPerson) {
        controller.isAlwaysTpAimEnabled = controller.emulateTDModeLikeTP ? false : p.alwaysTPAimMode;
        if (controller.isAlwaysTpAimEnabled) {
            if (machine != nullptr) machine->SetBool("Movement in All Directions", true);
            if (rig != nullptr) rig->isCameraAimEnabled = true;
            if (controller.isCrouch) controller.DeactivateCrouch();
        }
        controller.TypeOfCamera = CameraType::ThirdPerson;
        if (rig != nullptr) rig->setCameraType = false;
        if (machine != nullptr) {
            // Bare hands: the upper-body layer plays at full weight.
            SetLayerWeights(*machine, 0.0f, 1.0f,
                            machine->LayerCount() > kExtraLayer ? machine->GetLayerWeight(kExtraLayer) : 0.0f);
            SetViewBools(*machine, CameraType::ThirdPerson);
        }
        controller.currentAnimatorLayer = kThirdPersonLayer;
    }
}

}  // namespace CharacterHelper
