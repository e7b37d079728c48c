#pragma once
// Layout groups place the active child rectangles of their object in a row, a column or a grid. They run
// in the UI's layout pass (every frame before input routing and before drawing) and on
// ForceRebuild / UICanvas::ForceUpdateCanvases. Children are anchored at the group's upper-left corner.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"

namespace platform {

struct UIPadding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;  ///< canvas units
    static void Describe(auto& f) {
        f.Field("left", &UIPadding::left)
            .Field("right", &UIPadding::right)
            .Field("top", &UIPadding::top)
            .Field("bottom", &UIPadding::bottom);
    }
};

/// Leaves its object out of its parent's layout group.
class UILayoutIgnore final : public Component {
    PLATFORM_COMPONENT(UILayoutIgnore)
};

class UILayoutGroup : public Component {
public:
    static constexpr std::string_view kTypeName = "UILayoutGroup";

    UIPadding padding;
    float spacing = 0.0f;  ///< canvas units between children
    TextAlignment childAlignment = TextAlignment::UpperLeft;
    /// The group sets the children's size along an axis: with force-expand they share the free space,
    /// otherwise they keep their own size.
    bool controlChildWidth = false;
    bool controlChildHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    static void Describe(auto& f) {
        f.Field("padding", &UILayoutGroup::padding)
            .Field("spacing", &UILayoutGroup::spacing)
            .Field("childAlignment", &UILayoutGroup::childAlignment)
            .Field("controlChildWidth", &UILayoutGroup::controlChildWidth)
            .Field("controlChildHeight", &UILayoutGroup::controlChildHeight)
            .Field("childForceExpandWidth", &UILayoutGroup::childForceExpandWidth)
            .Field("childForceExpandHeight", &UILayoutGroup::childForceExpandHeight)
            .template Requires<UIRect>();
    }

    /// Sets the children's anchors, sizes and positions from the group's rectangle as last placed; the
    /// children's transforms follow when they are next updated (ForceRebuild does both).
    virtual void Arrange() = 0;
    /// One top-down pass over root and everything active below it: each rectangle is placed, then its
    /// layout groups arrange its children, then the children are placed. O(elements).
    static void ForceRebuild(UIRect& root);

protected:
    /// The active child rectangles the group places, in order, into out (cleared first).
    void LayoutChildren(std::vector<UIRect*>& out) const;
    /// The group's size as last placed.
    Vec2 GroupSize() const;
    /// A child's own size in this group, before the group sets it.
    Vec2 ChildSize(const UIRect& child) const;
    /// Puts child's rectangle with its upper-left corner at (left, top) of the group (offsets from the
    /// group's upper-left corner, down positive) and the given size.
    void Place(UIRect& child, float left, float top, Vec2 size) const;
    /// Fractions (0, 0.5, 1) of free space before the block, along x and along y (from the top).
    Vec2 AlignmentFractions() const;
};

class UIHorizontalLayout final : public UILayoutGroup {
    PLATFORM_COMPONENT(UIHorizontalLayout)
    static void Describe(auto& f) { UILayoutGroup::Describe(f); }
    void Arrange() override;
};

class UIVerticalLayout final : public UILayoutGroup {
    PLATFORM_COMPONENT(UIVerticalLayout)
    static void Describe(auto& f) { UILayoutGroup::Describe(f); }
    void Arrange() override;
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class UIGridLayout final : public UILayoutGroup {
    PLATFORM_COMPONENT(UIGridLayout)

    Vec2 cellSize{100.0f, 100.0f};
    Vec2 cellSpacing{0.0f, 0.0f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;  ///< [Limit: >= 1]

    static void Describe(auto& f) {
        UILayoutGroup::Describe(f);
        f.Field("cellSize", &UIGridLayout::cellSize)
            .Field("cellSpacing", &UIGridLayout::cellSpacing)
            .Field("constraint", &UIGridLayout::constraint)
            .Field("constraintCount", &UIGridLayout::constraintCount)
            .AtLeast(1);
    }
    /// Columns used for count children with the group's current width.
    int Columns(int count) const;
    void Arrange() override;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::GridConstraint, "Flexible", "FixedColumnCount", "FixedRowCount")
