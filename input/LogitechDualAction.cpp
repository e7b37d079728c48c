/*
 * Turns the raw HID reports of one gamepad model into the platform's gamepad report and tells the
 * input system how to recognise the pad. Register hands over the result of Layout, whose decode
 * callback sends a report's bytes through DecodeReport (ParseReport for the fields, then Decode
 * for sticks, hat and buttons) and passes the state to ToGamepadReport. No mutable state is kept
 * between reports, so each one is decoded on its own. A report of the wrong format or size is
 * refused before its bytes are interpreted.
 */
#include "input/LogitechDualAction.h"

#include <vector>

#include "platform/input/InputSystem.h"

// The interface must match in every case; after that either the two names or the two ids are
// enough. Layout builds its two matchers from the same pairs, so a change here belongs there too.
bool LogitechDualAction::Matches(const platform::DeviceDescription& device) {
    if (device.interfaceName != kInterface) return false;
    if (device.manufacturer == kManufacturer && device.product == kProduct) return true;
    return device.vendorId == kVendorId && device.productId == kProductId;
}

bool LogitechDualAction::ParseReport(std::string_view format, std::span<const std::uint8_t> bytes,
                                     LogitechDualActionHIDInputReport& out) {
    if (format != LogitechDualActionHIDInputReport::kFormat) return false;
    // The exact size is checked before any indexing, and a refused report leaves out untouched.
    if (bytes.size() != LogitechDualActionHIDInputReport::kSize) return false;
    out.leftStickX = bytes[0];
    out.leftStickY = bytes[1];
    out.rightStickX = bytes[2];
    out.rightStickY = bytes[3];
    out.buttons1 = bytes[4];
    out.buttons2 = bytes[5];
    return true;
}

// Maps 0..255 linearly onto -1..1. No byte gives exactly 0: 127 yields about -0.004 and 128 about
// +0.004, so a test for a centred stick needs a tolerance.
float LogitechDualAction::Axis(std::uint8_t b, bool invert) {
    const float v = static_cast<float>(b) / 255.0f * 2.0f - 1.0f;
    return invert ? -v : v;
}

namespace {

DualActionStick Stick(std::uint8_t x, std::uint8_t y) {
    DualActionStick s;
    // Only y is inverted, so byte 0 becomes +1 and counts as up.
    s.value = platform::Vec2(LogitechDualAction::Axis(x, false), LogitechDualAction::Axis(y, true));
    // The four directions are the one-sided halves of the axes: an x byte of 64 gives about -0.5,
    // hence left 0.5 and right 0.
    s.left = platform::Clamp(-s.value.x, 0.0f, 1.0f);
    s.right = platform::Clamp(s.value.x, 0.0f, 1.0f);
    s.up = platform::Clamp(s.value.y, 0.0f, 1.0f);
    s.down = platform::Clamp(-s.value.y, 0.0f, 1.0f);
    return s;
}

bool Bit(std::uint8_t b, int n) { return ((b >> n) & 1u) != 0; }

}  // namespace

DualActionState LogitechDualAction::Decode(const LogitechDualActionHIDInputReport& report) {
    DualActionState s;
    s.leftStick = Stick(report.leftStickX, report.leftStickY);
    s.rightStick = Stick(report.rightStickX, report.rightStickY);

    // The hat: 0 up, clockwise in eighths; each direction covers its neighbours on both sides, so the
    // diagonals press two directions. 8 (the resting value) and above are released.
    const int hat = report.buttons1 & 0x0F;
    // Values 8 to 15 are all stored as 8, so released has a single representation.
    s.hat = hat <= 7 ? hat : 8;
    if (hat <= 7) {
        // Up spans the wrap-around from 7 to 0 and so needs two tests; hat 7 presses up and left,
        // hat 1 up and right.
        s.dpadUp = hat == 7 || hat <= 1;
        s.dpadRight = hat >= 1 && hat <= 3;
        s.dpadDown = hat >= 3 && hat <= 5;
        s.dpadLeft = hat >= 5 && hat <= 7;
    }

    // The first four buttons share their byte with the hat: 0x28 is South (bit 5) with the hat at
    // rest (8).
    s.buttonWest = Bit(report.buttons1, 4);
    s.buttonSouth = Bit(report.buttons1, 5);
    s.buttonEast = Bit(report.buttons1, 6);
    s.buttonNorth = Bit(report.buttons1, 7);
    s.leftShoulder = Bit(report.buttons2, 0);
    s.rightShoulder = Bit(report.buttons2, 1);
    s.leftTrigger = Bit(report.buttons2, 2);
    s.rightTrigger = Bit(report.buttons2, 3);
    s.select = Bit(report.buttons2, 4);
    s.start = Bit(report.buttons2, 5);
    s.leftStickPress = Bit(report.buttons2, 6);
    s.rightStickPress = Bit(report.buttons2, 7);
    return s;
}

// On failure state keeps its previous contents, because it is assigned only after the report has
// parsed.
bool LogitechDualAction::DecodeReport(std::string_view format, std::span<const std::uint8_t> bytes,
                                      DualActionState& state) {
    LogitechDualActionHIDInputReport report;
    if (!ParseReport(format, bytes, report)) return false;
    state = Decode(report);
    return true;
}

const std::array<std::string_view, 10>& LogitechDualAction::ButtonDisplayNames() {
    static constexpr std::array<std::string_view, 10> kNames{"One", "Two",   "Three", "Four", "Five",
                                                             "Six", "Seven", "Eight", "Nine", "Ten"};
    return kNames;
}

// The hat number and the one-sided stick values are not carried over; the hat travels as the four
// d-pad buttons.
platform::GamepadReport LogitechDualAction::ToGamepadReport(const DualActionState& s) {
    using B = platform::GamepadButton;
    platform::GamepadReport r;
    r.leftStick = s.leftStick.value;
    r.rightStick = s.rightStick.value;
    r.Set(B::West, s.buttonWest);
    r.Set(B::South, s.buttonSouth);
    r.Set(B::East, s.buttonEast);
    r.Set(B::North, s.buttonNorth);
    r.Set(B::LeftShoulder, s.leftShoulder);
    r.Set(B::RightShoulder, s.rightShoulder);
    r.Set(B::LeftTrigger, s.leftTrigger);
    r.Set(B::RightTrigger, s.rightTrigger);
    r.Set(B::Select, s.select);
    r.Set(B::Start, s.start);
    r.Set(B::LeftStickPress, s.leftStickPress);
    r.Set(B::RightStickPress, s.rightStickPress);
    r.Set(B::DpadUp, s.dpadUp);
    r.Set(B::DpadDown, s.dpadDown);
    r.Set(B::DpadLeft, s.dpadLeft);
    r.Set(B::DpadRight, s.dpadRight);
    // The triggers are plain buttons on this pad; as axes they read fully pressed or released.
    r.leftTrigger = s.leftTrigger ? 1.0f : 0.0f;
    r.rightTrigger = s.rightTrigger ? 1.0f : 0.0f;
    return r;
}

platform::DeviceLayout LogitechDualAction::Layout() {
    platform::DeviceLayout layout;
    layout.name = std::string(kLayoutName);
    layout.kind = platform::DeviceKind::Gamepad;
    platform::DeviceMatcher byName;
    byName.interfaceName = std::string(kInterface);
    byName.manufacturer = std::string(kManufacturer);
    byName.product = std::string(kProduct);
    platform::DeviceMatcher byIds;
    byIds.interfaceName = std::string(kInterface);
    byIds.vendorId = kVendorId;
    byIds.productId = kProductId;
    layout.matchers = {byName, byIds};
    layout.format = platform::FourCC("HID ");
    layout.reportSize = LogitechDualActionHIDInputReport::kSize;
    layout.decode = [](const platform::ReportReader& reader, platform::GamepadReport& out) {
        // Checked before the copy loop, which dereferences reader.Byte(i) for every index below
        // kSize.
        if (reader.Size() != LogitechDualActionHIDInputReport::kSize) return false;
        std::uint8_t bytes[LogitechDualActionHIDInputReport::kSize];
        for (std::size_t i = 0; i < LogitechDualActionHIDInputReport::kSize; ++i) bytes[i] = *reader.Byte(i);
        DualActionState state;
        if (!DecodeReport(LogitechDualActionHIDInputReport::kFormat, bytes, state)) return false;
        out = ToGamepadReport(state);
        return true;
    };
    using B = platform::GamepadButton;
    // The order must match ButtonDisplayNames, as the loop pairs them by index: West is "One",
    // Start is "Ten". It also follows the report's bits, from bit 4 of buttons1 to bit 5 of
    // buttons2. Stick presses and the d-pad get no name here.
    const B numbered[10] = {B::West,          B::South,       B::East,         B::North,  B::LeftShoulder,
                            B::RightShoulder, B::LeftTrigger, B::RightTrigger, B::Select, B::Start};
    for (int i = 0; i < 10; ++i)
        layout.displayNames[static_cast<std::size_t>(numbered[i])] =
            std::string(ButtonDisplayNames()[static_cast<std::size_t>(i)]);
    return layout;
}

// Calling this again adds no second copy once the lookup by ids finds a layout of this name. A
// match with a different name does not stop the registration.
void LogitechDualAction::Register(platform::InputSystem& input) {
    platform::DeviceDescription probe;
    probe.kind = platform::DeviceKind::Gamepad;
    probe.interfaceName = std::string(kInterface);
    probe.vendorId = kVendorId;
    probe.productId = kProductId;
    const platform::DeviceLayout* existing = input.FindLayout(probe);
    if (existing != nullptr && existing->name == kLayoutName) return;
    input.RegisterLayout(Layout());
}
