/*
 * Keeps the per-frame state of the keyboard, gamepads and touchscreen. Button changes are stored
 * with the current frame number, so a press is found by comparing frames. Touches take three steps
 * in order: BeginFrame drops ended fingers and resets the per-frame flags, Apply takes each event,
 * and EndFrame works out phase and delta and rebuilds the list that Touches and Find read.
 */
#include "platform/input/InputDevices.h"

#include <algorithm>

namespace platform {

bool Keyboard::AnyPressed() const {
    return std::any_of(keys_.begin(), keys_.end(), [&](const ButtonState& s) { return s.PressedIn(Frame()); });
}

Vec2 Gamepad::Dpad() const {
    auto held = [&](GamepadButton b) { return Held(b) ? 1.0f : 0.0f; };
    // Opposite directions held together cancel to 0.
    return {held(GamepadButton::DpadRight) - held(GamepadButton::DpadLeft),
            held(GamepadButton::DpadUp) - held(GamepadButton::DpadDown)};
}

std::string Gamepad::DisplayName(int n) const {
    if (!Valid(n)) return {};
    if (const DeviceLayout* layout = Layout()) {
        const std::string& own = layout->displayNames[static_cast<std::size_t>(n)];
        if (!own.empty()) return own;
    }
    if (n < static_cast<int>(GamepadButton::Count))
        return std::string(GamepadButtonName(static_cast<GamepadButton>(n)));
    return {};
}

void Gamepad::SetAxis(GamepadAxis axis, float value) {
    // A non-finite value leaves the axis, and a trigger's button, as they were; Apply resets them
    // to 0 instead.
    if (!IsFinite(value)) return;
    switch (axis) {
        case GamepadAxis::LeftX: left_.x = Clamp(value, -1.0f, 1.0f); break;
        case GamepadAxis::LeftY: left_.y = Clamp(value, -1.0f, 1.0f); break;
        case GamepadAxis::RightX: right_.x = Clamp(value, -1.0f, 1.0f); break;
        case GamepadAxis::RightY: right_.y = Clamp(value, -1.0f, 1.0f); break;
        case GamepadAxis::LeftTrigger:
            leftTrigger_ = Clamp01(value);
            // The trigger drives its button too. Set ignores a repeated state, so a steady pull
            // through 0.5, 0.7 and 0.9 gives one press.
            buttons_[static_cast<std::size_t>(GamepadButton::LeftTrigger)].Set(leftTrigger_ >= kTriggerPressPoint,
                                                                               Frame());
            break;
        case GamepadAxis::RightTrigger:
            rightTrigger_ = Clamp01(value);
            buttons_[static_cast<std::size_t>(GamepadButton::RightTrigger)].Set(rightTrigger_ >= kTriggerPressPoint,
                                                                                Frame());
            break;
        case GamepadAxis::Count: break;
    }
}

void Gamepad::Apply(const GamepadReport& r) {
    // Trigger buttons come from the report's own flags here, not from the press point as in
    // SetAxis.
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i].Set(r.buttons[i], Frame());
    auto clampStick = [](Vec2 v) {
        return IsFinite(v) ? Vec2{Clamp(v.x, -1.0f, 1.0f), Clamp(v.y, -1.0f, 1.0f)} : Vec2{0.0f};
    };
    left_ = clampStick(r.leftStick);
    right_ = clampStick(r.rightStick);
    leftTrigger_ = IsFinite(r.leftTrigger) ? Clamp01(r.leftTrigger) : 0.0f;
    rightTrigger_ = IsFinite(r.rightTrigger) ? Clamp01(r.rightTrigger) : 0.0f;
}

// The pointer lasts until EndFrame rebuilds the list. If an ended touch and a new one share an id
// in one frame, the older is found.
const Touch* Touchscreen::Find(int touchId) const {
    for (const Touch& t : touches_)
        if (t.id == touchId) return &t;
    return nullptr;
}

void Touchscreen::BeginFrame() {
    // Runs before the held-back ends are applied below; the other way round, a touch that began
    // and ended in one frame would be erased before its end was ever listed.
    std::erase_if(fingers_, [](const Finger& f) { return f.touch.Ending(); });
    for (Finger& f : fingers_) {
        f.beganThisFrame = false;
        f.movedThisFrame = false;
        f.lastFramePosition = f.touch.position;
        if (f.pendingEnd) {
            f.touch.phase = *f.pendingEnd;
            f.pendingEnd.reset();
        }
    }
}

void Touchscreen::Apply(const InputEvent& e, double now) {
    if (!IsFinite(e.value)) return;
    auto active = [&]() -> Finger* {
        // A finger that has ended, or whose end is held back, no longer takes events, so its id
        // can begin again in the same frame as a new finger.
        for (Finger& f : fingers_)
            if (f.touch.id == e.touchId && !f.touch.Ending() && !f.pendingEnd) return &f;
        return nullptr;
    };
    switch (e.phase) {
        case TouchPhase::Began: {
            if (active() != nullptr) return;  // a finger that is already down cannot begin again
            Finger f;
            f.touch.id = e.touchId;
            f.touch.phase = TouchPhase::Began;
            f.touch.position = f.touch.startPosition = f.lastFramePosition = e.value;
            // After a tap with count 1 ends at 2.0 s, a touch 10 pixels away gets count 2 at 2.2
            // s, but 1 at 2.4 s.
            bool quick = now - lastTapEnd_ <= kTapInterval && Distance(e.value, lastTapPosition_) <= kTapDistance;
            f.touch.tapCount = quick ? lastTapCount_ + 1 : 1;
            f.beganThisFrame = true;
            fingers_.push_back(f);
            break;
        }
        case TouchPhase::Moved:
            if (Finger* f = active()) {
                f->touch.position = e.value;
                f->movedThisFrame = true;
            }
            break;
        case TouchPhase::Stationary: break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (Finger* f = active()) {
                f->touch.position = e.value;
                if (f->beganThisFrame)
                    f->pendingEnd = e.phase;  // both phases are seen: began now, the end next frame
                else
                    f->touch.phase = e.phase;
                lastTapEnd_ = now;
                lastTapPosition_ = e.value;
                lastTapCount_ = f->touch.tapCount;
            }
            break;
    }
}

void Touchscreen::EndFrame(double /*now*/) {
    touches_.clear();
    for (Finger& f : fingers_) {
        // Measured from the position at the start of the frame, so several moves in one frame add
        // up.
        f.touch.delta = f.beganThisFrame ? Vec2{0.0f} : f.touch.position - f.lastFramePosition;
        if (f.beganThisFrame) {
            f.touch.phase = TouchPhase::Began;
        } else if (!f.touch.Ending()) {
            // A finger that moved and came back to the same place within the frame counts as
            // stationary.
            bool moved = f.movedThisFrame && (f.touch.delta.x != 0.0f || f.touch.delta.y != 0.0f);
            f.touch.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        touches_.push_back(f.touch);
    }
}

}  // namespace platform
