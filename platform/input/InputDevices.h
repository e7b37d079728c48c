#pragma once
// Input devices as the game sees them: keyboard, mouse, gamepads, touchscreen.
//
// The input system owns the devices and updates them once a frame, before anything else runs; every query
// below answers for the current frame. "Pressed" and "released" are true only in the frame the change was
// sampled; a press and a release in the same frame count as a press in that frame, held through it, and
// the release in the next (touches do the same with their phases). A pointer to a
// device is valid until the next frame's sampling; keep ids or controls across frames.

#include <array>
#include <string>
#include <vector>

#include "platform/input/DeviceLayout.h"
#include "platform/input/InputTypes.h"

namespace platform {

class InputSystem;

/// Held flag and the frames of the last press and release. A press and a release sampled in the same
/// frame count as a press in that frame (held through it) and the release in the next, so a quick tap
/// is never lost to code that reads the held state.
struct ButtonState {
    bool held = false;
    bool releasePending = false;  ///< released in the frame it was pressed: released at the next BeginFrame
    long long pressFrame = -1;
    long long releaseFrame = -1;
    void Set(bool down, long long frame) {
        if (down) {
            releasePending = false;
            if (held) return;
            held = true;
            pressFrame = frame;
            return;
        }
        if (!held || releasePending) return;
        if (pressFrame == frame) {
            releasePending = true;
            return;
        }
        held = false;
        releaseFrame = frame;
    }
    /// Called at each sampling, before its events: a release held back from the last frame happens now.
    void BeginFrame(long long frame) {
        if (!releasePending) return;
        releasePending = false;
        held = false;
        releaseFrame = frame;
    }
    bool PressedIn(long long frame) const { return pressFrame == frame; }
    bool ReleasedIn(long long frame) const { return releaseFrame == frame; }
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    int Id() const { return id_; }
    DeviceKind Kind() const { return description_.kind; }
    const DeviceDescription& Description() const { return description_; }
    /// The registered layout that matched the device, or null.
    const DeviceLayout* Layout() const { return layout_; }

protected:
    InputDevice(int id, DeviceDescription d, const long long* frame)
        : id_(id), description_(std::move(d)), frame_(frame) {}
    long long Frame() const { return *frame_; }

private:
    friend class InputSystem;
    int id_;
    DeviceDescription description_;
    const long long* frame_;
    const DeviceLayout* layout_ = nullptr;
};

class Keyboard final : public InputDevice {
public:
    bool Held(Key k) const { return Valid(k) && keys_[Index(k)].held; }
    bool Pressed(Key k) const { return Valid(k) && keys_[Index(k)].PressedIn(Frame()); }
    bool Released(Key k) const { return Valid(k) && keys_[Index(k)].ReleasedIn(Frame()); }
    bool AnyPressed() const;
    /// The control of a key (matches whichever keyboard is connected).
    static ButtonControl Control(Key k) { return {DeviceKind::Keyboard, 0, static_cast<int>(k)}; }

private:
    friend class InputSystem;
    using InputDevice::InputDevice;
    static bool Valid(Key k) { return k != Key::None && static_cast<int>(k) < kKeyCount; }
    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
    std::array<ButtonState, kKeyCount> keys_{};
};

class Mouse final : public InputDevice {
public:
    /// Pixels, origin lower-left, y up.
    Vec2 Position() const { return position_; }
    /// Movement this frame in pixels (y up).
    Vec2 Delta() const { return delta_; }
    /// Wheel movement this frame in notches (y away from the user is positive).
    Vec2 Scroll() const { return scroll_; }
    bool Held(MouseButton b) const { return Valid(b) && buttons_[Index(b)].held; }
    bool Pressed(MouseButton b) const { return Valid(b) && buttons_[Index(b)].PressedIn(Frame()); }
    bool Released(MouseButton b) const { return Valid(b) && buttons_[Index(b)].ReleasedIn(Frame()); }
    static ButtonControl Control(MouseButton b) { return {DeviceKind::Mouse, 0, static_cast<int>(b)}; }

private:
    friend class InputSystem;
    using InputDevice::InputDevice;
    static bool Valid(MouseButton b) { return static_cast<int>(b) < kMouseButtonCount; }
    static std::size_t Index(MouseButton b) { return static_cast<std::size_t>(b); }
    Vec2 position_{0.0f}, delta_{0.0f}, scroll_{0.0f};
    std::array<ButtonState, kMouseButtonCount> buttons_{};
};

class Gamepad final : public InputDevice {
public:
    /// Trigger values at or above this count as the trigger buttons held.
    static constexpr float kTriggerPressPoint = 0.5f;

    bool Held(GamepadButton b) const { return RawHeld(static_cast<int>(b)); }
    bool Pressed(GamepadButton b) const { return RawPressed(static_cast<int>(b)); }
    bool Released(GamepadButton b) const { return RawReleased(static_cast<int>(b)); }
    /// Raw joystick button numbers 0-19 (see InputTypes.h); false outside that range.
    bool RawHeld(int n) const { return Valid(n) && buttons_[static_cast<std::size_t>(n)].held; }
    bool RawPressed(int n) const { return Valid(n) && buttons_[static_cast<std::size_t>(n)].PressedIn(Frame()); }
    bool RawReleased(int n) const { return Valid(n) && buttons_[static_cast<std::size_t>(n)].ReleasedIn(Frame()); }
    /// [-1, 1] on each axis, y up, no dead zone added.
    Vec2 LeftStick() const { return left_; }
    Vec2 RightStick() const { return right_; }
    Vec2 Stick(GamepadStick s) const { return s == GamepadStick::Left ? left_ : right_; }
    /// [0, 1].
    float LeftTrigger() const { return leftTrigger_; }
    float RightTrigger() const { return rightTrigger_; }
    /// The d-pad as a vector with components -1, 0 or 1.
    Vec2 Dpad() const;

    ButtonControl Control(GamepadButton b) const { return RawControl(static_cast<int>(b)); }
    /// Unattached for a number outside 0-19.
    ButtonControl RawControl(int n) const {
        return Valid(n) ? ButtonControl{DeviceKind::Gamepad, Id(), n} : ButtonControl{};
    }
    StickControl StickOf(GamepadStick s) const { return {Id(), s}; }
    /// The device's own label of a raw button ("One"), or the button's name, or "" for an unnamed one.
    std::string DisplayName(int n) const;

private:
    friend class InputSystem;
    using InputDevice::InputDevice;
    static bool Valid(int n) { return n >= 0 && n < kGamepadRawButtons; }
    void SetAxis(GamepadAxis axis, float value);
    void Apply(const GamepadReport& report);
    std::array<ButtonState, kGamepadRawButtons> buttons_{};
    Vec2 left_{0.0f}, right_{0.0f};
    float leftTrigger_ = 0.0f, rightTrigger_ = 0.0f;
};

class Touchscreen final : public InputDevice {
public:
    /// Taps closer than this (seconds of unscaled time, pixels) to the previous tap's end count up.
    static constexpr double kTapInterval = 0.3;
    static constexpr float kTapDistance = 40.0f;

    /// This frame's touches in the order the fingers came down. A touch that ended or was cancelled is
    /// listed once more, in the frame it ended, with that phase.
    const std::vector<Touch>& Touches() const { return touches_; }
    const Touch* Find(int touchId) const;

private:
    friend class InputSystem;
    using InputDevice::InputDevice;
    struct Finger {
        Touch touch;
        Vec2 lastFramePosition{0.0f};
        bool beganThisFrame = false;
        bool movedThisFrame = false;
        std::optional<TouchPhase> pendingEnd;  ///< ended after beginning in the same frame: next frame
    };
    void BeginFrame();
    void Apply(const InputEvent& e, double now);
    void EndFrame(double now);
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    Vec2 lastTapPosition_{0.0f};
    double lastTapEnd_ = -1e9;
    int lastTapCount_ = 0;
};

}  // namespace platform
