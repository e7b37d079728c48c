#include "input/LogitechDualAction.h"

bool LogitechDualAction::Matches(const DeviceDescription& device) {
    if (device.interfaceName != kInterface) return false;
    if (device.manufacturer == kManufacturer && device.product == kProduct) return true;
    return device.vendorId == kVendorId && device.productId == kProductId;
}

bool LogitechDualAction::ParseReport(std::string_view format, std::span<const std::uint8_t> bytes,
                                     LogitechDualActionHIDInputReport& out) {
    if (format != LogitechDualActionHIDInputReport::kFormat) return false;
    if (bytes.size() != LogitechDualActionHIDInputReport::kSize) return false;
    out.leftStickX = bytes[0];
    out.leftStickY = bytes[1];
    out.rightStickX = bytes[2];
    out.rightStickY = bytes[3];
    out.buttons1 = bytes[4];
    out.buttons2 = bytes[5];
    return true;
}

float LogitechDualAction::Axis(std::uint8_t b, bool invert) {
    const float v = static_cast<float>(b) / 255.0f * 2.0f - 1.0f;
    return invert ? -v : v;
}

namespace {

DualActionStick Stick(std::uint8_t x, std::uint8_t y) {
    DualActionStick s;
    s.value = platform::Vec2(LogitechDualAction::Axis(x, false), LogitechDualAction::Axis(y, true));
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
    s.hat = hat <= 7 ? hat : 8;
    if (hat <= 7) {
        s.dpadUp = hat == 7 || hat <= 1;
        s.dpadRight = hat >= 1 && hat <= 3;
        s.dpadDown = hat >= 3 && hat <= 5;
        s.dpadLeft = hat >= 5 && hat <= 7;
    }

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
