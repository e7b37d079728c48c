#pragma once
// A gamepad worked by code instead of hands: an input source whose sticks, triggers and buttons its owner
// sets between frames. Each sampling delivers what changed as the events a real pad's driver would send
// (added once, then button and axis changes), so the input system, its recordings and everything that reads
// the pad see an ordinary gamepad; a recording of a run it drove replays without it.
//
//   auto pad = std::make_unique<VirtualGamepad>();
//   pad->SetDriver([&](VirtualGamepad& p, long long frame) { p.SetStick(GamepadStick::Left, {0, 1}); });
//   input.SetSource(std::move(pad));
//
// Stick and trigger values are stored at the pad's resolution (steps of 1/256), as a device reports them,
// so that a recorded value reads back exactly.

#include <array>
#include <functional>

#include "platform/input/InputScript.h"

namespace platform {

class VirtualGamepad final : public InputSource {
public:
    /// The device id the pad is added under.
    static constexpr int kDeviceId = InputScript::kFirstGamepad;
    /// Steps of a stick or trigger value per unit.
    static constexpr float kResolution = 256.0f;
    /// What the pad says about itself when it is added.
    static DeviceDescription Description();

    /// Called at every sampling, before the changes are delivered: the place to set this frame's state.
    using Driver = std::function<void(VirtualGamepad&, long long frame)>;
    void SetDriver(Driver driver) { driver_ = std::move(driver); }

    /// A stick's position, each axis in [-1, 1] (y up); longer than 1 is shortened to 1. Non-finite reads 0.
    void SetStick(GamepadStick stick, Vec2 value);
    /// A trigger's pull in [0, 1] (at Gamepad::kTriggerPressPoint and above its button is held).
    void SetTrigger(GamepadStick side, float value);
    void SetButton(GamepadButton button, bool down);
    /// A press and release delivered in one sampling: the button counts as pressed in that frame.
    void Tap(GamepadButton button);

    Vec2 Stick(GamepadStick stick) const;
    float Trigger(GamepadStick side) const;
    bool Button(GamepadButton button) const { return buttons_[Index(button)]; }

    void Poll(long long frame, std::vector<InputEvent>& out) override;

    /// A value rounded to the pad's resolution.
    static float Quantize(float value);

private:
    static std::size_t Index(GamepadButton b) { return static_cast<std::size_t>(b); }
    static constexpr int kAxes = static_cast<int>(GamepadAxis::Count);
    static constexpr int kButtons = static_cast<int>(GamepadButton::Count);

    Driver driver_;
    bool added_ = false;
    std::array<float, kAxes> axes_{};
    std::array<float, kAxes> sentAxes_{};
    std::array<bool, kButtons> buttons_{};
    std::array<bool, kButtons> sentButtons_{};
    std::array<bool, kButtons> taps_{};
};

}  // namespace platform
