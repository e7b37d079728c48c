/*
 * Turns input enumerators into readable names and back, and builds input events with just the
 * fields their type uses filled in. Each enum has a table of names whose position is the
 * enumerator's numeric value, and two small templates do the lookups: one indexes a table, the
 * other searches it. The event builders all start from a default InputEvent, set type and device,
 * then add their payload. Nothing here keeps state, so the functions can be called in any order.
 */
#include "platform/input/InputTypes.h"

namespace platform {

namespace {

// Indexed by the value of Key, so the order must follow the enum exactly: entry 0 is "None", entry
// 1 is "A", entry 27 is "Digit0".
constexpr std::string_view kKeyNames[] = {
    "None",        "A",
    "B",           "C",
    "D",           "E",
    "F",           "G",
    "H",           "I",
    "J",           "K",
    "L",           "M",
    "N",           "O",
    "P",           "Q",
    "R",           "S",
    "T",           "U",
    "V",           "W",
    "X",           "Y",
    "Z",           "Digit0",
    "Digit1",      "Digit2",
    "Digit3",      "Digit4",
    "Digit5",      "Digit6",
    "Digit7",      "Digit8",
    "Digit9",      "F1",
    "F2",          "F3",
    "F4",          "F5",
    "F6",          "F7",
    "F8",          "F9",
    "F10",         "F11",
    "F12",         "UpArrow",
    "DownArrow",   "LeftArrow",
    "RightArrow",  "Space",
    "Escape",      "Return",
    "Tab",         "Backspace",
    "Delete",      "Insert",
    "Home",        "End",
    "PageUp",      "PageDown",
    "LeftShift",   "RightShift",
    "LeftControl", "RightControl",
    "LeftAlt",     "RightAlt",
    "Minus",       "Equals",
    "LeftBracket", "RightBracket",
    "Semicolon",   "Quote",
    "Comma",       "Period",
    "Slash",       "Backslash",
    "Backquote",   "CapsLock",
    "KeypadEnter", "Pause",
};
// Catches a key added without a name, but only by count; two swapped entries would still compile
// and give wrong names both ways.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count), "one name per key");

// The position here is also the raw button number, so "South" is 0 and "RightTrigger" is 15. The
// extra raw buttons 16-19 have no entry.
constexpr std::string_view kGamepadButtonNames[] = {
    "South",    "East",      "West",           "North",           "LeftShoulder", "RightShoulder",
    "Select",   "Start",     "LeftStickPress", "RightStickPress", "DpadUp",       "DpadDown",
    "DpadLeft", "DpadRight", "LeftTrigger",    "RightTrigger",
};
static_assert(std::size(kGamepadButtonNames) == static_cast<std::size_t>(GamepadButton::Count));

// "LeftTrigger" and "RightTrigger" are button names as well, so a name alone doesn't tell an axis
// from a button; the caller picks the lookup.
constexpr std::string_view kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kAxisNames) == static_cast<std::size_t>(GamepadAxis::Count));

// This enum and the next two have no Count to check against, so the tables must be kept in step by
// hand. An enumerator appended without a name reads as "?".
constexpr std::string_view kDeviceKindNames[] = {"None", "Keyboard", "Mouse", "Gamepad", "Touchscreen"};
constexpr std::string_view kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Cancelled"};
constexpr std::string_view kEventTypeNames[] = {"DeviceAdded", "DeviceRemoved", "Key",   "MouseMove",
                                                "MouseButton", "MouseScroll",   "Touch", "GamepadButton",
                                                "GamepadAxis", "DeviceReport"};

// Linear search for an exact, case-sensitive match; the index found is the enumerator, so "B" in
// the key table gives 2 and "b" gives nothing. An empty name matches no entry.
template <class E, std::size_t N>
std::optional<E> FromName(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// Values past the table, such as Key::Count, give "?" instead of reading out of bounds. No table
// holds "?", so it doesn't convert back. The views point at string literals and stay valid for the
// whole run.
template <std::size_t N>
std::string_view NameOf(const std::string_view (&names)[N], std::size_t i) {
    return i < N ? names[i] : std::string_view("?");
}

}  // namespace

std::string_view KeyName(Key key) { return NameOf(kKeyNames, static_cast<std::size_t>(key)); }
// "None" is a known name and yields Key::None, which differs from the empty result for an unknown
// name.
std::optional<Key> KeyFromName(std::string_view name) { return FromName<Key>(kKeyNames, name); }
std::string_view GamepadButtonName(GamepadButton b) { return NameOf(kGamepadButtonNames, static_cast<std::size_t>(b)); }
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    return FromName<GamepadButton>(kGamepadButtonNames, name);
}
std::string_view GamepadAxisName(GamepadAxis a) { return NameOf(kAxisNames, static_cast<std::size_t>(a)); }
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    return FromName<GamepadAxis>(kAxisNames, name);
}
std::string_view DeviceKindName(DeviceKind k) { return NameOf(kDeviceKindNames, static_cast<std::size_t>(k)); }
std::optional<DeviceKind> DeviceKindFromName(std::string_view name) {
    return FromName<DeviceKind>(kDeviceKindNames, name);
}
std::string_view TouchPhaseName(TouchPhase p) { return NameOf(kPhaseNames, static_cast<std::size_t>(p)); }
std::string_view InputEventTypeName(InputEventType t) { return NameOf(kEventTypeNames, static_cast<std::size_t>(t)); }

// Like the other builders, it leaves unused fields at their defaults. InputEvent's equality
// compares every field, so two events built from the same arguments compare equal.
InputEvent InputEvent::Added(int device, DeviceDescription description) {
    InputEvent e;
    e.type = InputEventType::DeviceAdded;
    e.device = device;
    e.description = std::move(description);
    return e;
}
InputEvent InputEvent::Removed(int device) {
    InputEvent e;
    e.type = InputEventType::DeviceRemoved;
    e.device = device;
    return e;
}
// The key travels as its number in code: Key::A becomes 1.
InputEvent InputEvent::KeyChange(int device, Key key, bool down) {
    InputEvent e;
    e.type = InputEventType::Key;
    e.device = device;
    e.code = static_cast<int>(key);
    e.down = down;
    return e;
}
InputEvent InputEvent::MouseMoveTo(int device, Vec2 position, Vec2 movement) {
    InputEvent e;
    e.type = InputEventType::MouseMove;
    e.device = device;
    e.value = position;
    e.value2 = movement;
    return e;
}
InputEvent InputEvent::MouseButtonChange(int device, MouseButton button, bool down) {
    InputEvent e;
    e.type = InputEventType::MouseButton;
    e.device = device;
    e.code = static_cast<int>(button);
    e.down = down;
    return e;
}
InputEvent InputEvent::Scroll(int device, Vec2 notches) {
    InputEvent e;
    e.type = InputEventType::MouseScroll;
    e.device = device;
    e.value = notches;
    return e;
}
InputEvent InputEvent::TouchChange(int device, int touchId, TouchPhase phase, Vec2 position) {
    InputEvent e;
    e.type = InputEventType::Touch;
    e.device = device;
    e.touchId = touchId;
    e.phase = phase;
    e.value = position;
    return e;
}
// Takes a plain number rather than a GamepadButton because raw buttons 16-19 have no enumerator.
// The range isn't checked here.
InputEvent InputEvent::PadButton(int device, int rawButton, bool down) {
    InputEvent e;
    e.type = InputEventType::GamepadButton;
    e.device = device;
    e.code = rawButton;
    e.down = down;
    return e;
}
// code says which axis moved and the reading goes into axis, not into value, which is a Vec2.
InputEvent InputEvent::PadAxis(int device, GamepadAxis axis, float value) {
    InputEvent e;
    e.type = InputEventType::GamepadAxis;
    e.device = device;
    e.code = static_cast<int>(axis);
    e.axis = value;
    return e;
}
// The bytes are taken by value and moved on, so a caller that passes a temporary or moves its
// vector in avoids a copy.
InputEvent InputEvent::Report(int device, std::vector<std::uint8_t> bytes) {
    InputEvent e;
    e.type = InputEventType::DeviceReport;
    e.device = device;
    e.report = std::move(bytes);
    return e;
}

}  // namespace platform
