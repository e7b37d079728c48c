// The upper body's aim after the animation pass: TopBody turns towards the look-at point within limits
// that open while aiming with a weapon, and in first person the legs follow the view beyond 50 degrees.

#include <cmath>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "character/ControllerParameters.h"
#include "inventory/InventoryManager.h"
#include "platform/core/World.h"
#include "weapons/WeaponController.h"

using namespace platform;
namespace P = ControllerParameters;
using CharacterHelper::CameraType;

namespace {

constexpr float kYawLimit = 60.0f;         // the upper body's yaw reach while aiming. [Units: degrees]
constexpr float kPitchHeadroom = 30.0f;    // added to the view's upper pitch limit while aiming
constexpr float kLegsLag = 50.0f;          // first person: the legs follow beyond this twist. [Units: degrees]
constexpr float kSelfAimDistance = 10.0f;  // the point ahead the body aims at without a camera rig. [Units: m]

float Fold(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

}  // namespace

void Controller::OnLateUpdate() {
    if (isCharacterInLobby || isRemoteCharacter || !ActiveCharacter || CameraController) return;
    // No rig yet: the upper body aims straight along the character's facing.
    const Transform* top = BoneOf(BodyObjects.TopBody, HumanBone::Spine);
    if (top == nullptr) return;
    const SceneObject* marker = DirectionObject.Get();
    const Vec3 pivot = marker != nullptr ? marker->GetTransform().Position() : top->Position();
    BodyLookAt(pivot + GetTransform().Forward() * kSelfAimDistance);
    TopBodyOffset();
    CharacterRotation();
}

void Controller::BodyLookAt(const Vec3& bodyLookAt) {
    Transform* top = BoneOf(BodyObjects.TopBody, HumanBone::Spine);
    if (top == nullptr) return;
    const SceneObject* marker = DirectionObject.Get();
    const Transform& direction = marker != nullptr ? marker->GetTransform() : *top;
    const float dt = GetWorld().DeltaTime();
    const AnimationStateMachine* machine = anim.Get();

    // Limits
    if (!isRemoteCharacter) {
        const ::InventoryManager* inventory = inventoryManager.Get();
        const ::WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
        const bool inHand = weapon != nullptr && inventory->hasAnyWeapon;
        const bool aim = machine != nullptr && machine->GetBool(P::kAim);
        const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
        const bool melee = attack != nullptr && attack->AttackType == WeaponsHelper::TypeOfAttack::Melee;
        const bool crouchMovement = machine != nullptr && CharacterHelper::CrouchMovement(*machine);
        const bool aiming = inHand &&
                            (TypeOfCamera == CameraType::TopDown || ((aim || isAlwaysTpAimEnabled) && !melee)) &&
                            (!isCrouch || aim || (isAlwaysTpAimEnabled && !crouchMovement) ||
                             (machine != nullptr && P::PlaysAny(*machine, P::kCrouchAimStates)));
        if (aiming) {
            const bool topDown = TypeOfCamera == CameraType::TopDown;
            const float max = topDown ? CameraParameters.tdXLimitMax : CameraParameters.fpXLimitMax;
            const float min = topDown ? CameraParameters.tdXLimitMin : CameraParameters.fpXLimitMin;
            // The body opens slowly when the camera looks far away from it.
            const float cameraAngle = machine != nullptr ? machine->GetFloat(P::kCameraAngle) : 0.0f;
            const float k = std::fabs(cameraAngle) < 45.0f ? dt * 3.0f : dt;
            bodyRotationUpLimit_y = Lerp(bodyRotationUpLimit_y, kYawLimit, k);
            bodyRotationDownLimit_y = Lerp(bodyRotationDownLimit_y, -kYawLimit, k);
            bodyRotationUpLimit_x = Lerp(bodyRotationUpLimit_x, max + kPitchHeadroom, k);
            bodyRotationDownLimit_x = Lerp(bodyRotationDownLimit_x, min, k);
        } else {
            const float k = dt * (isCrouch && inHand ? 10.0f : 3.0f);
            bodyRotationUpLimit_y = Lerp(bodyRotationUpLimit_y, 0.0f, k);
            bodyRotationDownLimit_y = Lerp(bodyRotationDownLimit_y, 0.0f, k);
            bodyRotationUpLimit_x = Lerp(bodyRotationUpLimit_x, 0.0f, k);
            bodyRotationDownLimit_x = Lerp(bodyRotationDownLimit_x, 0.0f, k);
        }
    }

    // Angles to the target, within the limits
    const Vec2 difference = Helper::AngleBetween(bodyLookAt - direction.Position(), direction);
    const float yaw = Clamp(difference.y, bodyRotationDownLimit_y, bodyRotationUpLimit_y);
    float pitch = difference.x;
    if (pitch > bodyRotationUpLimit_x || pitch < bodyRotationDownLimit_x) {
        pitch = Clamp(pitch, bodyRotationDownLimit_x, bodyRotationUpLimit_x);
        bodyLimit = true;
    } else {
        bodyLimit = false;
    }

    upperBodyTurn = kQuatIdentity;
    if (AdjustmentScene) return;
    const Vec3 pivot = direction.Position();
    const Quat before = top->Rotation();
    top->RotateAround(pivot, kVec3Up, -yaw);
    top->RotateAround(pivot, direction.Right(), -pitch);
    upperBodyTurn = top->Rotation() * Inverse(before);
}

void Controller::TopBodyOffset() {
    Transform* top = BoneOf(BodyObjects.TopBody, HumanBone::Spine);
    if (top == nullptr) return;
    const CharacterHelper::CharacterOffset& o = CharacterOffset;
    if (AdjustmentScene) {
        top->SetEulerAngles(Vec3{o.xRotationOffset, o.yRotationOffset, o.zRotationOffset});
        return;
    }
    top->Rotate(kVec3Right, o.xRotationOffset, Space::Self);
    top->Rotate(kVec3Up, o.yRotationOffset, Space::Self);
    top->Rotate(kVec3Forward, o.zRotationOffset, Space::Self);
}

void Controller::CharacterRotation() {
    if (DebugMode) return;
    const Transform* top = BoneOf(BodyObjects.TopBody, HumanBone::Spine);
    if (top == nullptr) return;
    Transform& t = GetTransform();

    const Vec3 local = top->LocalEulerAngles();
    BodyLocalEulerAngles = Vec3{Fold(local.x), Fold(local.y), local.z};

    const Vec3 own = t.EulerAngles();
    const Vec3 body = top->EulerAngles();
    const float d = DeltaAngle(own.y, body.y - CharacterOffset.yRotationOffset);
    if (TypeOfCamera == CameraType::FirstPerson && std::fabs(d) > kLegsLag) {
        // The legs never lag more than 50 degrees behind the view.
        const float turn = d > 0.0f ? d - kLegsLag : d + kLegsLag;
        RotationAngle = Euler(own.x, own.y + turn, own.z);
        t.SetRotation(RotationAngle);
    }

    hipsAngleX_ = Fold(own.x);
    spineAngleX_ = Fold(body.x) - CharacterOffset.xRotationOffset;
    middleAngleX = DeltaAngle(hipsAngleX_, spineAngleX_);
}
