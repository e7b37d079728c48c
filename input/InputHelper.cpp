/*
 * Turns the button settings of the project into device controls, answers per-frame questions about
 * them, and drives the on-screen sticks and the touch camera. The two Initialize functions fill
 * the control lists in the settings slot by slot, and the slot number is how other functions ask
 * for a control. The stick code keeps no state of its own: the followed finger, the centre, the
 * current point and the direction belong to the caller and come in by reference. MobileJoystick
 * gathers them in a StickFrame, which captures a finger, follows it and releases it; kNoFinger
 * marks a free stick.
 */
#include "input/InputHelper.h"

#include <cmath>

#include "input/LogitechDualAction.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/ui/UIEvents.h"

using platform::ButtonControl;
using platform::Vec2;

namespace InputHelper {

namespace {

constexpr int kPickUpSlot = 8;
constexpr int kCarInteractionSlot = 18;

platform::Key KeyOf(KeyboardCodes code) {
    using K = platform::Key;
    const int c = static_cast<int>(code);
    // This relies on the codes Q to M having consecutive values in the same keyboard-row order as
    // kRows: a code two above Q picks kRows[2], which is E. Reordering the enum without the table
    // would swap letters silently.
    if (c >= static_cast<int>(KeyboardCodes::Q) && c <= static_cast<int>(KeyboardCodes::M)) {
        // The letters in keyboard-row order.
        static constexpr K kRows[] = {K::Q, K::W, K::E, K::R, K::T, K::Y, K::U, K::I, K::O, K::P, K::A, K::S, K::D,
                                      K::F, K::G, K::H, K::J, K::K, K::L, K::Z, K::X, K::C, K::V, K::B, K::N, K::M};
        return kRows[c - static_cast<int>(KeyboardCodes::Q)];
    }
    // Digits 1 to 9 map by offset, so both enums must number them in sequence: _4 gives Digit1 +
    // 3. Zero has its own case below.
    if (c >= static_cast<int>(KeyboardCodes::_1) && c <= static_cast<int>(KeyboardCodes::_9))
        return static_cast<K>(static_cast<int>(K::Digit1) + (c - static_cast<int>(KeyboardCodes::_1)));
    switch (code) {
        case KeyboardCodes::_0: return K::Digit0;
        case KeyboardCodes::Space: return K::Space;
        case KeyboardCodes::Backspace: return K::Backspace;
        case KeyboardCodes::LeftShift: return K::LeftShift;
        case KeyboardCodes::RightShift: return K::RightShift;
        case KeyboardCodes::LeftCtrl: return K::LeftControl;
        case KeyboardCodes::RightCtrl: return K::RightControl;
        case KeyboardCodes::LeftAlt: return K::LeftAlt;
        case KeyboardCodes::RightAlt: return K::RightAlt;
        case KeyboardCodes::Tab: return K::Tab;
        case KeyboardCodes::Escape: return K::Escape;
        case KeyboardCodes::Enter: return K::Return;
        case KeyboardCodes::UpArrow: return K::UpArrow;
        case KeyboardCodes::DownArrow: return K::DownArrow;
        case KeyboardCodes::LeftArrow: return K::LeftArrow;
        case KeyboardCodes::RightArrow: return K::RightArrow;
        default: return K::None;
    }
}

// Both devices have to be present, so with no mouse connected even a plain key reads as not
// pressed.
bool KeyboardAndMouse(const platform::InputSystem& input) {
    return input.GetKeyboard() != nullptr && input.GetMouse() != nullptr;
}

void Show(platform::SceneObject* a, platform::SceneObject* b, bool visible) {
    if (a != nullptr) a->SetActive(visible);
    if (b != nullptr) b->SetActive(visible);
}

Vec2 ScreenPosition(const platform::SceneObject& o) {
    const platform::Vec3 p = o.GetTransform().Position();
    return Vec2(p.x, p.y);
}

void PlaceAt(platform::SceneObject& o, Vec2 p) { o.GetTransform().SetPosition(platform::Vec3(p.x, p.y, 0.0f)); }

bool OverUI(platform::World& world, Vec2 point) {
    const platform::UIEvents* events = platform::UIEvents::Current(world);
    return events != nullptr && events->IsPointOverUI(point);
}

/// One frame's stick work shared by the touch and the mouse paths.
struct StickFrame {
    // References into the caller's variables: writes here reach the caller at once, and a frame
    // must not outlive the call that built it.
    platform::SceneObject& stick;
    platform::SceneObject& outline;
    int& touchId;
    const StickLook& ui;
    Vec2& A;
    Vec2& B;
    Vec2& direction;
    StickCharacter& character;
    bool camera;
    bool& useJoystick;
    int screenWidth;
    int screenHeight;

    /// Capture: follow finger from point.
    void Capture(int finger, Vec2 point) {
        touchId = finger;
        // With a fixed stick the centre stays at the outline, so the first touch may already be a
        // push; otherwise the centre jumps to the finger and the push starts at zero.
        A = ui.fixedPosition ? ScreenPosition(outline) : point;
        Show(&stick, &outline, true);
        PlaceAt(stick, ui.fixedPosition ? point : A);
        PlaceAt(outline, A);
    }

    /// Follow, range and sprint for the current point of the followed finger.
    void Follow(Vec2 point) {
        B = point;
        // A dead zone of 0.1 pixel on either axis. The camera stick writes its flag both ways,
        // while the movement stick only raises its flags here.
        const bool pushed = std::fabs(B.x - A.x) > 0.1f || std::fabs(B.y - A.y) > 0.1f;
        if (camera) {
            useJoystick = pushed;
        } else if (pushed) {
            if (character.anim != nullptr) {
                character.anim->SetBool("Move", true);
                character.anim->SetBool("MoveButtonHasPressed", true);
            }
            if (character.hasMoveButtonPressed != nullptr) *character.hasMoveButtonPressed = true;
        }

        Vec2 drawnAt = A;
        // The stick is drawn at the clamped point, not at the finger, so it stays within its range
        // of the centre.
        direction = StickDirection(A, B, StickRange(ui.moveStickRange, screenWidth), &drawnAt);
        PlaceAt(stick, drawnAt);

        // Runs last because it reads the direction just set.
        SprintByStick();
    }

    void SprintByStick() {
        const ProjectSettings* settings = character.settings;
        if (settings == nullptr || !settings->runWithJoystick || character.isCrouch) return;
        if (character.isSprint == nullptr || character.changeSprintStateTimeout == nullptr) return;
        // The direction is at most 1 long, so runJoystickRange is a share of the stick's range: at
        // 0.8 and a range of 100 pixels, sprint starts beyond 80 pixels.
        if (platform::Length(direction) > settings->runJoystickRange) {
            // The timer counts from the moment sprint began, so a short ease back does not stop it at once.
            if (!*character.isSprint) *character.changeSprintStateTimeout = 0.0f;
            *character.isSprint = true;
            if (character.anim != nullptr) character.anim->SetBool("Sprint", true);
        } else if (*character.changeSprintStateTimeout > 0.5f && *character.isSprint) {
            *character.isSprint = false;
            if (character.anim != nullptr) character.anim->SetBool("Sprint", false);
        }
    }

    void Release() {
        touchId = kNoFinger;
        direction = Vec2(0.0f);
        // A stick that stays visible returns to the centre of its outline; otherwise both parts
        // are hidden. A and B keep their last values.
        if (ui.moveStickAlwaysVisible) {
            PlaceAt(stick, ScreenPosition(outline));
        } else {
            Show(&stick, &outline, false);
        }
        useJoystick = false;
    }

    bool InRegion(Vec2 point) const { return InCaptureRegion(point, screenWidth, screenHeight, camera); }
};

const platform::Touch* FindTouch(const std::vector<platform::Touch>& touches, int id) {
    for (const auto& t : touches)
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace

// ---- Controls ----

ButtonControl KeyboardControlOf(KeyboardCodes code) {
    switch (code) {
        case KeyboardCodes::LeftMouseButton: return platform::Mouse::Control(platform::MouseButton::Left);
        case KeyboardCodes::RightMouseButton: return platform::Mouse::Control(platform::MouseButton::Right);
        case KeyboardCodes::MiddleMouseButton: return platform::Mouse::Control(platform::MouseButton::Middle);
        default: break;
    }
    const platform::Key key = KeyOf(code);
    return key == platform::Key::None ? ButtonControl{} : platform::Keyboard::Control(key);
}

ButtonControl GamepadControlOf(GamepadButtons button, const platform::Gamepad* pad) {
    if (pad == nullptr) return {};
    using B = platform::GamepadButton;
    switch (button) {
        case GamepadButtons::NotUse: return {};
        case GamepadButtons::NorthButton: return pad->Control(B::North);
        case GamepadButtons::SouthButton: return pad->Control(B::South);
        case GamepadButtons::WestButton: return pad->Control(B::West);
        case GamepadButtons::EastButton: return pad->Control(B::East);
        case GamepadButtons::LeftShoulder: return pad->Control(B::LeftShoulder);
        case GamepadButtons::RightShoulder: return pad->Control(B::RightShoulder);
        case GamepadButtons::LeftTrigger: return pad->Control(B::LeftTrigger);
        case GamepadButtons::RightTrigger: return pad->Control(B::RightTrigger);
        case GamepadButtons::DpadUpButton: return pad->Control(B::DpadUp);
        case GamepadButtons::DpadDownButton: return pad->Control(B::DpadDown);
        case GamepadButtons::DpadLeftButton: return pad->Control(B::DpadLeft);
        case GamepadButtons::DpadRightButton: return pad->Control(B::DpadRight);
        case GamepadButtons::LeftStickButton: return pad->Control(B::LeftStickPress);
        case GamepadButtons::RightStickButton: return pad->Control(B::RightStickPress);
        case GamepadButtons::StartButton: return pad->Control(B::Start);
        case GamepadButtons::SelectButton: return pad->Control(B::Select);
    }
    return {};
}

void InitializeKeyboardAndMouseButtons(platform::InputSystem& input, const ProjectSettings& projectSettings) {
    LogitechDualAction::Register(input);
    auto& list = projectSettings.keyboardButtonsInVorlaInputSystem;
    list.clear();
    const bool connected = KeyboardAndMouse(input);
    // Every slot gets an entry even with no device, so that list index and slot number stay equal.
    for (int slot = 0; slot < ProjectSettings::kKeyboardSlots; ++slot)
        list.push_back(connected ? KeyboardControlOf(projectSettings.KeyboardButton(slot)) : ButtonControl{});
}

void InitializeGamepadButtons(platform::InputSystem& input, const ProjectSettings& projectSettings) {
    LogitechDualAction::Register(input);
    auto& sticks = projectSettings.gamepadAxisControlsInVorlaInputSystem;
    auto& buttons = projectSettings.gamepadButtonsInVorlaInputSystem;
    sticks.clear();
    buttons.clear();
    const platform::Gamepad* pad = input.CurrentGamepad();
    for (int slot = 0; slot < ProjectSettings::kAxisSlots; ++slot) {
        // An empty entry keeps the index equal to the slot. The controls come from the pad current
        // at this moment, so another pad needs another call.
        if (pad == nullptr) {
            sticks.push_back({});
            continue;
        }
        const bool right = projectSettings.GamepadStick(slot) == GamepadSticks::RightStick;
        sticks.push_back(pad->StickOf(right ? platform::GamepadStick::Right : platform::GamepadStick::Left));
    }
    for (int slot = 0; slot < ProjectSettings::kGamepadSlots; ++slot)
        buttons.push_back(GamepadControlOf(projectSettings.GamepadButton(slot), pad));
}

// The table is static, so the returned pointers stay valid for the whole run; a direction outside
// these four words gives null.
const MoveKey* MoveKeyOf(std::string_view direction) {
    static const MoveKey kKeys[] = {{12, platform::Vec3(0, 0, 1)},
                                    {13, platform::Vec3(0, 0, -1)},
                                    {14, platform::Vec3(1, 0, 0)},
                                    {15, platform::Vec3(-1, 0, 0)}};
    if (direction == "forward") return &kKeys[0];
    if (direction == "backward") return &kKeys[1];
    if (direction == "right") return &kKeys[2];
    if (direction == "left") return &kKeys[3];
    return nullptr;
}

// ---- Queries ----

bool WasKeyboardOrMouseButtonPressed(const platform::InputSystem& input, const ButtonControl& button) {
    return KeyboardAndMouse(input) && input.Pressed(button);
}

bool IsKeyboardOrMouseButtonPressed(const platform::InputSystem& input, const ButtonControl& button) {
    return KeyboardAndMouse(input) && input.Held(button);
}

bool WasKeyboardOrMouseButtonRealised(const platform::InputSystem& input, const ButtonControl& button) {
    return KeyboardAndMouse(input) && input.Released(button);
}

bool WasGamepadButtonPressed(const platform::InputSystem& input, const ButtonControl& button) {
    // A control can outlast the pad it came from, so a current pad is asked for as well.
    return button.Attached() && input.CurrentGamepad() != nullptr && input.Pressed(button);
}

bool WasGamepadButtonRealised(const platform::InputSystem& input, const ButtonControl& button) {
    return button.Attached() && input.CurrentGamepad() != nullptr && input.Released(button);
}

Vec2 ReadAxis(const platform::InputSystem& input, const ProjectSettings& settings, int axisSlot) {
    return input.Read(settings.AxisControl(axisSlot));
}

bool ResolveInputConflict(const ProjectSettings& settings, const ButtonControl& button, bool hasCarInteraction,
                          bool carTooltipShowing, bool pickUpTooltipShowing) {
    // False means the button now belongs to the action whose tooltip is showing. The car slot is
    // settled first and returns at once, so for that button the pick-up tooltip has no say.
    if (hasCarInteraction && button == settings.GamepadControl(kCarInteractionSlot)) return !carTooltipShowing;
    const ButtonControl pickUp = settings.GamepadControl(kPickUpSlot);
    // The Attached test keeps two empty controls from matching each other.
    return !(pickUp.Attached() && button == pickUp && pickUpTooltipShowing);
}

void CheckGamepad(const platform::InputSystem& input, bool& useGamepad, const ProjectSettings& projectSettings) {
    if (input.CurrentGamepad() != nullptr) {
        // A stick beyond 0.1 wins over the mouse in the same frame, because the return skips the
        // mouse test. With neither moving, useGamepad keeps its value, so the last device used
        // stays chosen.
        for (int slot = 0; slot <= 1; ++slot) {
            const Vec2 v = ReadAxis(input, projectSettings, slot);
            if (std::fabs(v.x) > 0.1f || std::fabs(v.y) > 0.1f) {
                useGamepad = true;
                return;
            }
        }
    }
    if (const platform::Mouse* mouse = input.GetMouse()) {
        const Vec2 d = mouse->Delta();
        if (std::fabs(d.x) > 0.1f || std::fabs(d.y) > 0.1f) useGamepad = false;
    }
}

// ---- Touch sticks ----

Vec2 StickDirection(Vec2 A, Vec2 B, float R, Vec2* drawnAt) {
    // The negated comparison catches a NaN range as well as zero or less, so the division below
    // cannot be by zero; the stick then rests at A.
    if (!(R > 0.0f) || !std::isfinite(R) || !platform::IsFinite(A) || !platform::IsFinite(B)) {
        if (drawnAt != nullptr) *drawnAt = A;
        return Vec2(0.0f);
    }
    // With A at (100, 100), a range of 100 and B at (400, 100), the offset is cut to (100, 0):
    // drawn at (200, 100), direction (1, 0). B at (150, 100) gives (0.5, 0).
    const Vec2 offset = platform::ClampLength(B - A, R);
    if (drawnAt != nullptr) *drawnAt = A + offset;
    return offset / R;
}

float StickRange(float moveStickRange, int screenWidth) {
    // Scaled to a 1920-pixel width: a range of 100 becomes 50 on a screen 960 wide, so the stick
    // keeps its share of the screen.
    return moveStickRange * (static_cast<float>(screenWidth) / 1920.0f);
}

/// Half a screen side in whole pixels, as the touch regions count it.
static float HalfInPixels(int side) {
    // Integer division drops the odd pixel: 1081 gives 540, not 540.5.
    const int half = side / 2;
    return static_cast<float>(half);
}

bool InCaptureRegion(Vec2 point, int screenWidth, int screenHeight, bool cameraStick) {
    const float halfWidth = HalfInPixels(screenWidth);
    const float halfHeight = HalfInPixels(screenHeight);
    // On 1920 by 1080 both sticks need y below 540; x from 960 up goes to the camera stick, less
    // to the movement stick. The two regions never overlap, so one point cannot capture both. A
    // NaN y is refused.
    if (!(point.y < halfHeight)) return false;
    return cameraStick ? point.x >= halfWidth : point.x < halfWidth;
}

void MobileJoystick(platform::SceneObject* Stick, platform::SceneObject* Outline, int& touchId,
                    const StickLook& uiManager, Vec2& MobileTouchjPointA, Vec2& MobileTouchjPointB,
                    Vec2& MobileMoveStickDirection, StickCharacter& controller, std::string_view Type,
                    bool& useJoystick) {
    if (Stick == nullptr || Outline == nullptr) return;
    platform::World& world = Stick->GetWorld();
    if (uiManager.moveStickAlwaysVisible && !controller.isPause) Show(Stick, Outline, true);

    const platform::Display& display = world.GetSystem<platform::Display>();
    platform::InputSystem& input = world.GetSystem<platform::InputSystem>();
    StickFrame frame{*Stick,
                     *Outline,
                     touchId,
                     uiManager,
                     MobileTouchjPointA,
                     MobileTouchjPointB,
                     MobileMoveStickDirection,
                     controller,
                     Type == "camera",
                     useJoystick,
                     display.Width(),
                     display.Height()};
    const std::vector<platform::Touch>& touches = input.Touches();

    // The mouse stands in for one finger. It drives the stick as finger 1, but never while a real finger
    // numbered 1 is on the screen, so that the two can never be taken for each other.
    const platform::Mouse* mouse = input.GetMouse();
    // Taken before any capture below, so it tells whether the mouse already held the stick when
    // the call began.
    const bool mouseFollowed = touchId == kMouseFinger && FindTouch(touches, kMouseFinger) == nullptr;
    if (mouse != nullptr) {
        const Vec2 p = mouse->Position();
        // Capture needs a fresh press on a free stick, in its region and off the UI; dragging into
        // the region with the button down does not take it.
        if (mouse->Pressed(platform::MouseButton::Left) && touchId == kNoFinger && frame.InRegion(p) &&
            !OverUI(world, p)) {
            frame.Capture(kMouseFinger, p);
            frame.Follow(p);
        } else if (mouseFollowed && mouse->Held(platform::MouseButton::Left)) {
            frame.Follow(p);
        }
        if (mouseFollowed && mouse->Released(platform::MouseButton::Left)) frame.Release();
    } else if (mouseFollowed) {
        frame.Release();  // the mouse went away while holding the stick
    }

    if (touches.empty()) {
        const bool mouseHeld = mouse != nullptr && mouse->Held(platform::MouseButton::Left);
        if (!uiManager.moveStickAlwaysVisible && !mouseHeld) Show(Stick, Outline, false);
        return;
    }

    for (const platform::Touch& touch : touches) {
        // Only a touch that began this frame can capture; it then falls through to Follow, so the
        // direction is set in the same frame. After a release, a later touch in the list that has
        // just begun can take the stick at once.
        if (touchId == kNoFinger && touch.phase == platform::TouchPhase::Began && frame.InRegion(touch.position) &&
            !OverUI(world, touch.position)) {
            frame.Capture(touch.id, touch.position);
        }
        if (touch.id != touchId) continue;
        if (touch.Ending()) {
            frame.Release();
            continue;
        }
        frame.Follow(touch.position);
    }
}

void TouchCamera(platform::InputSystem& input, int& touchId, Vec2& mouseDelta, int movementStickTouchId,
                 platform::SceneObject* cameraStick, platform::SceneObject* cameraOutline) {
    const platform::Display& display = input.GetWorld().GetSystem<platform::Display>();
    const float halfWidth = HalfInPixels(display.Width());

    if (const platform::Mouse* mouse = input.GetMouse()) {
        if (mouse->Held(platform::MouseButton::Left)) {
            const bool rightHalf = mouse->Position().x >= halfWidth;
            // The right half belongs to the camera unless the mouse holds the movement stick,
            // whose drag may cross the middle. A move of 60 pixels gives 2.
            mouseDelta = rightHalf && movementStickTouchId != kMouseFinger ? mouse->Delta() / 30.0f : Vec2(0.0f);
        } else if (mouse->Released(platform::MouseButton::Left)) {
            mouseDelta = Vec2(0.0f);
        }
    }

    for (const platform::Touch& touch : input.Touches()) {
        // Unlike the stick's region this takes the full height of the right half, and it does not
        // look at the UI.
        if (touchId == kNoFinger && touch.phase == platform::TouchPhase::Began && touch.position.x >= halfWidth)
            touchId = touch.id;
        if (touch.id != touchId) continue;
        if (touch.Ending()) {
            touchId = kNoFinger;
            mouseDelta = Vec2(0.0f);
            continue;
        }
        // A followed finger that slides into the left half gives zero but stays followed, so the
        // camera moves again when it comes back. A move of 150 pixels gives 2.
        mouseDelta = touch.position.x >= halfWidth ? touch.delta / 75.0f : Vec2(0.0f);
    }

    Show(cameraStick, cameraOutline, false);
}

}  // namespace InputHelper
