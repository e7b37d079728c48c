#pragma once
// A scroll view: a content rectangle moved inside a viewport rectangle, by dragging, the mouse wheel or
// by code through the normalised position (0 = left / bottom, 1 = right / top, clamped to [0, 1]). The
// content never leaves the viewport's range.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UIPointer.h"
#include "platform/ui/UIRect.h"

namespace platform {

class UIScrollView final : public Component, public UIEventHandler {
    PLATFORM_COMPONENT(UIScrollView)

    Handle<UIRect> content;
    /// The visible area; the scroll view's own rectangle when empty.
    Handle<UIRect> viewport;
    bool horizontal = true;
    bool vertical = true;
    float scrollSensitivity = 20.0f;  ///< canvas units per wheel notch

    static void Describe(auto& f) {
        f.Field("content", &UIScrollView::content)
            .Field("viewport", &UIScrollView::viewport)
            .Field("horizontal", &UIScrollView::horizontal)
            .Field("vertical", &UIScrollView::vertical)
            .Field("scrollSensitivity", &UIScrollView::scrollSensitivity)
            .template Requires<UIRect>();
    }

    UIRect* Viewport() const;
    Vec2 NormalizedPosition() const;
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    /// Values are clamped to [0, 1]; non-finite ones are refused with a log line. An axis whose content
    /// fits inside the viewport does not move.
    void SetNormalizedPosition(Vec2 position);
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);

    std::uint32_t HandledEvents() const override;
    void OnUIEvent(UIEventKind kind, const PointerEventData& data) override;

private:
    /// Content bounds and viewport rectangle, both in the viewport's local units.
    bool Measure(UILocalRect& contentBounds, UILocalRect& view) const;
    void SetAxis(int axis, float value);
    /// Moves the content by delta (viewport units), kept inside the scroll range.
    void MoveContent(Vec2 delta);
};

}  // namespace platform
