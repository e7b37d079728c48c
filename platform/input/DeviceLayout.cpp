/*
 * Matches a device against a layout and turns its raw report into gamepad state. One matching
 * matcher is enough to pick the layout; its decoder then works on a copy of the caller's state,
 * which replaces the original only on success. The axis and hat helpers convert single report
 * values.
 */
#include "platform/input/DeviceLayout.h"

namespace platform {

bool DeviceMatcher::Matches(const DeviceDescription& d) const {
    bool any = false;
    auto check = [&](const auto& want, const auto& have) {
        if (!want) return true;
        any = true;
        return *want == have;
    };
    bool ok = check(interfaceName, d.interfaceName) && check(manufacturer, d.manufacturer) &&
              check(product, d.product) && check(vendorId, d.vendorId) && check(productId, d.productId);
    // Without any, a matcher with no field set would pass every check and claim every device.
    return ok && any;
}

// Byte 0 gives -1 and 255 gives 1, but none gives exactly 0: 127 becomes about -0.004, 128 about
// 0.004.
float AxisFromByte(std::uint8_t b, bool inverted) {
    float v = static_cast<float>(b) / 255.0f * 2.0f - 1.0f;
    return inverted ? -v : v;
}

HatDirections DecodeHat(int value) {
    HatDirections h;
    if (value < 0 || value > 7) return h;  // 8: released; 9-15 are not directions either
    // Diagonals set two directions: 7 is up and left.
    h.up = value == 7 || value == 0 || value == 1;
    h.right = value >= 1 && value <= 3;
    h.down = value >= 3 && value <= 5;
    h.left = value >= 5 && value <= 7;
    return h;
}

bool DeviceLayout::Matches(const DeviceDescription& device) const {
    for (const DeviceMatcher& m : matchers)
        if (m.Matches(device)) return true;
    return false;
}

bool DeviceLayout::Decode(std::span<const std::uint8_t> report, GamepadReport& out, std::string* why) const {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (!decode) return refuse("layout has no decoder");
    if (report.size() < reportSize)
        return refuse("report of " + std::to_string(report.size()) + " bytes, expected " + std::to_string(reportSize));
    // Whatever the decoder leaves unset keeps the caller's earlier value.
    GamepadReport decoded = out;
    if (!decode(ReportReader(report), decoded)) return refuse("malformed report");
    out = decoded;
    return true;
}

}  // namespace platform
