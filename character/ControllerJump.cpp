// Sprinting, crouching (with the room test for standing up), jumping to a set height under a ceiling,
// gravity fading back in, the ground contact, and the feet IK weights.

#include <cmath>
#include <string>

#include "character/Controller.h"
#include "character/ControllerParameters.h"
#include "input/InputHelper.h"
#include "inventory/InventoryManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/WeaponController.h"

using namespace platform;
namespace P = ControllerParameters;
using CharacterHelper::CameraType;

namespace {

constexpr std::string_view kSource = "Controller";
constexpr int kSprintSlot = 0;
constexpr int kCrouchSlot = 1;
constexpr float kCrouchBindingPause = 1.0f;  // the crouch binding acts at most this often. [Units: s]
constexpr float kRoomRay = 100.0f;           // [Units: m]
constexpr float kCeilingWindow = 2.0f;       // a ceiling this far above the head lowers the jump. [Units: m]
constexpr float kCeilingClearance = 1.0f;    // the jump stops this far below the ceiling cast's hit. [Units: m]
constexpr float kLowestJump = 2.0f;          // a ceiling that allows less than this refuses the jump. [Units: m]
constexpr float kRiseEnd = 0.1f;             // the rise ends this close to its target. [Units: m]
constexpr float kGroundAheadRay = 10.0f;     // [Units: m]
constexpr float kFallingMargin = 2.0f;       // ground ahead this much lower than the hips' height is a drop

WeaponController* WeaponInHand(const Controller& controller) {
    const InventoryManager* inventory = controller.inventoryManager.Get();
    return inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
}

}  // namespace

// An object assigned by the designer wins over the bone of a humanoid skeleton. The result can be
// null, and callers then fall back on the capsule or on a point 1 m above the character's
// position.
Transform* Controller::BoneOf(const Handle<SceneObject>& designer, HumanBone bone) const {
    if (SceneObject* o = designer.Get()) return &o->GetTransform();
    if (const AnimationStateMachine* machine = anim.Get(); machine != nullptr && machine->IsHuman())
        return machine->GetBone(bone);
    return nullptr;
}

// ---- Bindings ----

void Controller::SprintAndCrouchBindings() {
    const ProjectSettings* settings = projectSettings.get();
    if (settings == nullptr) return;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();

    const ButtonControl sprintKey = settings->KeyboardControl(kSprintSlot);
    const ButtonControl sprintPad = settings->GamepadControl(kSprintSlot);
    const bool sprintOn = settings->IsActive(kSprintSlot);
    if (settings->holdSprintButton) {
        // In hold mode Sprint is called in each frame with the present state of the button. That
        // works because its "press" type ignores a call that changes nothing. Switching the slot
        // off while the button is down counts as a release.
        const bool held = InputHelper::IsKeyboardOrMouseButtonPressed(input, sprintKey) ||
                          InputHelper::IsGamepadButtonPressed(input, sprintPad, *this);
        Sprint(sprintOn && held, "press");
    } else if (sprintOn && (InputHelper::WasKeyboardOrMouseButtonPressed(input, sprintKey) ||
                            InputHelper::WasGamepadButtonPressed(input, sprintPad, *this))) {
        Sprint(true, "click");
    }

    const ButtonControl crouchKey = settings->KeyboardControl(kCrouchSlot);
    const ButtonControl crouchPad = settings->GamepadControl(kCrouchSlot);
    const bool crouchOn = settings->IsActive(kCrouchSlot);
    if (settings->holdCrouchButton) {
        const bool held = crouchOn && (InputHelper::IsKeyboardOrMouseButtonPressed(input, crouchKey) ||
                                       InputHelper::IsGamepadButtonPressed(input, crouchPad, *this));
        // Going down needs no pause, but getting up waits until crouchTimeOut_ is true again. A
        // key pressed at 0 s and released at 0.3 s keeps the character crouched until about 1 s,
        // because this branch is tested again in each frame. A stand-up refused for lack of room
        // is retried in the same way.
        if (held && !isCrouch)
            StartCrouching("press");
        else if (!held && isCrouch && crouchTimeOut_)
            Crouch(false, "press");
    } else if (crouchOn && crouchTimeOut_ &&
               (InputHelper::WasKeyboardOrMouseButtonPressed(input, crouchKey) ||
                InputHelper::WasGamepadButtonPressed(input, crouchPad, *this))) {
        // The "click" type toggles, so this call also stands a crouched character up, and either
        // change starts the pause anew.
        StartCrouching("click");
    }
}

void Controller::StartCrouching(std::string_view type) {
    if (isSprint) DeactivateSprint();
    const bool wasCrouched = isCrouch;
    Crouch(true, type);
    // A refused crouch leaves the binding ready: a held key under refusal starts no timer per frame.
    if (isCrouch == wasCrouched) return;
    crouchTimeOut_ = false;
    // In hold mode a sprint can end the crouch and a new crouch can begin inside the pause. The
    // older timer must stop then, or it would open the binding too early for the new crouch.
    StopRoutine(crouchTimeoutRoutine_);
    crouchTimeoutRoutine_ = StartRoutine(CrouchTimeout());
}

Routine Controller::CrouchTimeout() {
    co_await Seconds(kCrouchBindingPause);
    crouchTimeOut_ = true;
}

// ---- Sprint ----

void Controller::Sprint(bool active, std::string_view type) {
    // A jump freezes the sprint state here until landing clears isJump. In hold mode a button
    // released in the air is therefore noticed on the ground, when the binding calls again.
    if (isPause || isJump) return;
    if (type == "press") {
        if (!active) {
            if (isSprint) DeactivateSprint();
        } else if (!isSprint) {
            ActivateSprint();
        }
    } else if (type == "click") {
        if (isSprint)
            DeactivateSprint();
        else
            ActivateSprint();
    }
}

void Controller::ActivateSprint() {
    if (isCrouch) DeactivateCrouch();
    isSprint = true;
    if (AnimationStateMachine* machine = anim.Get()) machine->SetBool(P::kSprint, true);
}

void Controller::DeactivateSprint() {
    isSprint = false;
    if (AnimationStateMachine* machine = anim.Get()) machine->SetBool(P::kSprint, false);
}

// ---- Crouch ----

void Controller::Crouch(bool active, std::string_view type) {
    if (isPause || isJump || TypeOfCamera == CameraType::TopDown) return;
    if (TypeOfCamera == CameraType::ThirdPerson) {
        const ::InventoryManager* inventory = inventoryManager.Get();
        const AnimationStateMachine* machine = anim.Get();
        // In third person, a character that has weapons but none taken, as the machine reports it,
        // can neither crouch nor stand up here. A missing machine skips this test, while in Jump
        // it refuses.
        if (inventory != nullptr && inventory->hasAnyWeapon && machine != nullptr &&
            !machine->GetBool(P::kHasWeaponTaken))
            return;
    }
    if (type == "press") {
        if (!active) {
            if (isCrouch) DeactivateCrouch();
        } else if (!isCrouch) {
            ActivateCrouch();
        }
    } else if (type == "click") {
        if (isCrouch)
            DeactivateCrouch();
        else
            ActivateCrouch();
    }
}

void Controller::ActivateCrouch() {
    if (isRemoteCharacter || (TypeOfCamera == CameraType::ThirdPerson && isAlwaysTpAimEnabled)) return;
    if (isSprint) DeactivateSprint();
    if (AnimationStateMachine* machine = anim.Get()) machine->SetBool(P::kCrouch, true);
    if (TypeOfCamera == CameraType::FirstPerson) {
        // Raising the capsule centre lowers the character and its first-person camera.
        defaultCharacterCenter += CrouchHeight;
        StopRoutine(bodyHeightRoutine_);
        bodyHeightRoutine_ = StartRoutine(ChangeBodyHeight());
    }
    // In third person the weapon in hand takes its crouch pose.
    if (TypeOfCamera == CameraType::ThirdPerson && !isCrouch)
        if (WeaponController* weapon = WeaponInHand(*this)) weapon->CrouchHands();
    // Set last, because the hands test above needs to know whether the character was still
    // standing.
    isCrouch = true;
}

void Controller::DeactivateCrouch() {
    if (isRemoteCharacter) return;
    // Room to stand up
    PhysicsWorld& physics = GetWorld().GetSystem<PhysicsWorld>();
    const LayerMask mask = Helper::LayerMask(GetWorld().GetLayers());
    const Vec3 position = GetTransform().Position();
    const Transform* hips = BoneOf(BodyObjects.Hips, HumanBone::Hips);
    const Vec3 hipsPosition = hips != nullptr ? hips->Position() : position + kVec3Up;
    RaycastHit above;
    RaycastHit below;
    // The room is the ceiling's height minus 1 m minus the floor's height, and it must reach 1.5
    // times headHeight. With headHeight 1.6 the limit is 2.4: over a floor at 0, a ceiling at 3.2
    // gives 2.2 and keeps the character crouched, while one at 3.5 gives 2.5 and lets it stand. If
    // either ray hits nothing, there is room.
    if (physics.Raycast(position + kVec3Up, kVec3Up, above, kRoomRay, mask, QueryTriggers::Ignore) &&
        physics.Raycast(hipsPosition, kVec3Down, below, kRoomRay, mask, QueryTriggers::Ignore) &&
        above.point.y - 1.0f - below.point.y < 1.5f * headHeight)
        return;

    WeaponController* weapon = WeaponInHand(*this);
    if (TypeOfCamera == CameraType::ThirdPerson && isCrouch && weapon != nullptr) weapon->CrouchHands();
    if (TypeOfCamera == CameraType::FirstPerson) {
        if (weapon != nullptr) weapon->ActiveCrouchHands = false;
        // Takes back what ActivateCrouch added. Nothing here tests isCrouch first, so callers
        // must: a second call in first person would subtract CrouchHeight twice.
        defaultCharacterCenter -= CrouchHeight;
        StopRoutine(bodyHeightRoutine_);
        bodyHeightRoutine_ = StartRoutine(ChangeBodyHeight());
    }
    if (AnimationStateMachine* machine = anim.Get()) machine->SetBool(P::kCrouch, false);
    isCrouch = false;
}

// Moves the centre by a share of the remaining distance in each frame: from 1.0 towards 1.5 at
// 0.02 s the first step is 0.05. Such steps shrink without arriving, so the last 0.1 is closed in
// one go. The mover is looked up again after each wait, and the routine ends if it is gone.
Routine Controller::ChangeBodyHeight() {
    while (CapsuleMover* mover = CharacterController.Get()) {
        const float target = defaultCharacterCenter;
        float centre = Lerp(mover->center->y, target, GetWorld().DeltaTime() * 5.0f);
        const bool arrived = std::fabs(centre - target) < 0.1f;
        if (arrived) centre = target;
        mover->center = Vec3(mover->center->x, centre, mover->center->z);
        if (arrived) co_return;
        co_await NextFrame{};
    }
}

// ---- Jump ----

void Controller::Jump() {
    if (isCrouch || isJump || !activeJump || isPause || !onFloor_) return;
    if (TypeOfCamera == CameraType::ThirdPerson) {
        const ::InventoryManager* inventory = inventoryManager.Get();
        const AnimationStateMachine* machine = anim.Get();
        if (inventory != nullptr && inventory->hasAnyWeapon &&
            (machine == nullptr || !machine->GetBool(P::kHasWeaponTaken)))
            return;
    }
    CalculateJumpParameters();
}

void Controller::CalculateJumpParameters() {
    AnimationStateMachine* machine = anim.Get();
    // The jump state is set before the ceiling is tested. A jump refused below therefore leaves
    // isJump true with flyingUp_ false, and the landing branch of HeightDetection clears it once
    // it finds the character grounded.
    SmoothIKSwitch = 0.0f;
    isJump = true;
    onFloor_ = false;
    if (machine != nullptr) {
        machine->SetBool(P::kJump, true);
        machine->SetBool(P::kOnFloor, false);
    }

    const float height = GetTransform().Position().y;
    const float planned = ViewSpeeds().JumpHeight;
    // Any ceiling over the rise lowers it, not only one close above the head: a jump planned higher than a
    // ceiling would otherwise push into it for ever.
    RaycastHit ceiling;
    const CapsuleMover* mover = CharacterController.Get();
    const LayerMask mask = Helper::LayerMask(GetWorld().GetLayers());
    const bool hit = mover != nullptr && CharacterHelper::CheckIfCeiling(GetTransform(), *mover, ceiling, mask);
    // Take headHeight 1.6 and a planned height of 3. A hit at 3.5 is within the 3.6 window, so the
    // jump is 2.5 high. A hit at 2.8 leaves 1.8, which is under 2, and the jump is refused. A hit
    // at 5 passes both tests and the full 3 is used.
    if (hit && (ceiling.distance <= headHeight + kCeilingWindow || ceiling.distance - kCeilingClearance < planned)) {
        newJumpHeight_ = ceiling.distance - kCeilingClearance;
        if (newJumpHeight_ < kLowestJump && ceiling.distance <= headHeight + kCeilingWindow) {
            Log::Warning(kSource, "Your character has not jump because the ceiling is too low.");
            return;
        }
        JumpPosition = height + std::fmin(newJumpHeight_, planned);
    } else {
        JumpPosition = height + planned;
    }
    flyingUp_ = true;
}

void Controller::JumpProcess() {
    const float dt = GetWorld().DeltaTime();
    if (isJump && flyingUp_) {
        // ProcessMotion applies currentGravity in each frame, so it has to be zero during the
        // rise. It also makes the fall afterwards start gently.
        currentGravity = 0.0f;
        Transform& t = GetTransform();
        const float y = t.Position().y;
        // The rise is fast at first and slows near the top: with JumpSpeed 50 and a frame of 0.02
        // s, a tenth of the remaining height is covered. The clamp keeps a long frame from
        // overshooting.
        const float next = Lerp(y, JumpPosition, Clamp01(0.1f * ViewSpeeds().JumpSpeed * dt));
        int flags = kMoverNone;
        if (CapsuleMover* mover = CharacterController.Get()) flags = mover->Move(Vec3{0.0f, next - y, 0.0f});
        const float reached = t.Position().y;
        // Something above stops the rise as surely as reaching its height does.
        const bool blocked = (flags & kMoverAbove) != 0 || (next - y > 1e-3f && reached - y < 1e-4f);
        if (std::fabs(JumpPosition - reached) < kRiseEnd || blocked) flyingUp_ = false;
    }
    if (!onFloor_ && !flyingUp_) {
        // From zero towards -9.8 at 0.02 s per frame, gravity goes to -0.196, then to about
        // -0.388. The last 0.5 is closed at once, as the steps alone would not arrive. Landing
        // leaves the value as it is.
        currentGravity = Lerp(currentGravity, defaultGravity, dt);
        if (std::fabs(currentGravity - defaultGravity) < 0.5f) currentGravity = defaultGravity;
    }
}

// ---- Ground contact ----

Routine Controller::SetDefaultHeight() {
    co_await Seconds(0.1f);
    PhysicsWorld& physics = GetWorld().GetSystem<PhysicsWorld>();
    const LayerMask mask = Helper::LayerMask(GetWorld().GetLayers());
    // Without the bones the capsule stands in for them: its centre for the hips, its top for the head.
    const CapsuleMover* mover = CharacterController.Get();
    const Transform& t = GetTransform();
    const Transform* hips = BoneOf(BodyObjects.Hips, HumanBone::Hips);
    const Transform* head = BoneOf(BodyObjects.Head, HumanBone::Head);
    const Vec3 centre = mover != nullptr ? t.TransformPoint(mover->center) : t.Position() + kVec3Up;
    const Vec3 top = mover != nullptr ? centre + kVec3Up * (mover->height * 0.5f) : centre + kVec3Up;
    RaycastHit hit;
    // A ray that misses leaves the old value in place. If defaultHeight is still negative then,
    // HeightDetection keeps returning early.
    if (physics.Raycast(hips != nullptr ? hips->Position() : centre, kVec3Down, hit, kRoomRay, mask,
                        QueryTriggers::Ignore))
        defaultHeight = hit.distance;
    if (physics.Raycast(head != nullptr ? head->Position() : top, kVec3Down, hit, kRoomRay, mask,
                        QueryTriggers::Ignore))
        headHeight = hit.distance;
}

void Controller::HeightDetection() {
    if (defaultHeight < 0.0f) return;  // not measured yet
    const CapsuleMover* mover = CharacterController.Get();
    if (mover == nullptr) return;
    AnimationStateMachine* machine = anim.Get();
    const Transform& t = GetTransform();
    const LayerMask mask = Helper::LayerMask(GetWorld().GetLayers());

    onFloor_ = CharacterHelper::CheckIfGrounded(t, *mover, mask);
    if (machine != nullptr) machine->SetBool(P::kOnFloor, onFloor_);

    // Landing
    if (onFloor_ && isJump && !flyingUp_) {
        // In the first frames of a jump the ground test can still succeed, so contact counts as
        // landing only after the rise has ended.
        isJump = false;
        SmoothIKSwitch = 1.0f;
        if (machine != nullptr) machine->SetBool(P::kJump, false);
        // A weapon that aims while jumping gets its hands back here once weapon aiming exists.
    }

    // Ground ahead
    const Transform* hips = BoneOf(BodyObjects.Hips, HumanBone::Hips);
    const Vec3 hipsPosition = hips != nullptr ? hips->Position() : t.TransformPoint(mover->center);
    RaycastHit ahead;
    if (GetWorld().GetSystem<PhysicsWorld>().Raycast(hipsPosition + t.Forward(), kVec3Down, ahead, kGroundAheadRay,
                                                     mask, QueryTriggers::Ignore)) {
        // With defaultHeight 1.0, ground found 1.3 m below the point ahead is level enough, while
        // 4.0 m differs by 3 and counts as a drop.
        if (std::fabs(defaultHeight - ahead.distance) <= kFallingMargin) {
            onFloorForward_ = true;
        } else {
            // Written just in the frame where the ground ahead is lost, so the machine keeps the
            // depth measured at the edge while the character goes over it.
            if (onFloorForward_ && machine != nullptr) machine->SetFloat(P::kFallingHeight, ahead.distance);
            onFloorForward_ = false;
        }
    } else {
        onFloorForward_ = false;
    }
    if (machine != nullptr) machine->SetBool(P::kOnFloorForward, onFloorForward_);
}

// ---- Feet IK weights ----

void Controller::UpdateFeetIKWeight() {
    const float step = GetWorld().DeltaTime() * 5.0f;
    const AnimationStateMachine* machine = anim.Get();
    const auto fadeIn = [&] { SmoothIKSwitch = SmoothIKSwitch < 0.9f ? Lerp(SmoothIKSwitch, 1.0f, step) : 1.0f; };
    if (TypeOfCamera == CameraType::FirstPerson) {
        // During a first-person jump the weight stays at the zero set by CalculateJumpParameters,
        // until landing puts it back to 1.
        if (!isJump) SmoothIKSwitch = 1.0f;
    } else if (isJump) {
        // The weight fades out while one of the jump states plays. If isJump is set but no such
        // state is playing, it fades in as it does on the ground.
        if (machine != nullptr && P::PlaysAny(*machine, P::kJumpStates))
            SmoothIKSwitch = SmoothIKSwitch > 0.1f ? Lerp(SmoothIKSwitch, 0.0f, step) : 0.0f;
        else
            fadeIn();
    } else {
        fadeIn();
    }
}

void Controller::OnIK(int layerIndex) {
    if (isCharacterInLobby) return;
    AnimationStateMachine* machine = anim.Get();
    if (machine == nullptr) return;
    // The pelvis height is stored for whichever layer calls, also for remote characters. The feet
    // are handled on layer 0 of a local character, after this frame's weight is known.
    IKVariables.LastPelvisPosition = machine->BodyPosition().y;
    if (layerIndex != 0 || isRemoteCharacter) return;
    UpdateFeetIKWeight();
    FeetIK();
}
