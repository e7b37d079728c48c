// The character's frame: movement input, direction classes, turning, motion with the obstacle test,
// root motion, footsteps, movement noise and the navigation-mesh test.

#include <cmath>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "character/ControllerParameters.h"
#include "input/InputHelper.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/OnScreenStick.h"
#include "ui/UIButtons.h"
#include "ui/UIManager.h"
#include "weapons/Surface.h"

using namespace platform;
namespace P = ControllerParameters;
using CharacterHelper::CameraType;

namespace {

// Keyboard, gamepad and axis slots of the bindings read here.
constexpr int kJumpSlot = 2;
constexpr int kViewSlot = 11;  // the same number for its switch, its key and its gamepad button
// Unlike the view binding, this one has different numbers for its switch, its key and its gamepad
// button, so they must not be merged.
constexpr int kMovementTypeActivity = 20;
constexpr int kMovementTypeKey = 21;
constexpr int kMovementTypePad = 19;
constexpr int kMovementAxis = 0;
constexpr float kStickDeadZone = 0.1f;
// A stick pushed less than the sprint range ends a stick sprint only after this long. [Units: s]
constexpr float kStickSprintHold = 0.5f;

constexpr float kNavMeshCheckInterval = 1.0f;  // [Units: s]
constexpr float kNavMeshCheckDistance = 2.0f;  // [Units: m]
constexpr float kGroundRay = 10.0f;            // slope rays below the hips. [Units: m]
constexpr float kFootstepRayStart = 2.0f;      // above the character. [Units: m]
constexpr float kFootstepRay = 100.0f;

// CameraForward takes a zero result to mean that the vector had no horizontal part.
Vec3 Flat(const Vec3& v) { return Normalize(Vec3{v.x, 0.0f, v.z}); }

}  // namespace

// ---- Camera ----

Vec3 Controller::CameraForward() const {
    // The rig's pivot comes first, then the display's main camera. The result is horizontal, so
    // pitching the camera does not change the movement direction or its length.
    const Transform* frame = nullptr;
    if (const ::CameraController* rig = CameraController.Get())
        if (const SceneObject* pivot = rig->MainCamera.Get()) frame = &pivot->GetTransform();
    if (frame == nullptr)
        if (const Display* display = GetWorld().FindSystem<Display>())
            if (const Camera* main = display->MainCamera()) frame = &main->GetTransform();
    if (frame != nullptr) {
        // A camera looking straight down faces where its top points.
        Vec3 f = Flat(frame->Forward());
        if (f == Vec3{0.0f}) f = Flat(frame->Up());
        if (f != Vec3{0.0f}) return f;
    }
    // No camera at all: the facing the character had when it was set up, which its own turning leaves alone.
    return referenceForward_;
}

Quat Controller::CameraYawRotation() const { return AngleAxis(Yaw(CameraForward()), kVec3Up); }

bool Controller::IsMobileInput() const { return UIHelper::IsMobile(projectSettings.get(), GetWorld()); }

bool Controller::ThirdPersonPlaysTopDown() const {
    return TypeOfCamera == CameraType::ThirdPerson && emulateTDModeLikeTP;
}

const CharacterHelper::Speeds& Controller::ViewSpeeds() const {
    // A third-person view that plays like top-down takes the top-down set, so this must be settled
    // before TPSpeed is returned. The same choice supplies the jump's height and speed as well as
    // the walking speeds.
    if (TypeOfCamera == CameraType::TopDown || ThirdPersonPlaysTopDown()) return TDSpeed;
    if (TypeOfCamera == CameraType::FirstPerson) return FPSpeed;
    return TPSpeed;
}

// ---- Frame ----

void Controller::OnUpdate() {
    // The returns below narrow the work step by step. In the lobby nothing runs. A remote
    // character gets its timers, noise radius and minimap cursor. A local character that is not
    // the active one also turns its cursor. Input and motion are left to the active local
    // character.
    if (isCharacterInLobby) return;
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    changeCameraTypeTimeout += dt;
    // The designers' adjustment scene changes the view by the C key and does nothing else.
    if (AdjustmentScene) {
        if (const Keyboard* keyboard = world.GetSystem<InputSystem>().GetKeyboard();
            keyboard != nullptr && keyboard->Pressed(Key::C))
            ChangeCameraType();
        return;
    }

    changeSprintStateTimeout += dt;
    // The collider is touched just when the radius has changed. GetLocomotionInput moves
    // noiseRadius later in the frame, so the collider follows one frame behind.
    if (SphereCollider* noise = noiseCollider.Get(); noise != nullptr && noiseRadius != appliedNoiseRadius_) {
        noise->radius = noiseRadius;
        noise->ShapeChanged();
        appliedNoiseRadius_ = noiseRadius;
    }
    CreateNewBlip();
    if (isRemoteCharacter) return;
    // The player's own cursor on the minimap turns with the view in first person, else with the body.
    if (::UIManager* ui = UIManager.Get())
        if (UIRawImage* blip = blipRawImage.Get()) {
            const Transform* turn = &GetTransform();
            if (TypeOfCamera == CameraType::FirstPerson)
                if (const ::CameraController* rig = CameraController.Get())
                    if (const Camera* camera = rig->Camera.Get()) turn = &camera->GetTransform();
            ui->SetBlip(*turn, "rotationOnly", nullptr, blip);
        }
    if (!ActiveCharacter) return;

    AnimationStateMachine* machine = anim.Get();
    if (const CapsuleMover* mover = CharacterController.Get()) currentCharacterControllerCenter = mover->center->y;
    if (machine != nullptr) {
        // The angle is measured to the camera's facing, or to the BodyLookAt object when the
        // top-down camera is locked. If that object cannot be resolved, the camera's facing stays
        // in use.
        Vec3 towards = CameraForward();
        if (TypeOfCamera == CameraType::TopDown && CameraParameters.lockCamera)
            if (const ::CameraController* rig = CameraController.Get())
                if (const SceneObject* look = rig->BodyLookAt.Get())
                    towards = look->GetTransform().Position() - GetTransform().Position();
        machine->SetFloat(P::kCameraAngle, Helper::AngleBetween(GetTransform().Forward(), towards));
    }

    // Bindings: the view cycle, the movement-type cycle and the jump.
    if (projectSettings) {
        InputSystem& input = world.GetSystem<InputSystem>();
        auto pressed = [&](int activity, int keyboardSlot, int gamepadSlot) {
            return projectSettings->IsActive(activity) &&
                   (InputHelper::WasKeyboardOrMouseButtonPressed(input,
                                                                 projectSettings->KeyboardControl(keyboardSlot)) ||
                    InputHelper::WasGamepadButtonPressed(input, projectSettings->GamepadControl(gamepadSlot), *this));
        };
        if (pressed(kViewSlot, kViewSlot, kViewSlot)) ChangeCameraType();
        if (pressed(kMovementTypeActivity, kMovementTypeKey, kMovementTypePad)) ChangeMovementType();
        // The jump has no slot switch in this test. Jump itself refuses when activeJump is off.
        if (InputHelper::WasKeyboardOrMouseButtonPressed(input, projectSettings->KeyboardControl(kJumpSlot)) ||
            InputHelper::WasGamepadButtonPressed(input, projectSettings->GamepadControl(kJumpSlot), *this))
            Jump();
    }
    if (!IsMobileInput()) SprintAndCrouchBindings();

    // The order matters. Ground contact comes first so that landing is known to the rest. The
    // input step then sets MoveVector and the angle to the camera, the turn uses both, and
    // ProcessMotion carries MoveVector into the world with the new rotation. JumpProcess comes
    // last, so the gravity it sets is applied in the next frame.
    HeightDetection();
    GetLocomotionInput();
    SnapAlignCharacterWithCamera();
    ProcessMotion();
    JumpProcess();
    CheckOnNavMesh();
}

void Controller::CheckOnNavMesh() {
    // The mesh is sampled about once a second, so onNavMesh and currentNavMeshArea can be that old
    // when they are read. Off the mesh the area is -1.
    checkOnNavMeshTimer_ += GetWorld().DeltaTime();
    if (checkOnNavMeshTimer_ <= kNavMeshCheckInterval) return;
    checkOnNavMeshTimer_ = 0.0f;
    NavHit hit;
    if (GetWorld().GetSystem<Navigation>().SamplePosition(GetTransform().Position(), kNavMeshCheckDistance, 0xFFFFFFFFu,
                                                          hit)) {
        onNavMesh = true;
        currentNavMeshArea = static_cast<int>(hit.mask);
    } else {
        onNavMesh = false;
        currentNavMeshArea = -1;
    }
}

void Controller::CreateNewBlip() {
    ::UIManager* ui = UIManager.Get();
    // Called in each frame, but it does its work once: a filled blipRawImage ends it here. Until
    // the UI, its map mask and the picture are there, it returns and tries again in the next
    // frame.
    if (ui == nullptr || !blipRawImage.Empty() || ui->CharacterUI.mapMask.Empty()) return;
    const std::shared_ptr<const Texture>& picture = isRemoteCharacter ? blipMultiplayerTexture : blipMainTexture;
    if (!picture) return;
    UIHelper::MinimapImage record =
        UIHelper::CreateNewBlip(*ui, blipRawImage, picture, Color::White(), "Character Cursor", false);
    // A remote character's cursor starts unseen.
    if (UIRawImage* image = record.image.Get(); image != nullptr && isRemoteCharacter) image->color.a = 0.0f;
    record.controller = Handle<Controller>(this);
    record.isBlipComponent = false;
    if (!record.image.Empty()) ui->allMinimapImages.push_back(record);
}

// ---- Input ----

void Controller::GetLocomotionInput() {
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    AnimationStateMachine* machine = anim.Get();
    // Cleared before the pause test, so a paused character has no input direction, and a released
    // key or stick leaves nothing behind from the last frame.
    directionVector = Vec3{0.0f};

    if (isPause) {
        if (machine != nullptr) {
            // The blend values run down over a damping time instead of being cut, so the character
            // eases into its idle pose during the pause.
            machine->SetFloat(P::kHorizontal, 0.0f, 0.3f, dt);
            machine->SetFloat(P::kVertical, 0.0f, 0.3f, dt);
        }
        // Sprint refuses changes while paused, so the sprint is ended directly.
        if (isSprint) DeactivateSprint();
        return;
    }

    hasMoveButtonPressed = false;
    InputSystem& input = world.GetSystem<InputSystem>();
    const ProjectSettings* settings = projectSettings.get();
    const Vec2 stick = settings != nullptr ? InputHelper::ReadAxis(input, *settings, kMovementAxis) : Vec2{0.0f};
    if (IsMobileInput()) {
        // The on-screen stick; without a "Joysticks" object there is no movement input.
        if (!joysticks_) {
            // The search by name is repeated until it succeeds. After that the handle is used.
            if (SceneObject* found = world.FindByName("Joysticks")) joysticks_ = found->GetHandle();
        }
        if (SceneObject* joysticks = joysticks_.Get()) {
            // The children are taken by position: the stick must be the first child and its
            // outline the second.
            Transform* stickObject = joysticks->GetTransform().Child(0);
            Transform* outline = joysticks->GetTransform().Child(1);
            if (::UIManager* ui = UIManager.Get()) {
                if (stickObject != nullptr) ui->moveStick = stickObject->Owner().GetHandle();
                if (outline != nullptr) ui->moveStickOutline = outline->Owner().GetHandle();
                InputHelper::CheckMobileJoystick(stickObject != nullptr ? &stickObject->Owner() : nullptr,
                                                 outline != nullptr ? &outline->Owner() : nullptr, touchId, *ui,
                                                 MobileTouchjPointA_, MobileTouchjPointB_, MobileMoveStickDirection_,
                                                 *this);
            }
            // The stick control may sit on the parent or on the stick child. Without either, the
            // direction handled by CheckMobileJoystick is used, and that call needs the UI
            // manager.
            const OnScreenStick* control = joysticks->GetComponent<OnScreenStick>();
            if (control == nullptr && stickObject != nullptr)
                control = stickObject->Owner().GetComponent<OnScreenStick>();
            const Vec2 value = control != nullptr ? control->Value() : MobileMoveStickDirection_;
            directionVector = Vec3{value.x, 0.0f, value.y};
            if (directionVector != Vec3{0.0f}) hasMoveButtonPressed = true;
        }
    } else if (input.CurrentGamepad() != nullptr &&
               (std::fabs(stick.x) > kStickDeadZone || std::fabs(stick.y) > kStickDeadZone)) {
        // The settings are used without a null test because stick is zero when they are missing,
        // and then this branch is not reached. A stick inside the dead zone on both axes leaves
        // the frame to the keyboard branch, so both devices work without a switch between them.
        directionVector.x = settings->InvertAxis(0) ? -stick.x : stick.x;
        directionVector.z = settings->InvertAxis(1) ? -stick.y : stick.y;
        hasMoveButtonPressed = true;
        // Marks the time between the first push and real movement. It is cleared further down,
        // when move_ becomes true.
        if (machine != nullptr && !move_) machine->SetBool(P::kMoveButtonHasPressed, true);
        if (settings->runWithJoystick && !isCrouch) {
            // Past the range the sprint is on and its timer starts again every frame; below it the sprint
            // ends once it has lasted long enough.
            if (Length(stick) > settings->runJoystickRange) {
                changeSprintStateTimeout = 0.0f;
                isSprint = true;
                if (machine != nullptr) machine->SetBool(P::kSprint, true);
            } else if (isSprint && changeSprintStateTimeout > kStickSprintHold) {
                isSprint = false;
                if (machine != nullptr) machine->SetBool(P::kSprint, false);
            }
        }
    } else {
        InputHelper::ProcessMoveButton(input, *this, "forward");
        InputHelper::ProcessMoveButton(input, *this, "backward");
        InputHelper::ProcessMoveButton(input, *this, "left");
        InputHelper::ProcessMoveButton(input, *this, "right");
    }
    if (machine != nullptr) machine->SetBool(P::kPressMoveAxis, hasMoveButtonPressed);

    // Movement noise
    float noise = 0.0f;
    if (hasMoveButtonPressed) {
        // Sprinting takes precedence over crouching. Grass halves the noise of movement but not
        // that of standing still.
        noise = isSprint ? SprintMovementNoise : (isCrouch ? CrouchMovementNoise : MovementNoise);
        if (inGrass) noise *= 0.5f;
    } else {
        noise = isCrouch ? CrouchIdleNoise : IdleNoise;
    }
    // Attacks make more noise once weapons exist.
    noiseRadius = Lerp(noiseRadius, noise, dt * 5.0f);

    // Keeps the raw input direction for the obstacle ray, apart from the damped MoveVector. The
    // factor has no lasting effect, because ProcessMotion normalises the vector.
    CheckCollisionVector_ = directionVector * 100.0f;

    // Animation blend
    if (machine != nullptr) {
        const bool lockedTopDown = TypeOfCamera == CameraType::TopDown && CameraParameters.lockCamera;
        // CanMove_ was set by the obstacle test in the last ProcessMotion, so a wall stops the
        // walking animation one frame later.
        if (!CanMove_) {
            machine->SetFloat(P::kHorizontal, 0.0f, 0.5f, dt);
            machine->SetFloat(P::kVertical, 0.0f, 0.5f, dt);
        } else if (hasMoveButtonPressed && TypeOfCamera == CameraType::FirstPerson) {
            machine->SetFloat(P::kHorizontal, directionVector.x, 0.1f, dt);
            machine->SetFloat(P::kVertical, directionVector.z, 0.1f, dt);
            // MoveVector is read back from the damped machine values, so the motion builds up
            // together with the animation rather than jumping to the full input.
            MoveVector = Vec3{machine->GetFloat(P::kHorizontal), 0.0f, machine->GetFloat(P::kVertical)};
        } else if (hasMoveButtonPressed) {
            // With the top-down camera locked, the input is already a world direction. The
            // animation needs it relative to the body, while MoveVector stays in the world, and
            // ProcessMotion leaves it unturned for that reason.
            const Vec3 target =
                lockedTopDown ? GetTransform().InverseTransformDirection(directionVector) : directionVector;
            machine->SetFloat(P::kHorizontal, target.x, 0.5f, dt);
            machine->SetFloat(P::kVertical, target.z, 0.5f, dt);
            MoveVector = lockedTopDown ? directionVector
                                       : Vec3{machine->GetFloat(P::kHorizontal), 0.0f, machine->GetFloat(P::kVertical)};
        } else {
            machine->SetFloat(P::kHorizontal, directionVector.x, 0.2f, dt);
            machine->SetFloat(P::kVertical, directionVector.z, 0.2f, dt);
            MoveVector = directionVector;
        }
    } else {
        MoveVector = CanMove_ ? directionVector : Vec3{0.0f};
    }

    // A movement key ending a crouched third-person aim joins with the weapons' aiming.

    // The input direction in the world (x mirrored), measured from the camera's facing.
    const Vec3 inputWorld = GetTransform().TransformDirection(Vec3{-directionVector.x, 0.0f, directionVector.z});
    // The mirroring makes this angle the turn the body needs. With the body at yaw 30, the camera
    // at 10 and input to the right, the mirrored direction points to -60. From there to the camera
    // is 70, and 30 + 70 = 100 is the camera's right.
    angleBetweenCharacterAndCamera_ = Helper::AngleBetween(inputWorld, CameraForward());
    if (machine != nullptr) machine->SetFloat(P::kAngle, angleBetweenCharacterAndCamera_);

    // With a button down but MoveVector still at 0.2 or less on both axes, move_ keeps its last
    // value. Movement thus starts after the damped values have built up, but ends at once when the
    // input is gone.
    if (!hasMoveButtonPressed) {
        move_ = false;
        if (machine != nullptr) machine->SetBool(P::kMove, false);
    } else if (std::fabs(MoveVector.x) > 0.2f || std::fabs(MoveVector.z) > 0.2f) {
        move_ = true;
        clickMoveButton = false;
        if (machine != nullptr) {
            machine->SetBool(P::kMoveButtonHasPressed, false);
            machine->SetBool(P::kMove, true);
        }
    }

    if (SmoothCameraWhenMoving)
        if (::CameraController* rig = CameraController.Get()) {
            float distance = 5.0f;
            if (move_)
                distance = isSprint ? 7.0f : 6.0f;
            else if (isCrouch)
                distance = 5.0f;
            else if (isSprint)
                distance = 5.5f;
            // The distance closes in by a share of the gap per frame, so a change between walking,
            // sprinting and standing does not jerk the camera.
            rig->cameraMovementDistance = Lerp(rig->cameraMovementDistance, distance, dt * 3.0f);
        }

    CurrentMoveDirection();
}

// With the camera locked, the angle from the facing picks one of eight sectors of about 45
// degrees: 90 is Right and -50 is ForwardLeft. Otherwise just the signs count, so an input of x
// 0.05 and z 1 is already ForwardRight.
Controller::Direction Controller::ClassifyDirection(const Vec3& input, bool lockedTopDown, float angleToInput) {
    if (lockedTopDown) {
        if (std::fabs(input.x) < 0.01f && std::fabs(input.z) < 0.01f) return Direction::Stationary;
        const float a = angleToInput;
        if (a > -23.0f && a <= 23.0f) return Direction::Forward;
        if (a > 23.0f && a <= 68.0f) return Direction::ForwardRight;
        if (a > 68.0f && a <= 113.0f) return Direction::Right;
        if (a > 113.0f && a <= 158.0f) return Direction::BackwardRight;
        if (a > -68.0f && a <= -23.0f) return Direction::ForwardLeft;
        if (a > -113.0f && a <= -68.0f) return Direction::Left;
        if (a > -158.0f && a <= -113.0f) return Direction::BackwardLeft;
        // Backward lies on both sides of the 180-degree seam: 170 and -170 match none of the
        // ranges above and end here.
        return Direction::Backward;
    }
    if (input.z > 0.0f)
        return input.x < 0.0f ? Direction::ForwardLeft
                              : (input.x > 0.0f ? Direction::ForwardRight : Direction::Forward);
    if (input.z < 0.0f)
        return input.x < 0.0f ? Direction::BackwardLeft
                              : (input.x > 0.0f ? Direction::BackwardRight : Direction::Backward);
    if (input.x < 0.0f) return Direction::Left;
    if (input.x > 0.0f) return Direction::Right;
    return Direction::Stationary;
}

void Controller::NullDirectionAnimations() {
    AnimationStateMachine* machine = anim.Get();
    if (machine == nullptr) return;
    for (int id : P::kDirectionBools)
        if (id != 0) machine->SetBool(id, false);
}

void Controller::CurrentMoveDirection() {
    // Clearing the direction bools first leaves at most one of them set. When the direction is
    // Stationary, none is set.
    NullDirectionAnimations();
    const bool lockedTopDown = TypeOfCamera == CameraType::TopDown && CameraParameters.lockCamera;
    const float angle = lockedTopDown ? Helper::AngleBetween(GetTransform().Forward(), directionVector) : 0.0f;
    MoveDirection = ClassifyDirection(directionVector, lockedTopDown, angle);
    if (MoveDirection == Direction::Stationary) return;
    if (AnimationStateMachine* machine = anim.Get())
        machine->SetBool(P::kDirectionBools[static_cast<int>(MoveDirection)], true);
}

float Controller::ChoiceSpeed(float norm, float run, float crouch) const {
    // Sprint is tested first, so it decides if both flags are set.
    if (isSprint) return run;
    if (isCrouch) return crouch;
    return norm;
}

float Controller::MoveSpeed(const CharacterHelper::Speeds& speeds) const {
    float speed = 0.0f;
    switch (MoveDirection) {
        case Direction::Forward:
        case Direction::ForwardLeft:
        case Direction::ForwardRight:
            speed = ChoiceSpeed(speeds.NormForwardSpeed, speeds.RunForwardSpeed, speeds.CrouchForwardSpeed);
            break;
        case Direction::Backward:
        case Direction::BackwardLeft:
        case Direction::BackwardRight:
            speed = ChoiceSpeed(speeds.NormBackwardSpeed, speeds.RunBackwardSpeed, speeds.CrouchBackwardSpeed);
            break;
        case Direction::Left:
        case Direction::Right:
            speed = ChoiceSpeed(speeds.NormLateralSpeed, speeds.RunLateralSpeed, speeds.CrouchLateralSpeed);
            break;
        case Direction::Stationary: speed = 0.0f; break;
    }
    // speedDivider must not be zero. A larger value slows the character here and also reduces the
    // root motion in OnRootMotion: a speed of 6 with a divider of 2 gives 3.
    return speed / speedDivider;
}

// ---- Turning ----

void Controller::SnapAlignCharacterWithCamera() {
    Transform& t = GetTransform();
    const float dt = GetWorld().DeltaTime();
    const AnimationStateMachine* machine = anim.Get();
    const bool aim = machine != nullptr && machine->GetBool(P::kAim);
    const bool allDirections = machine != nullptr && machine->GetBool(P::kMovementInAllDirections);
    const bool lockedTopDown = TypeOfCamera == CameraType::TopDown && CameraParameters.lockCamera;
    const Vec3 euler = t.EulerAngles();
    const float cameraYaw = Yaw(CameraForward());

    if (!aim && machine != nullptr && P::PlaysAny(*machine, P::kWalkRunStates)) {
        // Walking and running turn along the input.
        if (std::fabs(angleBetweenCharacterAndCamera_) < 135.0f)
            t.SetRotation(
                Slerp(t.Rotation(), Euler(euler.x, euler.y + angleBetweenCharacterAndCamera_, euler.z), dt * 3.0f));
    } else if (machine == nullptr || !CharacterHelper::CrouchMovement(*machine)) {
        bool turn = true;
        float targetYaw = euler.y;
        // MoveVector is still in its input form here, before ProcessMotion scales it by the speed,
        // so 0.8 means nearly full input.
        const bool moving = std::fabs(MoveVector.x) > 0.8f || std::fabs(MoveVector.z) > 0.8f;
        if (moving && (aim || TypeOfCamera == CameraType::FirstPerson ||
                       (TypeOfCamera == CameraType::TopDown && !CameraParameters.lockCamera) || allDirections)) {
            targetYaw = cameraYaw;
        } else if (aim || allDirections || TypeOfCamera == CameraType::TopDown ||
                   (machine != nullptr && P::PlaysAny(*machine, P::kFallingLoop))) {
            // The shortest way round is taken: from yaw 350 to a camera at 10 the offset is 20,
            // and the target 370 is the same facing as 10.
            float offset = DeltaAngle(euler.y, cameraYaw);
            if (lockedTopDown)
                if (const ::CameraController* rig = CameraController.Get())
                    if (const SceneObject* look = rig->BodyLookAt.Get())
                        offset = Helper::AngleBetween(t.Forward(), look->GetTransform().Position() - t.Position());
            targetYaw = euler.y + offset;
        } else {
            // A first-person character that stands still without aiming can thus look around while
            // its body stays put.
            turn = false;
        }
        if (turn) t.SetRotation(Slerp(t.Rotation(), Euler(euler.x, targetYaw, euler.z), dt * 5.0f));
    }
    CurrentRotation = t.Rotation();
}

// ---- Motion ----

void Controller::ProcessMotion() {
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    Transform& t = GetTransform();
    CapsuleMover* mover = CharacterController.Get();
    AnimationStateMachine* machine = anim.Get();
    const bool lockedTopDown = TypeOfCamera == CameraType::TopDown && CameraParameters.lockCamera;

    if (!isPause) {
        // Directions in the world
        if (!lockedTopDown) MoveVector = isJump ? CameraYawRotation() * MoveVector : t.TransformDirection(MoveVector);
        if (!lockedTopDown)
            CheckCollisionVector_ =
                (TypeOfCamera == CameraType::TopDown ? t.Rotation() : CameraYawRotation()) * CheckCollisionVector_;
        // Full input on both axes has length 1.41 and is cut to 1, so diagonals are not faster. A
        // half-pushed stick keeps its 0.5. The obstacle vector needs its direction alone and is
        // brought to unit length.
        MoveVector = ClampLength(MoveVector, 1.0f);
        CheckCollisionVector_ = Normalize(CheckCollisionVector_);

        // Speed
        const float target = MoveSpeed(ViewSpeeds());
        // Speed approaches its target at a rate of 3 per second but falls off at 0.5 when there is
        // no direction, so a short break in the input keeps most of it.
        CurrentSpeed = Lerp(CurrentSpeed, target, dt * (MoveDirection == Direction::Stationary ? 0.5f : 3.0f));
        // In the air the speed is also drawn towards 2, from above or below, whatever the target
        // was.
        if (!onFloor_ || isJump) CurrentSpeed = Lerp(CurrentSpeed, 2.0f, dt * 3.0f);
        if (CurrentSpeed < 0.0f) CurrentSpeed = 0.0f;

        // Slope under the feet
        PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
        const LayerMask mask = Helper::LayerMask(world.GetLayers());
        const SceneObject* hips = BodyObjects.Hips.Get();
        const Vec3 hipsPosition = hips != nullptr ? hips->GetTransform().Position() : t.Position() + kVec3Up;
        const Vec3 hipsForward = hips != nullptr ? hips->GetTransform().Forward() : t.Forward();
        float slope = 0.0f;
        RaycastHit below;
        if (physics.Raycast(hipsPosition, kVec3Down, below, kGroundRay, mask, QueryTriggers::Ignore)) {
            RaycastHit ahead;
            // If there is no ground within reach ahead, the hit below stands in for it and the
            // slope comes out as 0.
            const RaycastHit& front =
                physics.Raycast(hipsPosition + hipsForward, kVec3Down, ahead, kGroundRay, mask, QueryTriggers::Ignore)
                    ? ahead
                    : below;
            // On level ground both terms are equal and the slope is 0. A flat step 0.3 m higher
            // ahead gives 0.3, which tilts the obstacle ray upwards.
            slope = (front.point.y + 2.0f * front.normal.y) - (below.point.y + 2.0f * below.normal.y);
        }

        // Obstacle ahead: in first person a wall closer than 1 m stops the character; in the other views the
        // state holds between 1 and 1.35 m so it does not flicker at the edge.
        const Vec3 probe{CheckCollisionVector_.x, slope, CheckCollisionVector_.z};
        // Without input on level ground the probe has no length. The test on it prevents a
        // division by zero, and the obstacle is then cleared below.
        const float probeLength = Length(probe);
        RaycastHit wall;
        if (probeLength > 0.0f && physics.Raycast(t.Position() + kVec3Up * headHeight, probe / probeLength, wall,
                                                  10.0f * probeLength, mask, QueryTriggers::Ignore)) {
            const float d = wall.distance;
            if (TypeOfCamera == CameraType::FirstPerson) {
                isObstacle_ = d < 1.0f;
                if (isObstacle_) CurrentSpeed = 0.0f;
            } else if (d < 1.0f || d > 1.35f) {
                // At 0.9 m the obstacle is set, at 1.2 m it still holds, and past 1.35 m it
                // clears. A character coming from 1.5 m to 1.2 m is not stopped yet.
                isObstacle_ = d < 1.0f;
            }
        } else if (Owner().ActiveInHierarchy()) {
            isObstacle_ = false;
        }

        // The height is left out because gravity and the rise of a jump move the character
        // vertically in steps of their own.
        MoveVector = Vec3{MoveVector.x * CurrentSpeed, 0.0f, MoveVector.z * CurrentSpeed};

        // Move with input; third person walks by root motion unless jumping or aiming upright
        if (isObstacle_) {
            move_ = false;
            if (machine != nullptr) machine->SetBool(P::kMove, false);
        } else if (mover != nullptr) {
            bool byInput = false;
            if (TypeOfCamera == CameraType::FirstPerson) {
                byInput = true;
            } else if (TypeOfCamera == CameraType::TopDown) {
                byInput = machine == nullptr || !P::PlaysAny(*machine, P::kGrenadeThrow);
            } else {
                const bool aim = machine != nullptr && machine->GetBool(P::kAim);
                const bool attack = machine != nullptr && machine->GetBool(P::kAttack);
                const bool pauseBool = machine != nullptr && machine->GetBool(P::kPause);
                // This condition is the counterpart of the one in OnRootMotion, which does not
                // move a jumping or aiming character. A change to one needs a look at the other,
                // or the character may move twice or not at all.
                byInput = isJump || ((aim || isAlwaysTpAimEnabled) && !isCrouch && !pauseBool &&
                                     (machine == nullptr || (!P::PlaysAny(*machine, P::kCrouchMelee) &&
                                                             !(P::PlaysAny(*machine, P::kMelee) && attack))));
            }
            if (byInput) mover->Move(MoveVector * dt);
        }
        CanMove_ = !isObstacle_;
    }

    // Gravity, every frame
    if (mover != nullptr) mover->Move(Vec3{0.0f, currentGravity * dt, 0.0f});
}

void Controller::OnRootMotion() {
    if (isCharacterInLobby || TypeOfCamera == CameraType::FirstPerson) return;
    AnimationStateMachine* machine = anim.Get();
    if (machine == nullptr) return;
    // The machine receives the same factor that scales the displacement below.
    const float factor = TPspeedOffset / speedDivider;
    machine->SetFloat(P::kSpeedDevider, factor);
    const bool aim = machine->GetBool(P::kAim);
    const bool crouchMovement = CharacterHelper::CrouchMovement(*machine);
    if (TypeOfCamera == CameraType::ThirdPerson && !isJump && !aim && (!isAlwaysTpAimEnabled || crouchMovement)) {
        // Through the mover, so walls stop the walk as they stop every other motion.
        const Vec3 delta = machine->DeltaPosition() * factor;
        if (CapsuleMover* mover = CharacterController.Get())
            mover->Move(delta);
        else
            GetTransform().SetPosition(GetTransform().Position() + delta);
    }
    // First person has already returned, so this leaves third person, under the same conditions as
    // the displacement. While the character jumps or aims, its rotation comes from
    // SnapAlignCharacterWithCamera alone.
    if (TypeOfCamera != CameraType::TopDown && !isJump && !aim && (!isAlwaysTpAimEnabled || crouchMovement))
        GetTransform().SetRotation(machine->RootRotation());
}

// ---- Footsteps ----

void Controller::PlayStepSound(float volume) {
    // ProcessMotion clears move_ at an obstacle, so a character walking against a wall makes no
    // step sounds even if the animation still asks for them.
    if (!move_) return;
    SoundSource* source = FeetAudioSource.Get();
    if (source == nullptr) return;
    RaycastHit hit;
    // The ray starts above the character, so the ground is still found when the position lies
    // exactly on the surface or slightly below it.
    if (!GetWorld().GetSystem<PhysicsWorld>().Raycast(GetTransform().Position() + kVec3Up * kFootstepRayStart,
                                                      kVec3Down, hit, kFootstepRay,
                                                      Helper::LayerMask(GetWorld().GetLayers()), QueryTriggers::Ignore))
        return;
    if (hit.object == nullptr) return;
    // Ground without a Surface component stays silent.
    if (const Surface* surface = hit.object->GetComponent<Surface>())
        CharacterHelper::PlayStepSound(*surface, *source, characterTag, volume, "character");
}
