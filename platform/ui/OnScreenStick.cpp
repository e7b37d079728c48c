/*
 * Turns pointer events into a knob position and a stick value. A press records the pointer, where
 * it went down and where the knob rested; drags are measured from that record, and a release
 * restores it. pointerId_ ties the steps together: while it is set, events from other pointers are
 * ignored.
 */
#include "platform/ui/OnScreenStick.h"

#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"

namespace platform {

std::uint32_t OnScreenStick::HandledEvents() const {
    return Bit(UIEventKind::PointerDown) | Bit(UIEventKind::PointerUp) | Bit(UIEventKind::BeginDrag) |
           Bit(UIEventKind::Drag) | Bit(UIEventKind::EndDrag);
}

void OnScreenStick::OnUIEvent(UIEventKind kind, const PointerEventData& data) {
    switch (kind) {
        case UIEventKind::PointerDown:
            if (pointerId_) return;  // one finger at a time
            pointerId_ = data.pointerId;
            pressScreen_ = data.position;
            start_ = GetComponent<UIRect>()->AnchoredPosition();
            value_ = Vec2{0.0f};
            break;
        case UIEventKind::BeginDrag:
        case UIEventKind::Drag:
            // An empty pointerId_ equals no number, so a drag without a press does nothing.
            if (pointerId_ == data.pointerId) Follow(data.position);
            break;
        case UIEventKind::PointerUp:
        case UIEventKind::EndDrag:
            // When both events arrive for one gesture, the first clears pointerId_ and the second
            // no longer matches.
            if (pointerId_ == data.pointerId) Release();
            break;
        default: break;
    }
}

void OnScreenStick::Follow(Vec2 screen) {
    UIRect* rect = GetComponent<UIRect>();
    if (rect == nullptr || !IsFinite(screen)) return;
    // Screen pixels to the units of the knob's parent (the canvas scale).
    Vec2 moved = screen - pressScreen_;
    const Transform* parent = Owner().GetTransform().Parent();
    Vec3 local = parent ? parent->InverseTransformVector({moved.x, moved.y, 0.0f}) : Vec3{moved.x, moved.y, 0.0f};
    float range = movementRange > 0.0f && IsFinite(movementRange) ? movementRange : 0.0f;
    if (range <= 0.0f) {
        value_ = Vec2{0.0f};
        return;
    }
    // With range 50, an offset of (60, 80) has length 100 and is cut to (30, 40), giving the value
    // (0.6, 0.8).
    Vec2 offset = ClampLength(Vec2{local.x, local.y}, range);
    rect->SetAnchoredPosition(start_ + offset);
    value_ = offset / range;
}

void OnScreenStick::Release() {
    pointerId_.reset();
    value_ = Vec2{0.0f};
    if (UIRect* rect = GetComponent<UIRect>()) rect->SetAnchoredPosition(start_);
}

void OnScreenStick::OnDisable() {
    // start_ is set only by a press, so releasing an unheld stick could move the knob to an
    // outdated position.
    if (pointerId_) Release();
}

void RegisterInputTypes() { TypeOf<OnScreenStick>(); }

}  // namespace platform
