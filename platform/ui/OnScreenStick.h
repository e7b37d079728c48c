#pragma once
// An on-screen stick: a UI element (the knob) that a finger or the mouse drags within a circle around
// where it started. Its value is the knob's offset divided by the movement range, a vector within the
// unit circle, x right and y up; it returns to zero, and the knob to its start, when the pointer lifts or
// the touch is cancelled.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UIPointer.h"
#include "platform/ui/UIRect.h"

namespace platform {

class OnScreenStick final : public Component, public UIEventHandler {
    PLATFORM_COMPONENT(OnScreenStick)

    float movementRange = 50.0f;  ///< canvas units the knob may travel from its start. [Limit: > 0]

    static void Describe(auto& f) {
        f.Field("movementRange", &OnScreenStick::movementRange).Above(0).template Requires<UIRect>();
    }

    Vec2 Value() const { return value_; }
    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    /// A pointer is holding the stick.
    bool Held() const { return pointerId_.has_value(); }

    std::uint32_t HandledEvents() const override;
    void OnUIEvent(UIEventKind kind, const PointerEventData& data) override;
    bool UseDragThreshold() const override { return false; }
    void OnDisable() override;

private:
    void Follow(Vec2 screen);
    void Release();

    std::optional<int> pointerId_;
    Vec2 pressScreen_{0.0f};
    Vec2 start_{0.0f};  ///< knob's anchored position when pressed
    Vec2 value_{0.0f};
};

}  // namespace platform
