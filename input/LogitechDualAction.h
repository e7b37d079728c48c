#pragma once
// The extra gamepad layout: its input report, the decoder from report bytes to controls, and the device
// descriptions it answers to.
//
// The report is 6 bytes: leftStickX, leftStickY, rightStickX, rightStickY, buttons1, buttons2. Axes are
// unsigned bytes read as a fraction 0 to 1 and re-centred to -1 to 1 (y inverted: a small byte is up).
// buttons1 holds the d-pad as a 4-bit hat value (0 up, then clockwise to 7 up-left; 8 and above released)
// and the face buttons One to Four (west, south, east, north); buttons2 holds Five to Ten (shoulders,
// triggers as plain buttons, select, start) and the two stick presses.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/input/DeviceLayout.h"
#include "platform/input/InputTypes.h"
#include "platform/math/Math.h"

namespace platform {
class InputSystem;
}

/// The raw report as it comes from the device.
struct LogitechDualActionHIDInputReport {
    static constexpr std::string_view kFormat = "HID ";
    static constexpr std::size_t kSize = 6;

    std::uint8_t leftStickX = 0x80;
    std::uint8_t leftStickY = 0x80;
    std::uint8_t rightStickX = 0x80;
    std::uint8_t rightStickY = 0x80;
    std::uint8_t buttons1 = 0x08;  ///< d-pad released, no button
    std::uint8_t buttons2 = 0x00;
};

/// A stick with its half axes, each half in [0, 1].
struct DualActionStick {
    platform::Vec2 value{0.0f};  ///< x right, y up, each in [-1, 1]
    float left = 0.0f, right = 0.0f, up = 0.0f, down = 0.0f;
};

/// The controls of one report.
struct DualActionState {
    DualActionStick leftStick;
    DualActionStick rightStick;
    int hat = 8;  ///< 0-7 a direction, 8 released (values 9-15 read as released)
    bool dpadUp = false, dpadRight = false, dpadDown = false, dpadLeft = false;
    bool buttonWest = false;     ///< "One"
    bool buttonSouth = false;    ///< "Two"
    bool buttonEast = false;     ///< "Three"
    bool buttonNorth = false;    ///< "Four"
    bool leftShoulder = false;   ///< "Five"
    bool rightShoulder = false;  ///< "Six"
    bool leftTrigger = false;    ///< "Seven"; also the left trigger axis, 0 or 1
    bool rightTrigger = false;   ///< "Eight"; also the right trigger axis, 0 or 1
    bool select = false;         ///< "Nine"
    bool start = false;          ///< "Ten"
    bool leftStickPress = false;
    bool rightStickPress = false;
};

class LogitechDualAction {
public:
    static constexpr std::string_view kInterface = "HID";
    static constexpr std::string_view kManufacturer = "Logitech";
    static constexpr std::string_view kProduct = "Logitech Dual Action";
    static constexpr int kVendorId = 1133;
    static constexpr int kProductId = 49686;
    static constexpr std::string_view kLayoutName = "LogitechDualAction";

    /// True for a device the layout serves: the HID interface with the maker and product strings, or with the
    /// vendor and product ids.
    static bool Matches(const platform::DeviceDescription& device);
    /// The layout as the input system takes it: both matchers, the report format and size, the decoder and
    /// the button labels.
    static platform::DeviceLayout Layout();
    /// Registers the layout with the input system unless it already has it. Devices added from then on use
    /// it.
    static void Register(platform::InputSystem& input);
    /// The gamepad state of a decoded report, by raw button number.
    static platform::GamepadReport ToGamepadReport(const DualActionState& state);

    /// Reads exactly kSize bytes of format "HID " into out. A report of another size or format is refused
    /// (false, out untouched), so a truncated or foreign report never moves a control.
    static bool ParseReport(std::string_view format, std::span<const std::uint8_t> bytes,
                            LogitechDualActionHIDInputReport& out);
    /// The controls of a report.
    static DualActionState Decode(const LogitechDualActionHIDInputReport& report);
    /// ParseReport then Decode; false (state untouched) for a refused report.
    static bool DecodeReport(std::string_view format, std::span<const std::uint8_t> bytes, DualActionState& state);

    /// A stick axis from its byte: b / 255 re-centred to [-1, 1], inverted for y.
    static float Axis(std::uint8_t b, bool invert);
    /// The display names of the device's ten numbered buttons, "One" to "Ten".
    static const std::array<std::string_view, 10>& ButtonDisplayNames();
};
