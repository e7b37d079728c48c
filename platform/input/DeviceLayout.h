#pragma once
// Device layouts: how the input system recognises a particular device and reads its raw reports.
//
// A layout names the devices it is for by matchers (interface, manufacturer, product, vendor and product
// id; a matcher holds when every field it sets equals the device's), the size and format of its input
// report, and a decoder that turns a report into gamepad state. Decoders read through ReportReader, which
// cannot reach past the end of the report; a report shorter than the layout's size is rejected before
// the decoder sees it, and a decoder may refuse a malformed report by returning false. A refused report
// changes nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/input/InputTypes.h"

namespace platform {

/// A four-character format code, as in FourCC("HID ").
constexpr std::uint32_t FourCC(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

struct DeviceMatcher {
    std::optional<std::string> interfaceName;
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
    std::optional<int> vendorId;
    std::optional<int> productId;
    /// True when every field that is set equals the device's. A matcher with no field set matches nothing.
    bool Matches(const DeviceDescription& device) const;
};

/// Bounds-checked view of one report.
class ReportReader {
public:
    explicit ReportReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Size() const { return bytes_.size(); }
    /// The byte at offset, or nothing past the end.
    std::optional<std::uint8_t> Byte(std::size_t offset) const {
        if (offset >= bytes_.size()) return std::nullopt;
        return bytes_[offset];
    }
    /// Bit (0 = least significant) of the byte at offset; nothing past the end or for bit > 7.
    std::optional<bool> Bit(std::size_t offset, int bit) const {
        auto b = Byte(offset);
        if (!b || bit < 0 || bit > 7) return std::nullopt;
        return ((*b >> bit) & 1u) != 0;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

/// Gamepad state as a layout decodes it from one report.
struct GamepadReport {
    std::array<bool, kGamepadRawButtons> buttons{};  ///< by raw button number
    Vec2 leftStick{0.0f};                            ///< [-1, 1], y up
    Vec2 rightStick{0.0f};
    float leftTrigger = 0.0f;  ///< [0, 1]
    float rightTrigger = 0.0f;
    void Set(GamepadButton b, bool down) { buttons[static_cast<std::size_t>(b)] = down; }
};

/// An unsigned byte as an axis: b / 255 re-centred to [-1, 1]; inverted flips the sign (a small byte is up).
float AxisFromByte(std::uint8_t b, bool inverted = false);

/// The directions of a 4-bit hat switch: 0 up, then clockwise in eighths to 7 up-left; 8 and above
/// (up to 15) mean released.
struct HatDirections {
    bool up = false, right = false, down = false, left = false;
};
HatDirections DecodeHat(int value);

struct DeviceLayout {
    std::string name;
    DeviceKind kind = DeviceKind::Gamepad;
    std::vector<DeviceMatcher> matchers;
    std::uint32_t format = 0;    ///< report format code (FourCC)
    std::size_t reportSize = 0;  ///< a report must hold at least this many bytes
    /// Fills out from the report; false refuses the report (malformed).
    std::function<bool(const ReportReader&, GamepadReport& out)> decode;
    /// Display names of raw buttons, where the device prints its own labels ("One", "Two", ...).
    std::array<std::string, kGamepadRawButtons> displayNames{};

    bool Matches(const DeviceDescription& device) const;
    /// Decodes a report: false (out untouched) when it is shorter than reportSize, there is no decoder,
    /// or the decoder refuses it. why, when given, receives the reason.
    bool Decode(std::span<const std::uint8_t> report, GamepadReport& out, std::string* why = nullptr) const;
};

}  // namespace platform
