/*
 * Turns stick, trigger and button values set by code into gamepad events. The setters store the
 * current state, and nothing goes out until Poll compares it with what was last sent and appends
 * the differences. Taps are kept apart from held buttons, since a press and release between two
 * polls would leave no difference to find.
 */
#include "platform/input/VirtualGamepad.h"

#include <cmath>

namespace platform {

DeviceDescription VirtualGamepad::Description() {
    DeviceDescription d;
    d.kind = DeviceKind::Gamepad;
    d.interfaceName = "Virtual";
    d.product = "Virtual Gamepad";
    return d;
}

float VirtualGamepad::Quantize(float value) {
    if (!std::isfinite(value)) return 0.0f;
    return std::round(Clamp(value, -1.0f, 1.0f) * kResolution) / kResolution;
}

void VirtualGamepad::SetStick(GamepadStick stick, Vec2 value) {
    if (!IsFinite(value)) value = Vec2{0.0f};
    const float length = Length(value);
    // Dividing both axes keeps the direction: {3, 4} becomes {0.6, 0.8}, stored as 154/256 and
    // 205/256.
    if (length > 1.0f) value /= length;
    const bool left = stick == GamepadStick::Left;
    axes_[static_cast<std::size_t>(left ? GamepadAxis::LeftX : GamepadAxis::RightX)] = Quantize(value.x);
    axes_[static_cast<std::size_t>(left ? GamepadAxis::LeftY : GamepadAxis::RightY)] = Quantize(value.y);
}

void VirtualGamepad::SetTrigger(GamepadStick side, float value) {
    const GamepadAxis axis = side == GamepadStick::Left ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger;
    // Infinity has to be caught before Clamp01, which would turn it into a full pull of 1.
    axes_[static_cast<std::size_t>(axis)] = Quantize(std::isfinite(value) ? Clamp01(value) : 0.0f);
}

void VirtualGamepad::SetButton(GamepadButton button, bool down) {
    if (button == GamepadButton::Count) return;
    buttons_[Index(button)] = down;
}

void VirtualGamepad::Tap(GamepadButton button) {
    if (button == GamepadButton::Count) return;
    taps_[Index(button)] = true;
}

Vec2 VirtualGamepad::Stick(GamepadStick stick) const {
    const bool left = stick == GamepadStick::Left;
    return Vec2{axes_[static_cast<std::size_t>(left ? GamepadAxis::LeftX : GamepadAxis::RightX)],
                axes_[static_cast<std::size_t>(left ? GamepadAxis::LeftY : GamepadAxis::RightY)]};
}

float VirtualGamepad::Trigger(GamepadStick side) const {
    return axes_[static_cast<std::size_t>(side == GamepadStick::Left ? GamepadAxis::LeftTrigger
                                                                     : GamepadAxis::RightTrigger)];
}

void VirtualGamepad::Poll(long long frame, std::vector<InputEvent>& out) {
    if (!added_) {
        added_ = true;
        out.push_back(InputEvent::Added(kDeviceId, Description()));
    }
    // Runs before the comparison, so what the driver sets goes out in this same sampling.
    if (driver_) driver_(*this, frame);
    for (int i = 0; i < kButtons; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // The pair is sent only if the button is up and was last sent as up; sentButtons_ stays
        // false, matching the release. Otherwise the tap is dropped in favour of the ordinary
        // change.
        if (taps_[n] && !buttons_[n] && !sentButtons_[n]) {
            out.push_back(InputEvent::PadButton(kDeviceId, i, true));
            out.push_back(InputEvent::PadButton(kDeviceId, i, false));
        } else if (buttons_[n] != sentButtons_[n]) {
            out.push_back(InputEvent::PadButton(kDeviceId, i, buttons_[n]));
            sentButtons_[n] = buttons_[n];
        }
        taps_[n] = false;
    }
    for (int i = 0; i < kAxes; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // Exact comparison works because stored values are quantised and never NaN: 0.5 and then
        // 0.501 both store 128/256, so no second event follows.
        if (axes_[n] == sentAxes_[n]) continue;
        out.push_back(InputEvent::PadAxis(kDeviceId, static_cast<GamepadAxis>(i), axes_[n]));
        sentAxes_[n] = axes_[n];
    }
}

}  // namespace platform
