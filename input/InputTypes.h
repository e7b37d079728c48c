#pragma once
// The enumerations of the input bindings. Their numbers are stored in the "Input" settings asset and in
// designer data, and their names show in tooltips ("Press ''Q'' button to pick up item"), so neither
// changes.

#include <string_view>

#include "platform/core/Reflection.h"

namespace InputHelper {

/// A key or mouse button per keyboard slot.
enum class KeyboardCodes {
    LeftMouseButton = 0,
    RightMouseButton,
    MiddleMouseButton,
    Q,
    W,
    E,
    R,
    T,
    Y,
    U,
    I,
    O,
    P,
    A,
    S,
    D,
    F,
    G,
    H,
    J,
    K,
    L,
    Z,
    X,
    C,
    V,
    B,
    N,
    M,
    _1,
    _2,
    _3,
    _4,
    _5,
    _6,
    _7,
    _8,
    _9,
    _0,
    Space,
    Backspace,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Tab,
    Escape,
    Enter,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
};
inline constexpr int kKeyboardCodeCount = 54;

/// A gamepad button per gamepad slot; NotUse leaves the slot without a control.
enum class GamepadButtons {
    NotUse = 0,
    NorthButton,
    SouthButton,
    WestButton,
    EastButton,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    DpadUpButton,
    DpadDownButton,
    DpadLeftButton,
    DpadRightButton,
    LeftStickButton,
    RightStickButton,
    StartButton,
    SelectButton,
};
inline constexpr int kGamepadButtonCount = 17;

enum class GamepadSticks { LeftStick = 0, RightStick = 1 };

/// Display name of a value ("Q", "_1", "NorthButton"); empty for a value outside the enumeration.
std::string_view NameOf(KeyboardCodes code);
std::string_view NameOf(GamepadButtons button);

}  // namespace InputHelper

PLATFORM_ENUM_NAMES(InputHelper::KeyboardCodes, "LeftMouseButton", "RightMouseButton", "MiddleMouseButton", "Q", "W",
                    "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F", "G", "H", "J", "K", "L", "Z", "X", "C",
                    "V", "B", "N", "M", "_1", "_2", "_3", "_4", "_5", "_6", "_7", "_8", "_9", "_0", "Space",
                    "Backspace", "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "Tab",
                    "Escape", "Enter", "UpArrow", "DownArrow", "LeftArrow", "RightArrow")
PLATFORM_ENUM_NAMES(InputHelper::GamepadButtons, "NotUse", "NorthButton", "SouthButton", "WestButton", "EastButton",
                    "LeftShoulder", "RightShoulder", "LeftTrigger", "RightTrigger", "DpadUpButton", "DpadDownButton",
                    "DpadLeftButton", "DpadRightButton", "LeftStickButton", "RightStickButton", "StartButton",
                    "SelectButton")
PLATFORM_ENUM_NAMES(InputHelper::GamepadSticks, "LeftStick", "RightStick")

namespace InputHelper {
inline std::string_view NameOf(KeyboardCodes code) {
    const auto i = static_cast<std::size_t>(code);
    return i < std::size(platform::EnumNames<KeyboardCodes>::names) ? platform::EnumNames<KeyboardCodes>::names[i]
                                                                    : std::string_view{};
}
inline std::string_view NameOf(GamepadButtons button) {
    const auto i = static_cast<std::size_t>(button);
    return i < std::size(platform::EnumNames<GamepadButtons>::names) ? platform::EnumNames<GamepadButtons>::names[i]
                                                                     : std::string_view{};
}
static_assert(std::size(platform::EnumNames<KeyboardCodes>::names) == kKeyboardCodeCount);
static_assert(std::size(platform::EnumNames<GamepadButtons>::names) == kGamepadButtonCount);
static_assert(static_cast<int>(KeyboardCodes::M) == 28 && static_cast<int>(KeyboardCodes::_0) == 38 &&
              static_cast<int>(KeyboardCodes::RightArrow) == 53);
}  // namespace InputHelper
