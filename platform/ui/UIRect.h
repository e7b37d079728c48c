#pragma once
// The rectangle of a UI element, placed inside its parent's rectangle by anchors.
//
// Anchors (min, max) are fractions of the parent rectangle; the element's size is the anchors' span of the
// parent plus sizeDelta, and its pivot (a fraction of its own rectangle) sits at the anchor point plus
// anchoredPosition. All of these are in the canvas's units; on a screen-overlay canvas one unit is one
// screen pixel times the canvas scale, and world positions are screen pixels (origin lower-left, y up).
//
// The element's transform holds the result: its local x, y is the pivot relative to the parent's pivot.
// Writing the transform's position moves the element (anchoredPosition follows), so code that moves UI
// objects by their transform keeps working. The UI updates transforms every frame before input routing
// and before drawing; queries below bring the element and its parents up to date first.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

class Camera;
class UICanvas;

/// A rectangle relative to an element's pivot, in its local units.
struct UILocalRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 Size() const { return {width, height}; }
    /// Edges included.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

enum class UIAxis { Horizontal, Vertical };

class UIRect final : public Component {
    PLATFORM_COMPONENT(UIRect)

    static void Describe(auto& f) {
        f.Field("anchorMin", &UIRect::anchorMin_)
            .Field("anchorMax", &UIRect::anchorMax_)
            .Field("pivot", &UIRect::pivot_)
            .Field("sizeDelta", &UIRect::sizeDelta_)
            .Field("anchoredPosition", &UIRect::anchoredPosition_)
            .SingleInstance();
    }

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 AnchoredPosition() const;
    /// Non-finite values are refused with a log line; the element keeps its old value.
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    /// Lower-left corner relative to the lower-left anchor, and upper-right relative to the upper-right one.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    /// Makes the element size units long along axis, keeping its anchors.
    void SetSizeWithCurrentAnchors(UIAxis axis, float size);

    /// The element's rectangle relative to its pivot, in local units.
    UILocalRect Rect() const;
    Vec2 Size() const { return Rect().Size(); }
    /// Corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> WorldCorners() const;
    /// The centre of the rectangle in world space.
    Vec3 WorldCenter() const;
    /// True when the screen point (pixels) falls on the rectangle. Elements of a screen-overlay canvas need
    /// no camera; a world-space canvas is seen through camera (null: not hit).
    bool ContainsScreenPoint(Vec2 screen, const Camera* camera = nullptr) const;

    /// The rectangle of the parent object, or null when the parent has none (or there is no parent).
    UIRect* ParentRect() const;
    /// The nearest canvas on this object or above it, and the topmost one.
    UICanvas* Canvas() const;
    UICanvas* RootCanvas() const;

    /// Brings the transforms of this element and its parents up to date.
    void UpdateLayout() const;
    /// Updates this element and everything below it (parents must be up to date).
    void UpdateTree();
    /// Places this element alone from its parent's placed rectangle (the parent must be up to date).
    void PlaceFromParent() { Sync(); }

    /// The hit test used by the event system: the root canvas's mode given by the caller, and no layout
    /// update beyond placing an element that has never been placed (setters place at once, and the UI pass
    /// runs every frame).
    bool HitTest(Vec2 screen, const Camera* camera, bool overlay) const;

    /// The rectangle on object, found by exact type (cheaper than a cast search), or null.
    static UIRect* Of(const SceneObject& object);

private:
    friend class UILayoutGroup;
    friend class UISystem;
    void Sync();
    /// Layout groups set a child's anchors, size and position here without per-setter updates; the pass
    /// places the child right after.
    void SetFromLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta, Vec2 anchoredPosition);
    /// The size this element has inside a parent of parentSize.
    Vec2 SizeInParent(Vec2 parentSize) const { return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_; }
    /// Current size as of the last update.
    Vec2 PlacedSize() const { return size_; }
    /// The UI pass below this (already placed) element: its layout groups arrange, then each active child
    /// is placed and the same happens below it.
    void LayoutBelow();
    void SyncChildren();
    static bool Check(Vec2 v, const char* what);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    Vec2 anchoredPosition_{0.0f, 0.0f};
    bool written_ = false;
    Vec2 lastWritten_{0.0f};
    Vec2 size_{0.0f};  ///< size as of the last update, for parents placing their children
    // The parent's rectangle as last found, valid while the parent transform is the same one.
    mutable const Transform* parentSeen_ = nullptr;
    mutable Handle<UIRect> parentRect_;
};

}  // namespace platform
