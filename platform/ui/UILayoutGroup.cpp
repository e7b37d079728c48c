/*
 * Places child rectangles in a column, a row or a grid. Each Arrange collects the children, works
 * out their sizes and the free space inside the padding, and hands every child to Place, which
 * stores new anchors, size and position in the child's rectangle. The group's own size is read as
 * last placed, so a group must be placed before it arranges; ForceRebuild updates root first for
 * that reason. The working lists are shared by the groups on a thread, so their contents last only
 * until the next Arrange.
 */
#include "platform/ui/UILayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace platform {

namespace {

/// The lists one Arrange works in, kept for their capacity: the layout pass runs every frame, and placing a
/// child calls nothing that could arrange again.
struct ArrangeLists {
    std::vector<UIRect*> kids;
    std::vector<Vec2> own;
    std::vector<float> sizes;
};

ArrangeLists& Lists() {
    thread_local ArrangeLists lists;
    return lists;
}

}  // namespace

void UILayoutGroup::LayoutChildren(std::vector<UIRect*>& out) const {
    out.clear();
    const TypeInfo& ignore = TypeOf<UILayoutIgnore>();
    for (Transform* t : Owner().GetTransform().Children()) {
        SceneObject& o = t->Owner();
        if (!o.ActiveSelf() || o.IsDestroyed()) continue;
        UIRect* rect = nullptr;
        bool ignored = false;
        for (const auto& c : o.Components()) {
            if (c->IsDestroyed()) continue;
            const TypeInfo* type = &c->Type();
            if (type == &ignore)
                ignored = true;
            else if (type == &TypeOf<UIRect>())
                rect = static_cast<UIRect*>(c.get());
        }
        // Decided after the whole component list, as the ignore marker may come after the
        // rectangle.
        if (rect != nullptr && !ignored) out.push_back(rect);
    }
}

Vec2 UILayoutGroup::GroupSize() const {
    const UIRect* r = UIRect::Of(Owner());
    return r ? r->PlacedSize() : Vec2{0.0f};
}

Vec2 UILayoutGroup::ChildSize(const UIRect& child) const { return child.SizeInParent(GroupSize()); }

void UILayoutGroup::Place(UIRect& child, float left, float top, Vec2 size) const {
    // Anchored at the group's upper-left corner: the anchor point is that corner.
    Vec2 pivot = child.Pivot();
    // The position is that of the pivot, with y up, while top counts down. For left 10, top 20,
    // size 100 x 40 and a centred pivot it is (10 + 50, -20 - 20) = (60, -40).
    Vec2 position{left + pivot.x * size.x, -top - (1.0f - pivot.y) * size.y};
    child.SetFromLayout({0.0f, 1.0f}, {0.0f, 1.0f}, size, position);
}

// Relies on TextAlignment listing three columns per row, top row first: MiddleRight is 5, so x is
// 5 % 3 * 0.5 = 1 and y is 5 / 3 * 0.5 = 0.5.
Vec2 UILayoutGroup::AlignmentFractions() const {
    int a = static_cast<int>(childAlignment);
    return {static_cast<float>(a % 3) * 0.5f, static_cast<float>(a / 3) * 0.5f};
}

void UILayoutGroup::ForceRebuild(UIRect& root) {
    root.UpdateLayout();
    root.LayoutBelow();
}

namespace {

/// Sizes along the main axis: own sizes, or an equal share of the free space when the group controls and
/// expands them.
void MainSizes(const std::vector<Vec2>& own, int axis, bool control, bool expand, float available, float spacing,
               std::vector<float>& sizes) {
    sizes.clear();
    for (Vec2 v : own) sizes.push_back(v[axis]);
    if (control && expand && !own.empty()) {
        // Three children in 320 units with spacing 10 get (320 - 20) / 3 = 100 each. Spacing wider
        // than the space would make the share negative, hence the clamp below.
        float share = (available - spacing * static_cast<float>(own.size() - 1)) / static_cast<float>(own.size());
        std::fill(sizes.begin(), sizes.end(), std::max(0.0f, share));
    }
}

}  // namespace

void UIVerticalLayout::Arrange() {
    auto& [kids, own, heights] = Lists();
    LayoutChildren(kids);
    // Also keeps kids.size() - 1 below from wrapping round.
    if (kids.empty()) return;
    Vec2 group = GroupSize();
    float innerW = group.x - padding.left - padding.right;
    float innerH = group.y - padding.top - padding.bottom;
    own.clear();
    for (UIRect* r : kids) own.push_back(ChildSize(*r));
    MainSizes(own, 1, controlChildHeight, childForceExpandHeight, innerH, spacing, heights);
    float total = spacing * static_cast<float>(kids.size() - 1);
    for (float h : heights) total += h;
    Vec2 align = AlignmentFractions();
    // Free space of 80 at a middle alignment starts the column 40 below the padding. A column too
    // tall for the group has no free space, so it starts at the padding and runs over the bottom.
    float top = padding.top + std::max(0.0f, innerH - total) * align.y;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Width is stretched only when both flags are set; otherwise each child keeps its own and
        // is aligned by itself on the next line.
        float w = controlChildWidth && childForceExpandWidth ? innerW : own[i].x;
        float left = padding.left + std::max(0.0f, innerW - w) * align.x;
        Place(*kids[i], left, top, {w, heights[i]});
        top += heights[i] + spacing;
    }
}

void UIHorizontalLayout::Arrange() {
    auto& [kids, own, widths] = Lists();
    LayoutChildren(kids);
    if (kids.empty()) return;
    Vec2 group = GroupSize();
    float innerW = group.x - padding.left - padding.right;
    float innerH = group.y - padding.top - padding.bottom;
    own.clear();
    for (UIRect* r : kids) own.push_back(ChildSize(*r));
    MainSizes(own, 0, controlChildWidth, childForceExpandWidth, innerW, spacing, widths);
    float total = spacing * static_cast<float>(kids.size() - 1);
    for (float w : widths) total += w;
    Vec2 align = AlignmentFractions();
    float left = padding.left + std::max(0.0f, innerW - total) * align.x;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        float h = controlChildHeight && childForceExpandHeight ? innerH : own[i].y;
        float top = padding.top + std::max(0.0f, innerH - h) * align.y;
        Place(*kids[i], left, top, {widths[i], h});
        left += widths[i] + spacing;
    }
}

int UIGridLayout::Columns(int count) const {
    int n = std::max(1, constraintCount);
    switch (constraint) {
        case GridConstraint::FixedColumnCount: return n;
        // Rounds up: 7 children in 3 rows need 3 columns. The row count is an upper bound, as 4
        // children in 3 rows give 2 columns and so only 2 rows.
        case GridConstraint::FixedRowCount: return std::max(1, (count + n - 1) / n);
        case GridConstraint::Flexible: break;
    }
    float inner = GroupSize().x - padding.left - padding.right;
    float step = cellSize.x + cellSpacing.x;
    // Written as a negation so that a NaN step is caught along with zero and negative ones.
    if (!(step > 0.0f) || !IsFinite(inner)) return 1;
    // n columns have n - 1 gaps, so one gap is added to the width: cells of 100 with gaps of 10 in
    // 320 give 330 / 110 = 3. The small term keeps rounding from losing a column that just fits.
    return std::max(1, static_cast<int>(std::floor((inner + cellSpacing.x) / step + 1e-4f)));
}

void UIGridLayout::Arrange() {
    std::vector<UIRect*>& kids = Lists().kids;
    LayoutChildren(kids);
    if (kids.empty()) return;
    int count = static_cast<int>(kids.size());
    // Columns without children are dropped, so that the alignment below centres the block that is
    // really filled.
    int cols = std::min(Columns(count), count);
    int rows = (count + cols - 1) / cols;
    Vec2 group = GroupSize();
    float blockW = cols * cellSize.x + (cols - 1) * cellSpacing.x;
    float blockH = rows * cellSize.y + (rows - 1) * cellSpacing.y;
    Vec2 align = AlignmentFractions();
    float left0 = padding.left + std::max(0.0f, group.x - padding.left - padding.right - blockW) * align.x;
    float top0 = padding.top + std::max(0.0f, group.y - padding.top - padding.bottom - blockH) * align.y;
    for (int i = 0; i < count; ++i) {
        int c = i % cols, r = i / cols;
        Place(*kids[static_cast<std::size_t>(i)], left0 + c * (cellSize.x + cellSpacing.x),
              top0 + r * (cellSize.y + cellSpacing.y), cellSize);
    }
}

}  // namespace platform
