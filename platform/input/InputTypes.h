#pragma once
// Plain input vocabulary: keys, mouse and gamepad buttons, control identities, touches, device
// descriptions and the input events that sources deliver.
//
// Screen positions are in pixels with the origin at the lower-left corner and y up.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

/// Keyboard keys by their printed names.
enum class Key : std::uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Escape,
    Return,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Semicolon,
    Quote,
    Comma,
    Period,
    Slash,
    Backslash,
    Backquote,
    CapsLock,
    KeypadEnter,
    Pause,
    Count
};
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// The readable name of a key ("A", "Digit1", "LeftShift", "UpArrow"); "None" for Key::None.
std::string_view KeyName(Key key);
/// The key of a name given by KeyName; nothing for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Count };
inline constexpr int kMouseButtonCount = static_cast<int>(MouseButton::Count);

/// Gamepad buttons by the position on the pad.
enum class GamepadButton : std::uint8_t {
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Select,
    Start,
    LeftStickPress,
    RightStickPress,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
    Count
};
/// Raw joystick button numbers run 0-19. The named buttons take the numbers of their enum value, so
/// "joystick button 0" is the south face button, 1 east, 2 west, 3 north, 4/5 the shoulders, 6 select,
/// 7 start, 8/9 the stick presses, 10-13 the d-pad (up, down, left, right), 14/15 the triggers as
/// buttons. 16-19 are extra buttons some pads have (guide, paddles) and have no name.
inline constexpr int kGamepadRawButtons = 20;
std::string_view GamepadButtonName(GamepadButton button);
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);

enum class GamepadStick : std::uint8_t { Left, Right };

/// Gamepad analogue axes as sources report them: sticks in [-1, 1] (y up), triggers in [0, 1].
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
std::string_view GamepadAxisName(GamepadAxis axis);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);

enum class DeviceKind : std::uint8_t { None, Keyboard, Mouse, Gamepad, Touchscreen };
std::string_view DeviceKindName(DeviceKind kind);
std::optional<DeviceKind> DeviceKindFromName(std::string_view name);

/// The identity of one physical button. Controls compare equal when they name the same button of the same
/// device; a default (unattached) control names nothing and never reports a press.
struct ButtonControl {
    DeviceKind device = DeviceKind::None;
    int deviceId = 0;  ///< the device's id (keyboard and mouse controls match whichever is connected)
    int index = 0;     ///< Key, MouseButton or raw gamepad button number
    bool Attached() const { return device != DeviceKind::None; }
    bool operator==(const ButtonControl&) const = default;
};

/// The identity of one stick of one gamepad; unattached reads zero.
struct StickControl {
    int deviceId = 0;  ///< 0: unattached
    GamepadStick stick = GamepadStick::Left;
    bool Attached() const { return deviceId != 0; }
    bool operator==(const StickControl&) const = default;
};

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };
std::string_view TouchPhaseName(TouchPhase phase);

/// One finger in this frame's touch list.
struct Touch {
    int id = 0;  ///< finger id, stable while the finger is down; 0 is a real id
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};       ///< pixels
    Vec2 delta{0.0f};          ///< movement since the previous frame, pixels
    Vec2 startPosition{0.0f};  ///< where the finger came down
    int tapCount = 1;          ///< quick taps at about the same place count up
    /// The touch has left the screen this frame (ended or cancelled).
    bool Ending() const { return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled; }
};

/// What a device says about itself when it is added; layouts are matched against it.
struct DeviceDescription {
    DeviceKind kind = DeviceKind::None;
    std::string interfaceName;  ///< "HID", "SDL", "Scripted", ...
    std::string manufacturer;
    std::string product;
    int vendorId = 0;
    int productId = 0;
    bool operator==(const DeviceDescription&) const = default;
};

enum class InputEventType : std::uint8_t {
    DeviceAdded,
    DeviceRemoved,
    Key,            ///< code = Key, down
    MouseMove,      ///< value = position (pixels), value2 = movement (pixels)
    MouseButton,    ///< code = MouseButton, down
    MouseScroll,    ///< value = scroll (x, y), in notches
    Touch,          ///< touchId, phase (Began, Moved, Ended or Cancelled), value = position
    GamepadButton,  ///< code = raw button number, down
    GamepadAxis,    ///< code = GamepadAxis, axis = value
    DeviceReport,   ///< report = raw bytes, decoded by the device's layout
};
std::string_view InputEventTypeName(InputEventType type);

/// One thing a source saw happen. Fields unused by the type stay at their defaults.
struct InputEvent {
    InputEventType type = InputEventType::Key;
    int device = 0;  ///< id of the device the event belongs to, as the source numbers them (> 0)
    int code = 0;
    bool down = false;
    Vec2 value{0.0f};
    Vec2 value2{0.0f};
    float axis = 0.0f;
    int touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    DeviceDescription description;     ///< DeviceAdded
    std::vector<std::uint8_t> report;  ///< DeviceReport

    bool operator==(const InputEvent&) const = default;

    static InputEvent Added(int device, DeviceDescription description);
    static InputEvent Removed(int device);
    static InputEvent KeyChange(int device, Key key, bool down);
    static InputEvent MouseMoveTo(int device, Vec2 position, Vec2 movement);
    static InputEvent MouseButtonChange(int device, MouseButton button, bool down);
    static InputEvent Scroll(int device, Vec2 notches);
    static InputEvent TouchChange(int device, int touchId, TouchPhase phase, Vec2 position);
    static InputEvent PadButton(int device, int rawButton, bool down);
    static InputEvent PadAxis(int device, GamepadAxis axis, float value);
    static InputEvent Report(int device, std::vector<std::uint8_t> bytes);
};

}  // namespace platform
