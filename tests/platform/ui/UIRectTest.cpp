// Rectangles: anchors, pivots and sizes to world corners, canvas scaling, and transform writes.

#include <gtest/gtest.h>

#include "tests/platform/ui/UIFixture.h"

using namespace platform;

namespace {

class UIRectTest : public testing_support::UIFixture {};

// Corners run clockwise from the lower left: 0 lower-left, 1 upper-left, 2 upper-right, 3
// lower-right. The checks are EXPECTs, so a failure reports all the wrong coordinates at once,
// with the case name from the trace.
void ExpectCorners(const std::array<Vec3, 4>& c, Vec2 lowerLeft, Vec2 upperRight, const std::string& what) {
    SCOPED_TRACE(what);
    const float e = 1e-3f;
    EXPECT_NEAR(c[0].x, lowerLeft.x, e);
    EXPECT_NEAR(c[0].y, lowerLeft.y, e);
    EXPECT_NEAR(c[1].x, lowerLeft.x, e);  // upper-left
    EXPECT_NEAR(c[1].y, upperRight.y, e);
    EXPECT_NEAR(c[2].x, upperRight.x, e);
    EXPECT_NEAR(c[2].y, upperRight.y, e);
    EXPECT_NEAR(c[3].x, upperRight.x, e);  // lower-right
    EXPECT_NEAR(c[3].y, lowerLeft.y, e);
}

TEST_F(UIRectTest, AnchorsPivotAndSizeGiveScreenCorners) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, size, position;
        Vec2 lowerLeft, upperRight;
    };
    // The pivot lands on the anchor point plus the position, and the size spreads around it. For
    // "offset from centre" the pivot is at (960 - 300, 540 + 200) = (660, 740), so a 100 x 50 box
    // starts at (610, 715). For the top-left case the pivot is at (10, 1070), so the box reaches
    // down to y 970.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {910, 515}, {1010, 565}},
        {"offset from centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {-300, 200},
         {610, 715},
         {710, 765}},
        {"stretched with a 10 px margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {10, 10}, {1910, 1070}},
        {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {200, 100}, {10, -10}, {10, 970}, {210, 1070}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 80}, {0, 5}, {0, 5}, {1920, 85}},
        {"right half, pivot right", {0.5f, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {0, 0}, {960, 0}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        SceneObject* o = Element(c.name, nullptr, c.size, c.position, c.anchorMin, c.anchorMax, c.pivot);
        ExpectCorners(o->GetComponent<UIRect>()->WorldCorners(), c.lowerLeft, c.upperRight, c.name);
    }
}

TEST_F(UIRectTest, NestedElementsFollowTheirParentRectangle) {
    SceneObject* panel = Element("Panel", nullptr, {200, 100}, {10, -10}, {0, 1}, {0, 1}, {0, 1});
    // Hangs off the panel's right edge, vertically centred.
    SceneObject* tab = Element("Tab", &panel->GetTransform(), {50, 20}, {0, 0}, {1, 0.5f}, {1, 0.5f}, {0, 0.5f});
    // Fills the panel with a 5-unit inset.
    SceneObject* fill = Element("Fill", &panel->GetTransform(), {-10, -10}, {0, 0}, {0, 0}, {1, 1});
    // The panel covers (10, 970) to (210, 1070). The tab's left-middle pivot sits on the panel's
    // right edge at (210, 1020), so 20 units of height give y 1010 to 1030.
    ExpectCorners(tab->GetComponent<UIRect>()->WorldCorners(), {210, 1010}, {260, 1030}, "tab");
    ExpectCorners(fill->GetComponent<UIRect>()->WorldCorners(), {15, 975}, {205, 1065}, "fill");

    // Growing the panel moves and stretches its children.
    panel->GetComponent<UIRect>()->SetSizeDelta({400, 100});
    // The panel's pivot is its left edge, so 200 more units of width move only the right edge,
    // from 210 to 410. The corners are read with no frame in between, so a size change must reach
    // the children at once.
    ExpectCorners(tab->GetComponent<UIRect>()->WorldCorners(), {410, 1010}, {460, 1030}, "tab after growth");
    ExpectCorners(fill->GetComponent<UIRect>()->WorldCorners(), {15, 975}, {405, 1065}, "fill after growth");
}

TEST_F(UIRectTest, ScaleWithScreenSizeUsesTheWeightedFormula) {
    // The last argument weighs width against height: 0 takes 1920 / 960 = 2, 1 takes 1080 / 540 =
    // 2. Halfway, the ratios 2 and 1 combine as powers, 2^0.5 * 1^0.5, giving the square root of 2
    // and not the average 1.5.
    EXPECT_FLOAT_EQ(UICanvas::ScaleForScreen({1920, 1080}, {960, 540}, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(UICanvas::ScaleForScreen({1920, 1080}, {1920, 540}, 1.0f), 2.0f);
    EXPECT_NEAR(UICanvas::ScaleForScreen({1920, 1080}, {960, 1080}, 0.5f), std::sqrt(2.0f), 1e-5f);
    EXPECT_FLOAT_EQ(UICanvas::ScaleForScreen({1920, 1080}, {0, 1080}, 0.5f), 1.0f);  // no reference: no scale

    canvas_->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas_->referenceResolution = {960, 540};
    SceneObject* o = Element("Box", nullptr, {100, 50});
    // The mode and resolution are plain fields, so a canvas pass is forced before the corners are
    // read. Both screen ratios are 2, so the weight does not matter here: 100 x 50 units become
    // 200 x 100 pixels around (960, 540).
    UICanvas::ForceUpdateCanvases(W());
    ExpectCorners(o->GetComponent<UIRect>()->WorldCorners(), {860, 490}, {1060, 590}, "scaled x2");
    EXPECT_FLOAT_EQ(canvas_->SizeInUnits().x, 960.0f);
}

TEST_F(UIRectTest, ScreenResizeReflowsStretchedElements) {
    // Anchored along the top edge with its pivot there: the width follows the screen and the 40
    // units hang down. At 1280 x 720 that gives y 680 to 720.
    SceneObject* bar = Element("Bar", nullptr, {0, 40}, {0, 0}, {0, 1}, {1, 1}, {0.5f, 1});
    W().GetSystem<Display>().SetScreenSize(1280, 720);
    Frames(1);
    ExpectCorners(bar->GetComponent<UIRect>()->WorldCorners(), {0, 680}, {1280, 720}, "after resize");
}

TEST_F(UIRectTest, MovingTheTransformMovesTheElement) {
    SceneObject* cursor = Element("Cursor", nullptr, {30, 30});
    UIRect* r = cursor->GetComponent<UIRect>();
    // Gameplay moves UI by transform positions in screen pixels.
    cursor->GetTransform().SetPosition({100, 200, 0});
    // Writing the transform must update the anchored position straight away. The anchor is the
    // screen centre, so the result is (-860, -340); without this the next layout pass would put
    // the cursor back.
    EXPECT_NEAR(r->AnchoredPosition().x, 100 - 960, 1e-3f);
    EXPECT_NEAR(r->AnchoredPosition().y, 200 - 540, 1e-3f);
    Frames(1);  // the layout pass keeps the move
    EXPECT_NEAR(cursor->GetTransform().Position().x, 100, 1e-3f);
    ExpectCorners(r->WorldCorners(), {85, 185}, {115, 215}, "moved");
}

TEST_F(UIRectTest, OffsetsAndAxisSizeKeepAnchors) {
    SceneObject* o = Element("Box", nullptr, {100, 50}, {0, 0}, {0, 0}, {1, 1});
    UIRect* r = o->GetComponent<UIRect>();
    // Offsets are measured from the matching anchor corner: the minimum from (0, 0), the maximum
    // from (1920, 1080). The upper-right corner is therefore (1920 - 40, 1080 - 50) = (1880,
    // 1030).
    r->SetOffsetMin({20, 30});
    r->SetOffsetMax({-40, -50});
    ExpectCorners(r->WorldCorners(), {20, 30}, {1880, 1030}, "offsets");
    // The size asked for is the final width, not the size delta. With anchors 1920 apart, a width
    // of 300 means a delta of -1620 while the anchors stay stretched.
    r->SetSizeWithCurrentAnchors(UIAxis::Horizontal, 300);
    EXPECT_FLOAT_EQ(r->Size().x, 300.0f);
    EXPECT_EQ(r->AnchorMin(), (Vec2{0, 0}));
    EXPECT_EQ(r->AnchorMax(), (Vec2{1, 1}));
}

TEST_F(UIRectTest, WorldSpaceCanvasUnderAnOverlayElementSharesScreenSpace) {
    SceneObject* frame = Element("Map Frame", nullptr, {256, 256}, {0, 0}, {1, 0}, {1, 0}, {1, 0});
    SceneObject* placeholder = W().CreateObject("Map Placeholder", &frame->GetTransform());
    auto* inner = placeholder->AddComponent<UICanvas>();
    inner->renderMode = CanvasRenderMode::WorldSpace;
    // The canvas brought this rectangle with it, so it is fetched and not added.
    UIRect* r = placeholder->GetComponent<UIRect>();
    r->SetSizeDelta({512, 512});
    placeholder->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    // The frame's centre is (1792, 128); the placeholder sits there, 512 units at half scale.
    ExpectCorners(r->WorldCorners(), {1664, 0}, {1920, 256}, "placeholder");
    // The point is given in screen pixels although the inner canvas is in world space, because its
    // overlay parent puts it on the screen.
    EXPECT_TRUE(r->ContainsScreenPoint({1700, 30}));
}

// A world-space canvas at the top of the hierarchy (a sign over a prop) stays where its transform puts it,
// with its children around it, and follows the transform when moved; one given an anchored position takes it.
TEST_F(UIRectTest, AWorldSpaceCanvasAtTheTopStaysWhereItsTransformPutsIt) {
    SceneObject* sign = W().CreateObject("Sign");
    sign->GetTransform().SetPosition({-10.5f, 2.8f, 1.5f});
    sign->AddComponent<UICanvas>()->renderMode = CanvasRenderMode::WorldSpace;
    UIRect* board = sign->GetComponent<UIRect>();
    board->SetSizeDelta({2.0f, 1.0f});
    SceneObject* text = W().CreateObject("Text", &sign->GetTransform());
    UIRect* label = text->AddComponent<UIRect>();
    label->SetAnchors({0, 0}, {1, 1});
    label->SetSizeDelta({0, 0});
    Frames(1);
    EXPECT_EQ(sign->GetTransform().Position(), (Vec3{-10.5f, 2.8f, 1.5f}));
    // The label stretches over the 2 x 1 board centred on (-10.5, 2.8), so x runs from -11.5 to
    // -9.5 and y from 2.3 to 3.3. Here the units are world units, not pixels.
    ExpectCorners(label->WorldCorners(), {-11.5f, 2.3f}, {-9.5f, 3.3f}, "the label over the sign");
    EXPECT_EQ(label->WorldCorners()[0].z, 1.5f);

    sign->GetTransform().SetPosition({4.0f, 1.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(sign->GetTransform().Position(), (Vec3{4.0f, 1.0f, 0.0f}));
    // With no parent rectangle the anchored position mirrors the transform's x and y. The block
    // below checks the other direction, where the anchored position is written and the transform
    // follows.
    EXPECT_EQ(board->AnchoredPosition(), (Vec2{4.0f, 1.0f}));

    SceneObject* placed = W().CreateObject("Placed");
    placed->AddComponent<UICanvas>()->renderMode = CanvasRenderMode::WorldSpace;
    placed->GetComponent<UIRect>()->SetAnchoredPosition({3.0f, 2.0f});
    Frames(1);
    EXPECT_EQ(placed->GetTransform().Position(), (Vec3{3.0f, 2.0f, 0.0f}));
}

TEST_F(UIRectTest, ContainsScreenPointIncludesEdgesAndRejectsNonFinite) {
    UIRect* r = Element("Box", nullptr, {100, 50})->GetComponent<UIRect>();
    // The box covers (910, 515) to (1010, 565). Both extreme corners count as inside, and half a
    // pixel to the left is already out.
    EXPECT_TRUE(r->ContainsScreenPoint({910, 515}));
    EXPECT_TRUE(r->ContainsScreenPoint({1010, 565}));
    EXPECT_FALSE(r->ContainsScreenPoint({909.5f, 540}));
    EXPECT_FALSE(r->ContainsScreenPoint({NAN, 540}));

    LogCapture log;
    r->SetAnchoredPosition({INFINITY, 0});
    EXPECT_TRUE(log.Contains("Refused non-finite value"));
    // A refused write leaves the earlier value, here the {0, 0} given by Element.
    EXPECT_EQ(r->AnchoredPosition(), (Vec2{0, 0}));
}

}  // namespace
