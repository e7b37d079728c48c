#pragma once
// Gameplay's door to the input devices: the live controls of the binding slots, pressed / held / released
// queries, the rule between two actions that share a gamepad button, the gamepad-or-mouse switch, the
// keyboard move directions, and the touch sticks and touch camera of phones (with the mouse standing in
// for a finger).
//
//   InputHelper::InitializeKeyboardAndMouseButtons(input, settings);   // character set-up
//   InputHelper::InitializeGamepadButtons(input, settings);            // set-up and every device added
//   if (InputHelper::WasKeyboardOrMouseButtonPressed(input, settings.KeyboardControl(2))) Jump();
//   if (InputHelper::WasGamepadButtonPressed(input, settings.GamepadControl(2), *this)) Jump();
//
// Controls of slots that the lists do not hold (before the first set-up, or a short settings file) are
// unattached and never fire. Functions taking a character or UI root read and write these of its fields:
// the character's `anim` (animation bools "Move", "MoveButtonHasPressed", "Sprint"), `projectSettings`,
// `hasMoveButtonPressed`, `clickMoveButton`, `directionVector`, `isSprint`, `changeSprintStateTimeout`,
// `isCrouch`, `isPause`, `touchId` and `inventoryManager` (`enablePickUpTooltip`); the UI root's
// `moveStickAlwaysVisible`, `fixedPosition` and `moveStickRange`.

#include <memory>
#include <string_view>

#include "input/InputTypes.h"
#include "input/ProjectSettings.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Math.h"

namespace platform {
class SceneObject;
}

namespace InputHelper {

/// The finger number the mouse takes while it drives a stick.
inline constexpr int kMouseFinger = 1;
/// No finger followed.
inline constexpr int kNoFinger = -1;

// ---- Controls ----

/// The platform control of a key or mouse button.
platform::ButtonControl KeyboardControlOf(KeyboardCodes code);
/// The control of a gamepad button on pad; unattached for NotUse or without a pad.
platform::ButtonControl GamepadControlOf(GamepadButtons button, const platform::Gamepad* pad);

/// Rebuilds the keyboard slots' controls: unattached unless a keyboard and a mouse are both connected.
void InitializeKeyboardAndMouseButtons(platform::InputSystem& input, const ProjectSettings& projectSettings);
/// Rebuilds the gamepad slots' and axis slots' controls from the current gamepad (unattached without one).
void InitializeGamepadButtons(platform::InputSystem& input, const ProjectSettings& projectSettings);

// ---- Queries ----

/// A keyboard and a mouse are connected and the control went down this frame.
bool WasKeyboardOrMouseButtonPressed(const platform::InputSystem& input, const platform::ButtonControl& button);
/// The same condition, control held.
bool IsKeyboardOrMouseButtonPressed(const platform::InputSystem& input, const platform::ButtonControl& button);
/// The same condition, control released this frame.
bool WasKeyboardOrMouseButtonRealised(const platform::InputSystem& input, const platform::ButtonControl& button);
/// The control is set, a gamepad is connected and the control went down this frame.
bool WasGamepadButtonPressed(const platform::InputSystem& input, const platform::ButtonControl& button);
/// The same, released this frame.
bool WasGamepadButtonRealised(const platform::InputSystem& input, const platform::ButtonControl& button);
/// The stick of an axis slot; zero when unattached or the pad is gone.
platform::Vec2 ReadAxis(const platform::InputSystem& input, const ProjectSettings& settings, int axisSlot);

/// Two slots can name the same button. A press of the car-interaction button (gamepad slot 18) counts only
/// while a car interaction shows no tooltip; otherwise a press counts unless it is the pick-up button
/// (gamepad slot 8) while the pick-up tooltip shows, so that while a pick-up is offered no other action
/// sharing that button fires.
bool ResolveInputConflict(const ProjectSettings& settings, const platform::ButtonControl& button,
                          bool hasCarInteraction, bool carTooltipShowing, bool pickUpTooltipShowing);

/// Sets useGamepad when a gamepad stick of axis slot 0 or 1 is pushed beyond 0.1 on x or y; otherwise clears
/// it when the mouse moved beyond 0.1 pixel on x or y this frame. Called every frame by the camera rig and
/// the UI root.
void CheckGamepad(const platform::InputSystem& input, bool& useGamepad, const ProjectSettings& projectSettings);

// ---- Touch sticks ----

/// What the sticks read of the UI root.
struct StickLook {
    bool moveStickAlwaysVisible = false;
    bool fixedPosition = false;     ///< the stick starts at its outline instead of under the thumb
    float moveStickRange = 100.0f;  ///< reach of the stick at 1920 pixels of screen width. [Units: px]
};

/// What the sticks read and write of the character.
struct StickCharacter {
    platform::AnimationStateMachine* anim = nullptr;
    const ProjectSettings* settings = nullptr;
    bool* hasMoveButtonPressed = nullptr;
    bool* isSprint = nullptr;
    float* changeSprintStateTimeout = nullptr;  ///< seconds since sprint last changed by stick
    bool isCrouch = false;
    bool isPause = false;
};

/// The stick routine of both sticks ("controller": the movement stick on the left half, "camera": the camera
/// stick on the right half), once a frame. touchId, A (start), B (current) and the direction (each
/// component in [-1, 1]) are the caller's state; useJoystick tells whether the camera stick is pushed.
void MobileJoystick(platform::SceneObject* Stick, platform::SceneObject* Outline, int& touchId,
                    const StickLook& uiManager, platform::Vec2& MobileTouchjPointA, platform::Vec2& MobileTouchjPointB,
                    platform::Vec2& MobileMoveStickDirection, StickCharacter& controller, std::string_view Type,
                    bool& useJoystick);

/// Camera dragging by the mouse (movement / 30 on the right half, unless the mouse holds the movement
/// stick) and by a finger that came down on the right half (movement / 75 while it stays there). touchId
/// is the finger the drag follows; movementStickTouchId the movement stick's. The camera stick and its
/// outline, when given, are hidden.
void TouchCamera(platform::InputSystem& input, int& touchId, platform::Vec2& mouseDelta, int movementStickTouchId,
                 platform::SceneObject* cameraStick, platform::SceneObject* cameraOutline);

/// The direction of a stick pushed from A to B with reach R pixels: (B - A) shortened to at most R, then
/// divided by R. Zero when R is not above 0. drawnAt receives where the knob is drawn (A + the shortened
/// offset).
platform::Vec2 StickDirection(platform::Vec2 A, platform::Vec2 B, float R, platform::Vec2* drawnAt = nullptr);
/// The reach of the stick in pixels on a screen screenWidth pixels wide.
float StickRange(float moveStickRange, int screenWidth);
/// A point is in a stick's capture region: the lower half, and the left half for the movement stick or the
/// right half for the camera stick (halves in whole pixels).
bool InCaptureRegion(platform::Vec2 point, int screenWidth, int screenHeight, bool cameraStick);

/// A keyboard move direction: its keyboard slot and its direction in the character's frame.
struct MoveKey {
    int slot;
    platform::Vec3 direction;
};
/// "forward" slot 12 (0, 0, 1), "backward" 13 (0, 0, -1), "right" 14 (1, 0, 0), "left" 15 (-1, 0, 0); null
/// for any other name.
const MoveKey* MoveKeyOf(std::string_view direction);

// ---- Character forms ----

namespace detail {
template <class C>
StickCharacter CharacterOf(C& controller) {
    StickCharacter c;
    c.anim = controller.anim.Get();
    c.settings = controller.projectSettings.get();
    c.hasMoveButtonPressed = &controller.hasMoveButtonPressed;
    c.isSprint = &controller.isSprint;
    c.changeSprintStateTimeout = &controller.changeSprintStateTimeout;
    c.isCrouch = controller.isCrouch;
    c.isPause = controller.isPause;
    return c;
}
template <class U>
StickLook LookOf(const U& uiManager) {
    return StickLook{uiManager.moveStickAlwaysVisible, uiManager.fixedPosition,
                     static_cast<float>(uiManager.moveStickRange)};
}
/// The pick-up tooltip of the character's inventory is showing.
template <class C>
bool PickUpTooltipShowing(const C& controller) {
    if constexpr (requires { controller.inventoryManager.Get()->enablePickUpTooltip; }) {
        if (auto* inventory = controller.inventoryManager.Get()) return inventory->enablePickUpTooltip;
    }
    return false;
}
}  // namespace detail

/// The conflict rule for a character; this game has no car interaction.
template <class C>
bool ResolveInputConflict(const platform::ButtonControl& button, const C& controller) {
    if (controller.projectSettings == nullptr) return true;
    return ResolveInputConflict(*controller.projectSettings, button, false, false,
                                detail::PickUpTooltipShowing(controller));
}

/// Went down this frame and the conflict rule allows it.
template <class C>
bool WasGamepadButtonPressed(const platform::InputSystem& input, const platform::ButtonControl& button,
                             const C& controller) {
    return WasGamepadButtonPressed(input, button) && ResolveInputConflict(button, controller);
}

/// A gamepad is connected, the conflict rule allows it and the control is held.
template <class C>
bool IsGamepadButtonPressed(const platform::InputSystem& input, const platform::ButtonControl& button,
                            const C& controller) {
    return button.Attached() && input.CurrentGamepad() != nullptr && ResolveInputConflict(button, controller) &&
           input.Held(button);
}

/// One keyboard direction ("forward", "backward", "left" or "right", keyboard slots 12 to 15). The caller
/// clears the character's directionVector before the four calls. The release frame still moves.
template <class C>
void ProcessMoveButton(const platform::InputSystem& input, C& controller, std::string_view direction) {
    const MoveKey* key = MoveKeyOf(direction);
    if (key == nullptr || controller.projectSettings == nullptr) return;
    const int slot = key->slot;
    const platform::Vec3 v = key->direction;

    const platform::ButtonControl button = controller.projectSettings->KeyboardControl(slot);
    platform::AnimationStateMachine* anim = controller.anim.Get();
    if (WasKeyboardOrMouseButtonPressed(input, button)) {
        if (anim != nullptr) anim->SetBool("MoveButtonHasPressed", false);
        controller.clickMoveButton = true;
    }
    if (IsKeyboardOrMouseButtonPressed(input, button)) {
        controller.directionVector += v;
        controller.hasMoveButtonPressed = true;
    }
    if (WasKeyboardOrMouseButtonRealised(input, button)) {
        controller.clickMoveButton = false;
        controller.directionVector += v;
        if (anim != nullptr && !anim->GetBool("Move")) anim->SetBool("MoveButtonHasPressed", true);
    }
}

/// The movement stick.
template <class U, class C>
void CheckMobileJoystick(platform::SceneObject* Stick, platform::SceneObject* Outline, int& touchId, const U& uiManager,
                         platform::Vec2& MobileTouchjPointA, platform::Vec2& MobileTouchjPointB,
                         platform::Vec2& MobileMoveStickDirection, C& controller) {
    StickCharacter c = detail::CharacterOf(controller);
    bool unused = false;
    MobileJoystick(Stick, Outline, touchId, detail::LookOf(uiManager), MobileTouchjPointA, MobileTouchjPointB,
                   MobileMoveStickDirection, c, "controller", unused);
}

/// The camera stick; useJoystick tells whether it is being pushed.
template <class U, class C>
void CheckMobileJoystick(platform::SceneObject* Stick, platform::SceneObject* Outline, int& touchId, const U& uiManager,
                         platform::Vec2& MobileTouchjPointA, platform::Vec2& MobileTouchjPointB,
                         platform::Vec2& MobileMoveStickDirection, bool& useJoystick, C& controller) {
    StickCharacter c = detail::CharacterOf(controller);
    MobileJoystick(Stick, Outline, touchId, detail::LookOf(uiManager), MobileTouchjPointA, MobileTouchjPointB,
                   MobileMoveStickDirection, c, "camera", useJoystick);
}

/// Camera dragging for a character: the movement stick's finger is the character's touchId.
template <class C>
void CheckTouchCamera(platform::InputSystem& input, int& touchId, platform::Vec2& mouseDelta, const C& controller,
                      platform::SceneObject* cameraStick = nullptr, platform::SceneObject* cameraOutline = nullptr) {
    TouchCamera(input, touchId, mouseDelta, controller.touchId, cameraStick, cameraOutline);
}

}  // namespace InputHelper
