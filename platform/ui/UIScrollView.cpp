/*
 * Scrolls by measuring the content's bounds in the viewport's local space and shifting the
 * content's anchored position. Drags, wheel turns and normalised positions all end in MoveContent,
 * which clamps the shift and converts it to the units of the content's parent. No scroll position
 * is stored: it is worked out from the two rectangles whenever it is needed.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

UIRect* UIScrollView::Viewport() const {
    if (UIRect* v = viewport.Get()) return v;
    return Owner().GetComponent<UIRect>();
}

// The content's corners go through world space into an axis-aligned box, so a scaled or rotated
// content still gets bounds comparable with view. On false the outputs must not be used.
bool UIScrollView::Measure(UILocalRect& bounds, UILocalRect& view) const {
    UIRect* c = content.Get();
    UIRect* v = Viewport();
    if (c == nullptr || v == nullptr) return false;
    view = v->Rect();
    auto corners = c->WorldCorners();
    const Transform& vt = v->Owner().GetTransform();
    Vec2 lo{INFINITY}, hi{-INFINITY};
    for (const Vec3& w : corners) {
        Vec3 p = vt.InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return IsFinite(lo) && IsFinite(hi);
}

Vec2 UIScrollView::NormalizedPosition() const {
    UILocalRect b, v;
    if (!Measure(b, v)) return Vec2{0.0f};
    Vec2 out{0.0f};
    for (int i = 0; i < 2; ++i) {
        float hidden = b.Size()[i] - v.Size()[i];
        // Content 300 long in a viewport of 100 hides 200; with its lower edge 50 below the
        // viewport's, this gives 50 / 200 = 0.25. Content that fits reads as 0.
        out[i] = hidden > 0.0f ? Clamp01((v.Min()[i] - b.Min()[i]) / hidden) : 0.0f;
    }
    return out;
}

void UIScrollView::SetAxis(int axis, float value) {
    if (!IsFinite(value)) {
        Log::Error("UI", "<color=red>Refused non-finite scroll position</color> [" + Owner().Name() + "]");
        return;
    }
    UILocalRect b, v;
    if (!Measure(b, v)) return;
    float hidden = b.Size()[axis] - v.Size()[axis];
    if (hidden <= 0.0f) return;
    // The inverse of NormalizedPosition: with 200 hidden, a value of 0.25 puts the content's lower
    // edge 50 below the viewport's.
    float wantMin = v.Min()[axis] - Clamp01(value) * hidden;
    Vec2 delta{0.0f};
    delta[axis] = wantMin - b.Min()[axis];
    MoveContent(delta);
}

void UIScrollView::SetNormalizedPosition(Vec2 p) {
    SetAxis(0, p.x);
    SetAxis(1, p.y);
}
void UIScrollView::SetHorizontalNormalizedPosition(float x) { SetAxis(0, x); }
void UIScrollView::SetVerticalNormalizedPosition(float y) { SetAxis(1, y); }

void UIScrollView::MoveContent(Vec2 delta) {
    UIRect* c = content.Get();
    UIRect* v = Viewport();
    if (c == nullptr || v == nullptr || !IsFinite(delta)) return;
    UILocalRect b, view;
    if (!Measure(b, view)) return;
    // Keep the content covering the viewport along each axis where it is larger, else pinned to its start.
    for (int i = 0; i < 2; ++i) {
        float hidden = b.Size()[i] - view.Size()[i];
        // With the viewport's edge at 0 and 200 hidden, the content's edge may lie in [-200, 0]:
        // from -50, a delta of 80 is cut to 50. An axis with zero delta is clamped too, so content
        // found outside its range is brought back.
        float lo = view.Min()[i] - std::max(hidden, 0.0f), hi = view.Min()[i];
        float target = std::clamp(b.Min()[i] + delta[i], std::min(lo, hi), std::max(lo, hi));
        if (hidden <= 0.0f) target = b.Min()[i];
        delta[i] = target - b.Min()[i];
    }
    // Viewport units to the units of the content's parent.
    Vec3 world = v->Owner().GetTransform().TransformVector({delta.x, delta.y, 0.0f});
    const Transform* parent = c->Owner().GetTransform().Parent();
    // The anchored position is in the parent's units, which may be scaled differently from the
    // viewport's.
    Vec3 local = parent ? parent->InverseTransformVector(world) : world;
    c->SetAnchoredPosition(c->AnchoredPosition() + Vec2{local.x, local.y});
}

std::uint32_t UIScrollView::HandledEvents() const {
    // Only Drag and Scroll move the content; OnUIEvent returns early for the other two.
    return Bit(UIEventKind::BeginDrag) | Bit(UIEventKind::Drag) | Bit(UIEventKind::EndDrag) | Bit(UIEventKind::Scroll);
}

void UIScrollView::OnUIEvent(UIEventKind kind, const PointerEventData& data) {
    UIRect* v = Viewport();
    if (v == nullptr) return;
    Vec2 move{0.0f};
    if (kind == UIEventKind::Drag) {
        // The pointer's delta is in pixels, so the canvas scale is divided out: at scale 2, a drag
        // of 10 pixels moves the content 5 units.
        Vec3 local = v->Owner().GetTransform().InverseTransformVector({data.delta.x, data.delta.y, 0.0f});
        move = {local.x, local.y};
    } else if (kind == UIEventKind::Scroll) {
        // The wheel turned away from the player shows what lies above: the content moves down.
        move = Vec2{data.scrollDelta.x, -data.scrollDelta.y} * scrollSensitivity;
    } else {
        return;
    }
    // The axis switches limit pointer input only; the normalised setters go past them.
    if (!horizontal) move.x = 0.0f;
    if (!vertical) move.y = 0.0f;
    MoveContent(move);
}

}  // namespace platform
