// The 2D layer over the world: rectangles, fills, clipping, text and the debug overlay.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/render/DebugOverlay.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;

// The cleared background as it is read back, against which drawn pixels are told apart.
const Color32 kBlack(0, 0, 0, 255);

class ScreenTest : public RenderFixture {
protected:
    // Starts a frame with no world drawn, so that whatever is not black comes from the screen
    // layer.
    void Begin() { renderer_->BeginFrame(RenderCamera{}, Color::Black()); }
    // Pictures run top to bottom; the screen layer's y runs up from the bottom.
    static int Row(int screenY) { return kHeight - 1 - screenY; }
};

TEST_F(ScreenTest, RectangleUsesLowerLeftOriginOverTheWorld) {
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -3), Vec3(0)), Color::Black());
    renderer_->DrawBox(glm::scale(Mat4(1.0f), Vec3(10.0f)), Color(0, 0, 1));  // world fills the view
    RectStyle style;
    style.color = Color(1, 0, 0);
    // The rectangle is 10 wide and 8 high. The probes at (12, 2) and (2, 10) lie just past its
    // right and top edges, so a wrong origin or swapped sides would show.
    renderer_->DrawRect(ScreenRect{0, 0, 10, 8}, style);
    const RgbaImage img = Finish();
    EXPECT_TRUE(Near(img.At(2, Row(2)), Color32(255, 0, 0, 255))) << "inside, near the lower-left corner";
    EXPECT_TRUE(Near(img.At(12, Row(2)), Color32(0, 0, 255, 255))) << "right of it: the world";
    EXPECT_TRUE(Near(img.At(2, Row(10)), Color32(0, 0, 255, 255))) << "above it: the world";
}

TEST_F(ScreenTest, AlphaIsClampedAndBlends) {
    struct Case {
        float alpha;
        // Half-transparent grey over black gives 0.5 x 0.5 = 0.25, or 64 of 255; opaque grey gives
        // 128.
        Color32 expected;
    };
    // Grey 0.5 over black: alpha above 1 draws opaque, below 0 draws nothing.
    for (const Case& c :
         {Case{0.5f, Color32(64, 64, 64)}, Case{3.0f, Color32(128, 128, 128)}, Case{-2.0f, Color32(0, 0, 0)}}) {
        // Each case needs its own cleared frame, otherwise it would blend with the result of the
        // one before.
        Begin();
        RectStyle style;
        style.color = Color(0.5f, 0.5f, 0.5f, c.alpha);
        renderer_->DrawRect(ScreenRect{0, 0, kWidth, kHeight}, style);
        EXPECT_TRUE(Near(Finish().At(kWidth / 2, kHeight / 2), c.expected)) << "alpha " << c.alpha;
    }
}

TEST_F(ScreenTest, FillsCoverTheFilledPartOnly) {
    struct Case {
        const char* name;
        RectFill method;
        int origin;
        bool clockwise;
        // screen points (x, y) expected inside / outside the fill of amount 0.5 over the whole target
        Vec2 inside, outside;
    };
    const float w = kWidth, h = kHeight;
    // Opposite origins or directions share the same two probe points with their roles exchanged,
    // so a fill that ignored either setting would fail one case of the pair.
    const Case cases[] = {
        {"horizontal from left", RectFill::Horizontal, 0, true, {w * 0.25f, h * 0.5f}, {w * 0.75f, h * 0.5f}},
        {"horizontal from right", RectFill::Horizontal, 1, true, {w * 0.75f, h * 0.5f}, {w * 0.25f, h * 0.5f}},
        {"vertical from bottom", RectFill::Vertical, 0, true, {w * 0.5f, h * 0.25f}, {w * 0.5f, h * 0.75f}},
        {"vertical from top", RectFill::Vertical, 1, true, {w * 0.5f, h * 0.75f}, {w * 0.5f, h * 0.25f}},
        // Half a turn clockwise from the top covers the right half.
        {"radial from top clockwise", RectFill::Radial360, 2, true, {w * 0.8f, h * 0.5f}, {w * 0.2f, h * 0.5f}},
        {"radial from top anticlockwise", RectFill::Radial360, 2, false, {w * 0.2f, h * 0.5f}, {w * 0.8f, h * 0.5f}},
        // Half a turn clockwise from the bottom covers the left half.
        {"radial from bottom clockwise", RectFill::Radial360, 0, true, {w * 0.2f, h * 0.5f}, {w * 0.8f, h * 0.5f}},
    };
    for (const Case& c : cases) {
        Begin();
        // The colour keeps its default, which the inside check expects to be white.
        RectStyle style;
        style.fill = c.method;
        style.fillOrigin = c.origin;
        style.fillClockwise = c.clockwise;
        style.fillAmount = 0.5f;
        renderer_->DrawRect(ScreenRect{0, 0, w, h}, style);
        const RgbaImage img = Finish();
        // The points are given in screen coordinates, so y goes through Row before the picture is
        // read.
        EXPECT_TRUE(Near(img.At(int(c.inside.x), Row(int(c.inside.y))), Color32(255, 255, 255))) << c.name;
        EXPECT_TRUE(Near(img.At(int(c.outside.x), Row(int(c.outside.y))), kBlack)) << c.name;
    }
}

TEST_F(ScreenTest, TexturedRectShowsThePictureUpright) {
    // Two rows of different colours are the smallest picture that can reveal a vertical flip.
    RgbaImage pic(1, 2);
    pic.Set(0, 0, Color32(255, 0, 0));  // top row
    pic.Set(0, 1, Color32(0, 255, 0));
    const TextureId tex = renderer_->CreateTexture(pic, false);
    Begin();
    RectStyle style;
    style.texture = tex;
    renderer_->DrawRect(ScreenRect{0, 0, kWidth, kHeight}, style);
    const RgbaImage img = Finish();
    // These are picture rows, counted from the top, so Row is not used. Both probes stay close to
    // the ends, far from the middle where the two colours meet.
    EXPECT_TRUE(Near(img.At(kWidth / 2, 2), Color32(255, 0, 0, 255))) << "top of the screen";
    EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight - 3), Color32(0, 255, 0, 255))) << "bottom of the screen";
}

TEST_F(ScreenTest, ClipsNestAndPopRestores) {
    Begin();
    RectStyle red;
    red.color = Color(1, 0, 0);
    renderer_->PushClip(ScreenRect{0, 0, 32, 48});
    renderer_->PushClip(ScreenRect{16, 0, 48, 24});  // intersected with the outer clip: x 16..32, y 0..24
    // The rectangle asks for the whole target, so what remains visible shows the clip alone.
    renderer_->DrawRect(ScreenRect{0, 0, kWidth, kHeight}, red);
    renderer_->PopClip();
    renderer_->PopClip();
    RectStyle green;
    green.color = Color(0, 1, 0);
    // This corner lies outside both clips, so it appears only if both pops took effect.
    renderer_->DrawRect(ScreenRect{60, 44, 4, 4}, green);  // unclipped again
    const RgbaImage img = Finish();
    EXPECT_TRUE(Near(img.At(20, Row(10)), Color32(255, 0, 0, 255)));
    // x = 10 is inside the outer clip but not the inner one, and x = 40 below is inside the inner
    // but not the outer. Both must be black, which tells an intersection from either clip used
    // alone.
    EXPECT_TRUE(Near(img.At(10, Row(10)), kBlack)) << "left of the inner clip";
    EXPECT_TRUE(Near(img.At(40, Row(10)), kBlack)) << "right of the outer clip";
    EXPECT_TRUE(Near(img.At(20, Row(30)), kBlack)) << "above the inner clip";
    EXPECT_TRUE(Near(img.At(62, Row(46)), Color32(0, 255, 0, 255)));
    // The two pushes are already matched by two pops, so one more finds no clip left. It must be
    // reported in the log, and the capture has to exist before the call to see the message.
    LogCapture log;
    renderer_->PopClip();
    EXPECT_TRUE(log.Contains("PopClip without PushClip"));
}

// Text checks on a 160 x 60 target, skipped where the default font cannot be loaded.
class TextTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before going on. The same holds after Remake.
        if (IsSkipped()) return;
        Remake(160, 60);
        if (IsSkipped()) return;
        if (!renderer_->DefaultFont().Valid()) GTEST_SKIP() << "the system font is not installed";
    }
    // Draws one text in a frame of its own and returns the box around the pixels that stand out
    // from black. Its rows count from the top of the picture, unlike those of rect.
    PixelBox Draw(std::string_view text, const ScreenRect& rect, TextStyle style) {
        renderer_->BeginFrame(RenderCamera{}, Color::Black());
        renderer_->DrawText(text, rect, style);
        return Differing(Finish(), kBlack, 40);
    }
    // The height of the current target. Row and kHeight do not follow a Remake, so text tests
    // convert rows with this.
    int H() const { return context_->Height(); }
};

TEST_F(TextTest, LabelInksOnlyItsBoxInItsColour) {
    TextStyle style;
    style.size = 20;
    style.color = Color(1, 1, 0);
    // The steps of Draw are spelled out because the picture itself is needed below for the
    // colours, not only its box.
    renderer_->BeginFrame(RenderCamera{}, Color::Black());
    renderer_->DrawText("Kills 12", ScreenRect{10, 10, 140, 40}, style);
    const RgbaImage img = Finish();
    const PixelBox box = Differing(img, kBlack, 40);
    // The box means nothing without inked pixels, so the test stops here if there are none.
    ASSERT_GT(box.count, 60) << "text drew nothing";
    // Picture rows: the box spans y 10..50 from the bottom, rows H-50..H-10 from the top.
    EXPECT_GE(box.minX, 10);
    EXPECT_LE(box.maxX, 150);
    EXPECT_GE(box.minY, H() - 50);
    EXPECT_LE(box.maxY, H() - 10);
    // Fully covered glyph pixels carry the colour: red and green high, blue low.
    int yellow = 0;
    for (int y = box.minY; y <= box.maxY; ++y)
        for (int x = box.minX; x <= box.maxX; ++x) {
            const Color32 p = img.At(x, y);
            // The strict limits pass over the blended pixels at the edges of the glyphs, which are
            // darker than the text colour.
            if (p.r > 240 && p.g > 240 && p.b < 16) ++yellow;
        }
    EXPECT_GT(yellow, 20);
    // Measured width agrees with the inked width.
    const Vec2 size = renderer_->MeasureText("Kills 12", {}, 20);
    // The measure may include blank space at the sides of the text, which leaves no ink, hence the
    // 4 pixels of room.
    EXPECT_NEAR(size.x, box.maxX - box.minX + 1, 4.0f);
}

TEST_F(TextTest, AlignmentPlacesTheBlock) {
    const ScreenRect rect{0, 0, 160, 60};
    TextStyle style;
    style.size = 16;
    struct Case {
        TextAlignH h;
        TextAlignV v;
        int column;  // -1 left, 0 centre, 1 right
        int row;     // -1 top, 0 middle, 1 bottom (picture rows)
    };
    for (const Case& c :
         {Case{TextAlignH::Left, TextAlignV::Top, -1, -1}, Case{TextAlignH::Center, TextAlignV::Middle, 0, 0},
          Case{TextAlignH::Right, TextAlignV::Bottom, 1, 1}}) {
        style.alignH = c.h;
        style.alignV = c.v;
        const PixelBox box = Draw("Ready", rect, style);
        ASSERT_GT(box.count, 0);
        // The middle of the inked box stands for the position of the text, whatever size the font
        // gives it.
        const float cx = (box.minX + box.maxX) * 0.5f, cy = (box.minY + box.maxY) * 0.5f;
        // Sorts the centre into thirds, roughly: on the 160 x 60 target, left is below 50 and
        // right above 110, top is below row 20 and bottom below row 40.
        const int column = cx < 50 ? -1 : (cx > 110 ? 1 : 0);
        const int row = cy < 20 ? -1 : (cy > 40 ? 1 : 0);
        EXPECT_EQ(column, c.column) << "centre x " << cx;
        EXPECT_EQ(row, c.row) << "centre y " << cy;
        // Only centred text has a position that does not depend on its width: 160 / 2 = 80.
        if (c.h == TextAlignH::Center) { EXPECT_NEAR(cx, 80.0f, 3.0f); }
    }
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWhenWrapping) {
    TextStyle style;
    style.size = 14;
    const PixelBox one = Draw("WWW", ScreenRect{0, 0, 160, 60}, style);
    const PixelBox two = Draw("WWW\nWWW", ScreenRect{0, 0, 160, 60}, style);
    // If one line spans a difference of 9 rows, two must span more than 16. A newline that was
    // ignored would leave it at 9.
    EXPECT_GT(two.maxY - two.minY, (one.maxY - one.minY) * 2 - 2) << "a second line below the first";
    // Both lines hold the same letters, so the second must not reach further right than the first.
    EXPECT_NEAR(two.maxX, one.maxX, 1);

    style.wrap = true;
    // The text has no newline and the box is only 60 wide, so any second line comes from wrapping.
    const PixelBox wrapped = Draw("one two three four", ScreenRect{0, 0, 60, 60}, style);
    EXPECT_LE(wrapped.maxX, 62) << "wrapped lines stay within the width";
    // Compared with the single line measured above: from a difference of 9 rows, the wrapped text
    // must exceed 18.
    EXPECT_GT(wrapped.maxY - wrapped.minY, (one.maxY - one.minY) * 2) << "several lines";
}

TEST_F(TextTest, MalformedUtf8AndMissingFontStillDraw) {
    LogCapture log;
    TextStyle style;
    // Loading a missing file must give an invalid handle and name the path in the log. The handle
    // is kept in the style on purpose, so the drawing below has to fall back to the default font.
    style.font = renderer_->LoadFont("/nonexistent/font.ttf");
    EXPECT_FALSE(style.font.Valid());
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf")) << log.Dump();
    // The bytes ff and fe never occur in valid UTF-8, while c3 a9 is a proper accented letter; the
    // bad bytes must not stop the rest from being drawn.
    const PixelBox box = Draw("ok \xff\xfe caf\xc3\xa9", ScreenRect{0, 0, 160, 60}, style);
    EXPECT_GT(box.count, 20) << "drawn with the default font";
}

TEST_F(TextTest, OverlayDrawsItsPanelWithoutAWindow) {
    Remake(360, 260);
    // The overlay is given no window, so it has to draw with the renderer alone.
    DebugOverlay overlay(*renderer_, nullptr);
    DebugStats stats;
    stats.frameSeconds = 0.016f;
    stats.counts = {{"objects", 42}, {"chasers", 12}};
    // A panel that sizes itself to its contents shows from its second frame on.
    for (int frame = 0; frame < 2; ++frame) {
        renderer_->BeginFrame(RenderCamera{}, Color::Black());
        overlay.Draw(stats);
        renderer_->EndFrame();
    }
    // Read after the loop, so this is the second frame, in which the panel has its size.
    const RgbaImage img = context_->ReadPixels();
    const PixelBox box = Differing(img, kBlack, 8);
    ASSERT_GT(box.count, 500) << "the overlay panel is missing";
    EXPECT_LE(box.minX, 12) << "panel at the top-left";
    EXPECT_LE(box.minY, 12);

    overlay.SetVisible(false);
    // One frame is enough here: BeginFrame clears the panel drawn earlier, so any pixel left would
    // come from the hidden overlay.
    renderer_->BeginFrame(RenderCamera{}, Color::Black());
    overlay.Draw(stats);
    EXPECT_EQ(Differing(Finish(), kBlack, 8).count, 0) << "hidden overlay draws nothing";
    // A hidden panel must not claim the mouse either.
    EXPECT_FALSE(overlay.WantsMouse());
}

// Switching a layer on adds lines to the panel (the ray count shows only while rays are recorded); the
// switches keep their place, so the next click lands on the switch under the pointer.
TEST_F(TextTest, OverlaySwitchesStayPutWhateverIsSwitchedOn) {
    Remake(360, 320);
    DebugOverlay overlay(*renderer_, nullptr);
    DebugStats stats;
    stats.frameSeconds = 0.016f;
    stats.counts = {{"objects", 42}};
    // Draws the overlay until its layout has settled and returns where its switches ended up. It
    // captures by reference, so the second call sees the toggles and counts changed in between.
    auto switches = [&] {
        for (int frame = 0; frame < 2; ++frame) {  // the panel sizes itself to its contents in a frame
            renderer_->BeginFrame(RenderCamera{}, Color::Black());
            overlay.Draw(stats);
            renderer_->EndFrame();
        }
        return overlay.SwitchRects();
    };
    const std::vector<ScreenRect> before = switches();
    // The comparisons below index both lists, so a wrong count has to end the test here.
    ASSERT_EQ(before.size(), 3u);
    // Screen y grows upwards, so the top edge of each switch must lie at or below the bottom of
    // the one before, with less than one unit of overlap allowed.
    for (std::size_t i = 1; i < before.size(); ++i)
        EXPECT_LT(before[i].y + before[i].height, before[i - 1].y + 1.0f) << "one under the other";
    // Toggles gives access to the overlay's own settings, so assigning to it switches all three
    // layers on.
    overlay.Toggles() = {true, true, true};
    // Two more counts make the panel's list longer, as happens when the layers are on.
    stats.counts.emplace_back("agents", 12);
    stats.counts.emplace_back("rays", 1440);
    const std::vector<ScreenRect> after = switches();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Position and height must match exactly; the width is not compared. A switch placed below
        // the growing list would have moved down by the added lines and failed here.
        EXPECT_FLOAT_EQ(after[i].x, before[i].x) << i;
        EXPECT_FLOAT_EQ(after[i].y, before[i].y) << i;
        EXPECT_FLOAT_EQ(after[i].height, before[i].height) << i;
    }
}

}  // namespace
}  // namespace render_test
