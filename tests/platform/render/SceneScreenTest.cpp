// A world's screen canvases drawn by the scene renderer: scaling with the screen (texts included), image
// fills, the drawing order of canvases and elements, and masks.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;

const Color kClear{0.0f, 0.0f, 0.0f, 1.0f};
const Color32 kBlack32{0, 0, 0, 255};

class SceneScreenTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (!context_) GTEST_SKIP();
        world_ = std::make_unique<World>();
    }
    /// A canvas laid out for a 128 x 96 screen, scaling with the real one.
    UICanvas* Canvas(int sortOrder = 0) {
        SceneObject* o = world_->CreateObject("Canvas");
        auto* canvas = o->AddComponent<UICanvas>();
        canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = Vec2(128.0f, 96.0f);
        canvas->matchWidthOrHeight = 0.5f;
        canvas->sortOrder = sortOrder;
        return canvas;
    }
    /// An element under parent, anchored at (min, max) of it with no margins.
    SceneObject* Element(SceneObject& parent, Vec2 anchorMin = Vec2(0.0f), Vec2 anchorMax = Vec2(1.0f)) {
        SceneObject* o = world_->CreateObject("Element", &parent.GetTransform());
        UIRect* r = o->AddComponent<UIRect>();
        r->SetAnchors(anchorMin, anchorMax);
        r->SetSizeDelta(Vec2(0.0f));
        return o;
    }
    UIImage* Image(SceneObject& parent, Color color, Vec2 anchorMin = Vec2(0.0f), Vec2 anchorMax = Vec2(1.0f)) {
        UIImage* image = Element(parent, anchorMin, anchorMax)->AddComponent<UIImage>();
        image->color = color;
        return image;
    }
    /// The picture of the world as the game draws it, on a screen the size of the target.
    RgbaImage Picture() {
        world_->GetSystem<Display>().SetScreenSize(context_->Width(), context_->Height());
        UICanvas::ForceUpdateCanvases(*world_);
        SceneRenderer scene(*renderer_);
        SceneDrawOptions options;
        options.clearColor = kClear;
        scene.Draw(*world_, options);
        return context_->ReadPixels();
    }
    std::unique_ptr<World> world_;
};

// A label in a button laid out at the reference size stays inside its button on a screen half as big:
// the font shrinks with the canvas.
TEST_F(SceneScreenTest, TextsScaleWithTheCanvas) {
    if (!renderer_->DefaultFont().Valid()) GTEST_SKIP() << "the system font is not installed";
    UICanvas* canvas = Canvas();
    SceneObject* button = Element(canvas->Owner(), Vec2(0.5f), Vec2(0.5f));
    button->GetComponent<UIRect>()->SetSizeDelta(Vec2(100.0f, 40.0f));
    UIText* label = Element(*button)->AddComponent<UIText>();
    label->SetText("HHHH");
    label->fontSize = 28;
    label->alignment = TextAlignment::MiddleCenter;

    Remake(128, 96);
    const PixelBox full = Differing(Picture(), kBlack32, 40);
    Remake(64, 48);
    const PixelBox half = Differing(Picture(), kBlack32, 40);
    ASSERT_GT(full.count, 0);
    ASSERT_GT(half.count, 0);
    const int fullHeight = full.maxY - full.minY + 1, halfHeight = half.maxY - half.minY + 1;
    const int fullWidth = full.maxX - full.minX + 1, halfWidth = half.maxX - half.minX + 1;
    EXPECT_NEAR(halfHeight, fullHeight / 2.0, 2.0);
    EXPECT_NEAR(halfWidth, fullWidth / 2.0, 3.0);
    // The button spans x 7..57 and y 14..34 of the small screen.
    EXPECT_GE(half.minX, 7);
    EXPECT_LE(half.maxX, 57);
    EXPECT_GE(half.minY, 14);
    EXPECT_LE(half.maxY, 34);
}

// A filled image shows the share its fill amount sets, by its method and origin.
TEST_F(SceneScreenTest, FilledImagesDrawTheirAmount) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Vec2 inked;  // a pixel (fractions of the picture, from its top-left) that must be drawn
        Vec2 clear;  // and one that must not
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {0.1f, 0.5f}, {0.4f, 0.5f}},
        {FillMethod::Horizontal, 1, 0.25f, {0.9f, 0.5f}, {0.6f, 0.5f}},
        {FillMethod::Vertical, 0, 0.5f, {0.5f, 0.8f}, {0.5f, 0.2f}},
        {FillMethod::Radial360, 2, 0.25f, {0.7f, 0.2f}, {0.3f, 0.2f}},  // from the top, clockwise
        {FillMethod::Radial90, 0, 0.5f, {0.1f, 0.1f}, {0.9f, 0.9f}},    // about the bottom-left, by the left edge
        {FillMethod::Radial180, 0, 0.5f, {0.1f, 0.5f}, {0.9f, 0.5f}},   // the bottom's left half
    };
    Remake(64, 48);
    for (const Case& c : cases) {
        world_ = std::make_unique<World>();
        UIImage* bar = Image(Canvas()->Owner(), Color::White());
        bar->type = ImageType::Filled;
        bar->fillMethod = c.method;
        bar->fillOrigin = c.origin;
        bar->SetFillAmount(c.amount);
        const RgbaImage img = Picture();
        auto at = [&](Vec2 f) {
            return img.At(static_cast<int>(f.x * static_cast<float>(img.width)),
                          static_cast<int>(f.y * static_cast<float>(img.height)));
        };
        const std::string what =
            "method " + std::to_string(static_cast<int>(c.method)) + " origin " + std::to_string(c.origin);
        EXPECT_TRUE(Near(at(c.inked), Color32(255, 255, 255, 255))) << what;
        EXPECT_TRUE(Near(at(c.clear), kBlack32)) << what;
    }
}

// Canvases draw in sort order; inside one, children over their parent and later siblings over earlier
// ones; a mask keeps what lies below it inside its rectangle.
TEST_F(SceneScreenTest, DrawingOrderAndMasks) {
    Remake(64, 48);
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    UICanvas* top = Canvas(5);
    UICanvas* bottom = Canvas(0);  // made later, drawn first
    Image(bottom->Owner(), blue);
    // The top canvas covers the left half: a red panel, a green child over it, a white later sibling
    // over both in the upper-left quarter.
    UIImage* panel = Image(top->Owner(), red, Vec2(0.0f), Vec2(0.5f, 1.0f));
    Image(panel->Owner(), green, Vec2(0.0f), Vec2(1.0f, 0.5f));
    Image(top->Owner(), white, Vec2(0.0f, 0.5f), Vec2(0.25f, 1.0f));
    // A mask on the right half's lower quarter: its child reaches the whole screen but shows only there.
    SceneObject* window = Element(top->Owner(), Vec2(0.75f, 0.0f), Vec2(1.0f, 0.5f));
    window->AddComponent<UIMask>()->showMaskGraphic = false;
    Image(*window, green, Vec2(-3.0f, 0.0f), Vec2(1.0f, 2.0f));

    const RgbaImage img = Picture();
    EXPECT_TRUE(Near(img.At(40, 10), Expected(blue))) << "the lower canvas shows where nothing covers it";
    EXPECT_TRUE(Near(img.At(20, 10), Expected(red))) << "the panel";
    EXPECT_TRUE(Near(img.At(20, 40), Expected(green))) << "its child over it";
    EXPECT_TRUE(Near(img.At(5, 5), Expected(white))) << "the later sibling over both";
    EXPECT_TRUE(Near(img.At(60, 40), Expected(green))) << "inside the mask";
    EXPECT_TRUE(Near(img.At(60, 10), Expected(blue))) << "above the mask";
    EXPECT_TRUE(Near(img.At(40, 40), Expected(blue))) << "left of the mask";
}

// A turned element covers its turned rectangle, whatever the turn: half a turn leaves the bottom edge level
// but reversed, and the picture upside down in place.
TEST_F(SceneScreenTest, TurnedImagesCoverTheirTurnedRectangle) {
    Remake(64, 48);
    struct Case {
        float degrees;
        int minX, maxX, minY, maxY;  // the drawn box, in pixels of the picture (rows from the top)
        bool greenOnTheLeft;         // the marked half, left or right of the centre (for level turns)
    };
    // 60 x 20 canvas units at half scale: 30 x 10 pixels about the picture's centre (32, 24).
    const Case cases[] = {
        {0.0f, 17, 46, 19, 28, true},
        {180.0f, 17, 46, 19, 28, false},
        {-180.0f, 17, 46, 19, 28, false},
        {90.0f, 27, 36, 9, 38, true},
    };
    for (const Case& c : cases) {
        world_ = std::make_unique<World>();
        UIImage* bar = Image(Canvas()->Owner(), Color::White(), Vec2(0.5f), Vec2(0.5f));
        bar->Rect().SetSizeDelta(Vec2(60.0f, 20.0f));
        Image(bar->Owner(), Color{0.0f, 1.0f, 0.0f, 1.0f}, Vec2(0.0f), Vec2(0.5f, 1.0f));
        bar->GetTransform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, c.degrees));
        const RgbaImage img = Picture();
        const PixelBox box = Differing(img, kBlack32, 40);
        const std::string what = "turned " + std::to_string(c.degrees);
        EXPECT_NEAR(box.minX, c.minX, 1) << what;
        EXPECT_NEAR(box.maxX, c.maxX, 1) << what;
        EXPECT_NEAR(box.minY, c.minY, 1) << what;
        EXPECT_NEAR(box.maxY, c.maxY, 1) << what;
        if (c.degrees == 90.0f) continue;
        const Color32 left = img.At(22, 24), right = img.At(42, 24);
        EXPECT_TRUE(Near(c.greenOnTheLeft ? left : right, Color32(0, 255, 0, 255))) << what;
        EXPECT_TRUE(Near(c.greenOnTheLeft ? right : left, Color32(255, 255, 255, 255))) << what;
    }
}

// A world-space canvas at the top of the hierarchy is drawn where the camera sees it: its image as a quad in
// the world, hidden by what stands in front of it, and its text on the screen over the image; one behind the
// camera draws nothing.
TEST_F(SceneScreenTest, WorldCanvasesAreDrawnWhereTheCameraSeesThem) {
    Remake(64, 48);
    renderer_->SetLight(FlatLight());
    SceneObject* eye = world_->CreateObject("Camera");
    eye->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -4.0f));
    auto* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClear::SolidColor;
    camera->backgroundColor = kClear;

    // A 4 x 4 m sign facing the camera 4 m away (about 10 pixels a metre), red, with a white label over its
    // middle.
    SceneObject* sign = world_->CreateObject("Sign");
    auto* canvas = sign->AddComponent<UICanvas>();
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    sign->GetComponent<UIRect>()->SetSizeDelta(Vec2(4.0f));
    const Color red{1.0f, 0.0f, 0.0f, 1.0f};
    Image(*sign, red);
    UIText* label = Element(*sign, Vec2(0.0f, 0.25f), Vec2(1.0f, 0.75f))->AddComponent<UIText>();
    label->SetText("HHHH");
    label->color = Color::White();
    label->alignment = TextAlignment::MiddleCenter;

    auto ink = [](const RgbaImage& img) {
        int n = 0;
        for (int y = 14; y < 34; ++y)
            for (int x = 10; x < 54; ++x) n += img.At(x, y).g > 200 ? 1 : 0;
        return n;
    };
    RgbaImage img = Picture();
    EXPECT_TRUE(Near(img.At(32, 6), Expected(red), 8)) << "the sign's upper part, where no label is";
    EXPECT_TRUE(Near(img.At(2, 24), kBlack32, 8)) << "beside the sign";
    const bool font = renderer_->DefaultFont().Valid();
    if (font) { EXPECT_GT(ink(img), 10) << "the label over the sign"; }

    // A low wall half-way between the camera and the sign hides the sign's upper part: the image lies in the
    // world's depth.
    SceneObject* wall = world_->CreateObject("Wall");
    wall->GetTransform().SetPosition(Vec3(0.0f, 0.9f, -2.0f));
    wall->AddComponent<BoxCollider>()->size = Vec3(10.0f, 0.4f, 0.2f);
    img = Picture();
    EXPECT_FALSE(Near(img.At(32, 6), Expected(red), 8)) << "the wall is in front of the sign's upper part";
    if (font) { EXPECT_GT(ink(img), 10) << "the label's middle is still in sight"; }
    // Moved down before the label's middle, the wall hides the label too: it is not laid over the wall.
    wall->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -2.0f));
    img = Picture();
    if (font) { EXPECT_EQ(ink(img), 0) << "a label behind a wall"; }
    world_->Destroy(wall);
    world_->Tick(0.0f);

    // Behind the camera: nothing of it on the screen.
    sign->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -8.0f));
    img = Picture();
    EXPECT_EQ(Differing(img, kBlack32, 40).count, 0);
}

}  // namespace
}  // namespace render_test
