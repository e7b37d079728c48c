// Fuzz entry for the gamepad report decoder: any bytes, any length. A report is either refused or decodes to
// controls inside their ranges, with a hat that presses at most two neighbouring directions.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "input/LogitechDualAction.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using fuzz::Check;

void CheckStick(const DualActionStick& s) {
    for (float v : {s.value.x, s.value.y}) Check(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
    for (float h : {s.left, s.right, s.up, s.down}) Check(h >= 0.0f && h <= 1.0f);
    Check(s.left == 0.0f || s.right == 0.0f);
    Check(s.up == 0.0f || s.down == 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    DualActionState state;
    const bool accepted = LogitechDualAction::DecodeReport("HID ", bytes, state);
    Check(accepted == (size == LogitechDualActionHIDInputReport::kSize));
    if (!accepted) return 0;

    CheckStick(state.leftStick);
    CheckStick(state.rightStick);
    Check(state.hat >= 0 && state.hat <= 8);
    const int pressed = int(state.dpadUp) + int(state.dpadDown) + int(state.dpadLeft) + int(state.dpadRight);
    Check(pressed <= 2);
    Check(!(state.dpadUp && state.dpadDown) && !(state.dpadLeft && state.dpadRight));
    Check((state.hat == 8) == (pressed == 0));

    // Decoding is a pure function of the bytes.
    DualActionState again;
    Check(LogitechDualAction::DecodeReport("HID ", bytes, again));
    Check(again.hat == state.hat && again.start == state.start && again.leftStick.value == state.leftStick.value);
    return 0;
}
