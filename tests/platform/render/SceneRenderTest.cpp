// Drawing a known scene offscreen and finding each colour where the camera conventions put it.
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/SceneRenderer.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;

// Draws small scenes with known colours and checks chosen pixels, bounding boxes, draw counts and
// log lines. A typical test begins a frame, issues draws, calls Finish to end the frame and get
// the picture, then reads Stats for that frame. The fixture gives each test a fresh 64 by 48
// context with flat white ambient light, so a solid shows its own colour unless the test sets
// another light. Expected positions follow from the 60 degree vertical view: one unit sideways at
// distance 5 is about 8 pixels.
const Color kSky(0.2f, 0.4f, 0.8f);
const Color kFloor(0.5f, 0.5f, 0.5f);
const Color kRed(0.9f, 0.1f, 0.1f);
const Color kGreen(0.1f, 0.8f, 0.2f);

// Scales about the shape's own centre first and moves it afterwards, so p is not scaled. A floor
// at y = -0.05 with height 0.1 therefore has its top at y = 0.
Mat4 At(const Vec3& p, const Vec3& size = Vec3(1.0f)) { return glm::scale(glm::translate(Mat4(1.0f), p), size); }

using SceneTest = RenderFixture;

TEST_F(SceneTest, FloorAndBoxLandWhereTheCameraLooks) {
    // Camera behind and above the origin, looking at a box standing on a wide floor.
    renderer_->BeginFrame(LookAt(Vec3(0, 2, -5), Vec3(0, 0.5f, 0)), kSky);
    renderer_->DrawBox(At(Vec3(0, -0.05f, 0), Vec3(40, 0.1f, 40)), kFloor);
    renderer_->DrawBox(At(Vec3(0, 0.5f, 0)), kRed);
    const RgbaImage img = Finish();

    // The view axis ends at (0, 0.5, 0), the middle of the box, so the centre pixel must be red.
    EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), Expected(kRed)));
    EXPECT_TRUE(Near(img.At(0, 0), Expected(kSky))) << "top-left";
    EXPECT_TRUE(Near(img.At(kWidth - 1, 0), Expected(kSky))) << "top-right";
    EXPECT_TRUE(Near(img.At(0, kHeight - 1), Expected(kFloor))) << "bottom-left";
    EXPECT_TRUE(Near(img.At(kWidth - 1, kHeight - 1), Expected(kFloor))) << "bottom-right";
    EXPECT_EQ(renderer_->Stats().solids, 2);
}

// The game's axes: x right, y up, z forward; positive yaw turns +z toward +x. A mirrored or flipped
// projection puts the marker on the wrong side.
struct AxisCase {
    const char* name;
    Vec3 cameraEuler;  // pitch, yaw, roll in degrees
    Vec3 marker;       // world position of a small box
    int expectColumn;  // -1 left half, 0 centre, 1 right half
    int expectRow;     // -1 upper half, 0 centre, 1 lower half; 2: not visible
};

// Each parameter runs as a test of its own, with its own context and renderer from the fixture.
class AxisTest : public RenderFixture, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisTest, MarkerAppearsOnTheExpectedSide) {
    const AxisCase& c = GetParam();
    RenderCamera cam;
    cam.view = RenderCamera::ViewFrom(Vec3(0.0f), Euler(c.cameraEuler));
    cam.projection = RenderCamera::Perspective(60.0f, float(kWidth) / kHeight, 0.1f, 100.0f);
    renderer_->BeginFrame(cam, Color::Black());
    renderer_->DrawBox(At(c.marker, Vec3(0.6f)), kGreen);
    const RgbaImage img = Finish();
    const PixelBox box = Differing(img, Color32(0, 0, 0));
    // An empty box has no meaningful centre, so the hidden case ends before the position checks.
    if (c.expectRow == 2) {
        EXPECT_EQ(box.count, 0) << "marker behind the camera must not show";
        return;
    }
    ASSERT_GT(box.count, 0) << "marker not visible";
    // The box limits are inclusive pixel indices, so the picture's middle is (64 - 1) / 2 = 31.5
    // across and 23.5 down.
    const float cx = (box.minX + box.maxX) * 0.5f, cy = (box.minY + box.maxY) * 0.5f;
    const float mx = (kWidth - 1) * 0.5f, my = (kHeight - 1) * 0.5f;
    // Within 2 pixels of the middle counts as centred, which absorbs rounding. A marker 1.5 to the
    // side at depth 5 lands about 12 pixels off, well outside that band.
    auto side = [](float v, float mid) { return v < mid - 2 ? -1 : (v > mid + 2 ? 1 : 0); };
    EXPECT_EQ(side(cx, mx), c.expectColumn) << "centre column " << cx;
    EXPECT_EQ(side(cy, my), c.expectRow) << "centre row " << cy;
}

// With yaw 25 the view turns right, so a marker straight ahead in the world appears about 19
// pixels left of centre, still inside the half width of 32. With pitch 30 the view tilts down, and
// a marker 2.9 below at depth 5 lies about 30.1 degrees down, so it lands in the middle.
INSTANTIATE_TEST_SUITE_P(Conventions, AxisTest,
                         ::testing::Values(AxisCase{"Ahead", {0, 0, 0}, {0, 0, 5}, 0, 0},
                                           AxisCase{"Right", {0, 0, 0}, {1.5f, 0, 5}, 1, 0},
                                           AxisCase{"Left", {0, 0, 0}, {-1.5f, 0, 5}, -1, 0},
                                           AxisCase{"Up", {0, 0, 0}, {0, 1.5f, 5}, 0, -1},
                                           AxisCase{"Behind", {0, 0, 0}, {0, 0, -5}, 0, 2},
                                           AxisCase{"YawRightFacesPlusX", {0, 90, 0}, {5, 0, 0}, 0, 0},
                                           AxisCase{"YawRightSeesForwardOnLeft", {0, 25, 0}, {0, 0, 5}, -1, 0},
                                           AxisCase{"PitchDownSeesFloorAhead", {30, 0, 0}, {0, -2.9f, 5}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, NearerSolidHidesFartherWhateverTheDrawOrder) {
    for (bool nearFirst : {true, false}) {
        renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0, 0, 0)), Color::Black());
        auto nearBox = [&] { renderer_->DrawBox(At(Vec3(0, 0, -1)), kGreen); };
        // The sphere spans z 0.5 to 3.5 and the near box z -1.5 to -0.5. Both cover the centre
        // pixel, so depth has to decide, not the order of the calls.
        auto farBox = [&] { renderer_->DrawSphere(At(Vec3(0, 0, 2), Vec3(3)), kRed); };
        if (nearFirst) {
            nearBox();
            farBox();
        } else {
            farBox();
            nearBox();
        }
        const RgbaImage img = Finish();
        EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), Expected(kGreen))) << "near first: " << nearFirst;
    }
}

TEST_F(SceneTest, DirectionalLightBrightensFacesTowardIt) {
    // Light straight down: the top face gets ambient + light, a side face ambient only.
    LightSettings light;
    // The direction is the way the light travels. Straight down meets the top face head-on and
    // only grazes the upright faces.
    light.direction = Vec3(0, -1, 0);
    light.color = Color::White();
    light.intensity = 0.5f;
    light.ambient = Color(0.3f, 0.3f, 0.3f);
    renderer_->SetLight(light);
    const Color base(0.8f, 0.6f, 0.4f);
    // Above and in front of a tall box: its top fills the upper picture, its front face the lower part.
    renderer_->BeginFrame(LookAt(Vec3(0, 3, -3), Vec3(0, 0, 0)), Color::Black());
    // The box spans y -3 to 1 and z -1.5 to 18.5. Seen from height 3 at 45 degrees down, its upper
    // front edge falls about 6 rows below the middle, so row 4 lies on the top face and row 44 on
    // the front face.
    renderer_->DrawBox(At(Vec3(0, -1, 8.5f), Vec3(3, 4, 20)), base);
    const RgbaImage img = Finish();
    // The top gets ambient 0.3 plus intensity 0.5, which is 0.8, and turns the base colour into
    // (0.64, 0.48, 0.32). The front keeps 0.3 and becomes (0.24, 0.18, 0.12).
    const Color top(base.r * 0.8f, base.g * 0.8f, base.b * 0.8f);
    const Color side(base.r * 0.3f, base.g * 0.3f, base.b * 0.3f);
    EXPECT_TRUE(Near(img.At(kWidth / 2, 4), Expected(top))) << "top face";
    EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight - 4), Expected(side))) << "front face";
}

TEST_F(SceneTest, PrimitivesFillTheirNominalSize) {
    // Orthographic camera down the z axis, 1 metre = kHeight / 4 pixels: each shape's extent is its size.
    RenderCamera cam;
    cam.view = RenderCamera::ViewFrom(Vec3(0, 0, -10), kQuatIdentity);
    // The first argument is half the visible height: 2 above and 2 below make 4 metres over 48
    // rows, or 12 pixels per metre.
    cam.projection = RenderCamera::Orthographic(2.0f, float(kWidth) / kHeight, 0.1f, 100.0f);
    const float pxPerMetre = kHeight / 4.0f;
    struct Shape {
        const char* name;
        std::function<void(Renderer&)> draw;
        float widthM, heightM;
    };
    // Capsule height includes the round ends. The last shape asks for height 0.5 with radius 0.75,
    // less than its own diameter, and must come out as a ball 1.5 across, 18 pixels each way.
    const Shape shapes[] = {
        {"box", [](Renderer& r) { r.DrawBox(At(Vec3(0), Vec3(1.0f, 2.0f, 1.0f)), Color::White()); }, 1.0f, 2.0f},
        {"sphere", [](Renderer& r) { r.DrawSphere(At(Vec3(0), Vec3(2.0f)), Color::White()); }, 2.0f, 2.0f},
        {"cylinder", [](Renderer& r) { r.DrawCylinder(Mat4(1.0f), 0.5f, 3.0f, Color::White()); }, 1.0f, 3.0f},
        {"capsule", [](Renderer& r) { r.DrawCapsule(Mat4(1.0f), 0.5f, 3.0f, Color::White()); }, 1.0f, 3.0f},
        {"short capsule is a ball", [](Renderer& r) { r.DrawCapsule(Mat4(1.0f), 0.75f, 0.5f, Color::White()); }, 1.5f,
         1.5f},
    };
    for (const Shape& s : shapes) {
        renderer_->BeginFrame(cam, Color::Black());
        s.draw(*renderer_);
        const PixelBox box = Differing(Finish(), Color32(0, 0, 0));
        // Both limits are inclusive, hence the + 1: columns 26 to 37 are 12 pixels wide. The
        // tolerance of 2 pixels allows for edge rounding and for curves built from segments.
        EXPECT_NEAR(box.maxX - box.minX + 1, s.widthM * pxPerMetre, 2.0f) << s.name;
        EXPECT_NEAR(box.maxY - box.minY + 1, s.heightM * pxPerMetre, 2.0f) << s.name;
    }
}

TEST_F(SceneTest, TranslucentSolidBlendsOverWhatIsBehind) {
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0, 0, 0)), Color::Black());
    // Drawn in call order, this box would blend with the black background and then hide the blue
    // one through the depth test. The expected colour needs solid shapes drawn first.
    renderer_->DrawBox(At(Vec3(0, 0, -1)), Color(1, 1, 1, 0.25f));  // nearer, drawn first
    renderer_->DrawBox(At(Vec3(0, 0, 1), Vec3(4)), Color(0, 0, 1));
    const RgbaImage img = Finish();
    // A quarter of white over blue gives red and green 0.25 + 0.75 * 0 = 0.25, and blue 0.25 +
    // 0.75 * 1 = 1.
    EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), Expected(Color(0.25f, 0.25f, 1.0f))));
}

TEST_F(SceneTest, LinesAndWireShapesDrawTheirEdges) {
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0, 0, 0)), Color::Black());
    // At distance 5 the view reaches about 3.85 to each side, so a line from -10 to 10 must be
    // clipped and still touch both picture edges.
    renderer_->DrawLine(Vec3(-10, 0, 0), Vec3(10, 0, 0), kRed);
    const RgbaImage line = Finish();
    const PixelBox lb = Differing(line, Color32(0, 0, 0));
    EXPECT_EQ(lb.minX, 0);
    EXPECT_EQ(lb.maxX, kWidth - 1);
    EXPECT_LE(lb.maxY - lb.minY, 1) << "a horizontal line is one pixel high";

    renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0, 0, 0)), Color::Black());
    renderer_->DrawWireBox(At(Vec3(0), Vec3(2)), kGreen);
    const RgbaImage wire = Finish();
    EXPECT_TRUE(Near(wire.At(kWidth / 2, kHeight / 2), Color32(0, 0, 0, 255))) << "a wire box is hollow";
    EXPECT_GT(Differing(wire, Color32(0, 0, 0)).count, 40);
    // A box has 12 edges. The line of the frame before would make it 13, so this also shows that
    // the counts start again with each frame.
    EXPECT_EQ(renderer_->Stats().lineSegments, 12);

    const Vec3 strip[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0, 0, 0)), Color::Black());
    // The last argument closes the strip: two segments join the three points and a third leads
    // back to the first. The picture is not needed here, but the frame must still be ended.
    renderer_->DrawLineStrip(strip, kGreen, true);
    Finish();
    EXPECT_EQ(renderer_->Stats().lineSegments, 3) << "closed strip of 3 points";
}

TEST_F(SceneTest, MeshesShowFromBothSidesWithVertexColours) {
    // A quad facing the camera, wound one way in the immediate mesh and the other way in the kept mesh.
    const std::vector<Vec3> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<std::uint32_t> ccw = {0, 1, 2, 0, 2, 3};
    const std::vector<std::uint32_t> cw = {0, 2, 1, 0, 3, 2};
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0, 0, 0)), Color::Black());
    renderer_->DrawMesh(quad, ccw, glm::translate(Mat4(1.0f), Vec3(-1.2f, 0, 0)), kRed);
    MeshData data;
    data.positions = quad;
    data.indices = cw;
    // Vertex colours are multiplied by the draw colour. The white passed to DrawMesh below leaves
    // them green.
    data.colors = {Color::Green(), Color::Green(), Color::Green(), Color::Green()};
    // The draw names the mesh by its id, so the mesh is kept until the frame is finished and
    // destroyed at the end of the test.
    const MeshId kept = renderer_->CreateMesh(data);
    ASSERT_TRUE(kept.Valid());
    renderer_->DrawMesh(kept, glm::translate(Mat4(1.0f), Vec3(1.2f, 0, 0)), Color(1, 1, 1));
    const RgbaImage img = Finish();
    // Camera at -z looking +z: world +x is on the right of the picture.
    EXPECT_TRUE(Near(img.At(kWidth / 2 - 12, kHeight / 2), Expected(kRed)));
    // The quads are centred about 10 pixels from the middle and reach about 8 to each side, so an
    // offset of 12 lies well inside both.
    EXPECT_TRUE(Near(img.At(kWidth / 2 + 12, kHeight / 2), Expected(Color::Green())));
    EXPECT_EQ(renderer_->Stats().meshTriangles, 4);
    renderer_->DestroyMesh(kept);
}

TEST_F(SceneTest, SpriteFacesTheCameraWithThePictureUpright) {
    // A 2x2 picture: red and green on the top row, blue and white below.
    RgbaImage pic(2, 2);
    pic.Set(0, 0, Color32(255, 0, 0));
    pic.Set(1, 0, Color32(0, 255, 0));
    pic.Set(0, 1, Color32(0, 0, 255));
    pic.Set(1, 1, Color32(255, 255, 255));
    const TextureId tex = renderer_->CreateTexture(pic, false);
    ASSERT_TRUE(tex.Valid());
    // From two sides of the sprite the picture looks the same: it turns to face the camera.
    for (const Vec3& eye : {Vec3(0, 0, -4), Vec3(4, 0, 0)}) {
        renderer_->BeginFrame(LookAt(eye, Vec3(0)), Color::Black());
        renderer_->DrawSprite(Vec3(0), Vec2(3.0f, 3.0f), tex, Color::White());
        const RgbaImage img = Finish();
        // The sprite reaches about 15.6 pixels from the centre at distance 4, so an offset of 8
        // lands near the middle of each quarter, away from the borders between the four colours.
        const int dx = 8, dy = 8, cx = kWidth / 2, cy = kHeight / 2;
        EXPECT_TRUE(Near(img.At(cx - dx, cy - dy), Color32(255, 0, 0, 255))) << "top-left, eye x " << eye.x;
        EXPECT_TRUE(Near(img.At(cx + dx, cy - dy), Color32(0, 255, 0, 255))) << "top-right, eye x " << eye.x;
        EXPECT_TRUE(Near(img.At(cx - dx, cy + dy), Color32(0, 0, 255, 255))) << "bottom-left, eye x " << eye.x;
        EXPECT_TRUE(Near(img.At(cx + dx, cy + dy), Color32(255, 255, 255, 255))) << "bottom-right, eye x " << eye.x;
    }
}

// The whole frame as a screenshot would take it: world, UI panel and a text label on it, written to a
// PNG and read back.
TEST_F(SceneTest, KnownSceneScreenshotHasEveryLayerInPlace) {
    // Replaces the fixture's context and renderer and sets the flat light again. It has to come
    // before any draw or resource of this test, and kWidth and kHeight no longer describe the
    // picture.
    Remake(160, 120);
    const int w = 160, h = 120;
    renderer_->BeginFrame(LookAt(Vec3(0, 3, -7), Vec3(0, 0.5f, 0)), kSky);
    renderer_->DrawBox(At(Vec3(0, -0.05f, 0), Vec3(40, 0.1f, 40)), kFloor);
    renderer_->DrawBox(At(Vec3(0, 0.5f, 0)), kRed);
    renderer_->DrawBox(At(Vec3(-3, 0.5f, 2)), kGreen);
    renderer_->DrawBox(At(Vec3(3, 0.5f, 2)), kGreen);
    RectStyle panel;
    panel.color = Color(0.1f, 0.1f, 0.1f);
    const ScreenRect panelRect{4, 4, 70, 20};  // lower-left corner of the screen
    renderer_->DrawRect(panelRect, panel);
    TextStyle label;
    label.size = 14;
    label.alignV = TextAlignV::Middle;
    renderer_->DrawText("0:42", ScreenRect{8, 4, 62, 20}, label);
    renderer_->EndFrame();

    const std::string path = (std::filesystem::temp_directory_path() / "render_known_scene.png").string();
    ASSERT_TRUE(context_->SavePng(path));
    const std::optional<RgbaImage> shot = RgbaImage::LoadPng(path);
    // Removed before the next check that can end the test, so a picture that fails to load leaves
    // no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->pixels, context_->ReadPixels().pixels) << "the file holds the frame as drawn";

    EXPECT_TRUE(Near(shot->At(w / 2, h / 2), Expected(kRed))) << "centre box";
    EXPECT_TRUE(Near(shot->At(0, 0), Expected(kSky)));
    EXPECT_TRUE(Near(shot->At(w - 1, 0), Expected(kSky)));
    EXPECT_TRUE(Near(shot->At(w - 1, h - 1), Expected(kFloor)));
    // Panel: its own colour at a spot without glyphs (right end), white ink where the label is.
    const int panelTop = h - 1 - 23, panelBottom = h - 1 - 5;
    EXPECT_TRUE(Near(shot->At(70, (panelTop + panelBottom) / 2), Expected(panel.color)));
    // The panel's red is about 26 of 255, so a limit of 200 counts the bright parts of the glyphs
    // and not the panel. The scan starts at column 8, where the label's rectangle begins.
    int ink = 0;
    for (int y = panelTop; y <= panelBottom; ++y)
        for (int x = 8; x < 60; ++x) ink += shot->At(x, y).r > 200 ? 1 : 0;
    EXPECT_GT(ink, 30) << "label text on the panel";
    // The floor and three boxes. The panel and the label do not count as solids.
    EXPECT_EQ(renderer_->Stats().solids, 4);
}

TEST_F(SceneTest, AbandonedFrameIsDroppedAtTheNextBegin) {
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0)), Color::Black());
    renderer_->DrawBox(At(Vec3(0)), kRed);  // never ended
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0)), Color::Black());
    // Ends the second frame, which has no draws. A red centre or a solid count of 1 would mean
    // that the first frame's box was carried over.
    const RgbaImage img = Finish();
    EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), Color32(0, 0, 0, 255)));
    EXPECT_EQ(renderer_->Stats().solids, 0);
}

TEST_F(SceneTest, SpriteBehindAWallIsHidden) {
    const TextureId white = renderer_->CreateTexture(RgbaImage(1, 1, Color32(255, 255, 255)));
    // The wall fills z -0.1 to 0.1 and the camera sits at z = -5, so the sprite at -2 is in front
    // and the one at 2 behind. The white texture lets the red tint through unchanged.
    for (float spriteZ : {-2.0f, 2.0f}) {
        renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0)), Color::Black());
        renderer_->DrawBox(At(Vec3(0), Vec3(3, 3, 0.2f)), kGreen);  // a wall at z = 0
        renderer_->DrawSprite(Vec3(0, 0, spriteZ), Vec2(1.0f), white, kRed);
        const Color32 centre = Finish().At(kWidth / 2, kHeight / 2);
        EXPECT_TRUE(Near(centre, Expected(spriteZ < 0 ? kRed : kGreen))) << "sprite at z " << spriteZ;
    }
}

TEST_F(SceneTest, UnusableLensIsReplacedAndStillShowsTheScene) {
    struct Lens {
        float fov, aspect, nearPlane, farPlane;
    };
    const float nan = std::nanf("");
    // The cases are a field of view of 0 and of 200 degrees, a zero aspect, a zero near plane, a
    // far plane before the near one, a field of view that is not a number, and an infinite far
    // plane.
    for (const Lens& l :
         {Lens{0, 1.3f, 0.1f, 100}, Lens{200, 1.3f, 0.1f, 100}, Lens{60, 0, 0.1f, 100}, Lens{60, 1.3f, 0, 100},
          Lens{60, 1.3f, 10, 5}, Lens{nan, 1.3f, 0.1f, 100}, Lens{60, 1.3f, 0.1f, INFINITY}}) {
        // A new capture for each lens, so the message of an earlier one cannot satisfy the check.
        // It must exist before Perspective runs, as the complaint comes from building the matrix,
        // not from drawing.
        LogCapture log;
        RenderCamera cam;
        cam.view = RenderCamera::ViewFrom(Vec3(0, 0, -5), kQuatIdentity);
        cam.projection = RenderCamera::Perspective(l.fov, l.aspect, l.nearPlane, l.farPlane);
        EXPECT_TRUE(log.Contains("Bad projection")) << l.fov << " " << l.aspect << " " << l.nearPlane;
        renderer_->BeginFrame(cam, Color::Black());
        renderer_->DrawBox(At(Vec3(0)), kRed);
        EXPECT_TRUE(Near(Finish().At(kWidth / 2, kHeight / 2), Expected(kRed)));
    }
    LogCapture log;
    // The returned matrix is ignored, since this step checks the log line for a negative size.
    RenderCamera::Orthographic(-1.0f, 1.0f, 0.1f, 10.0f);
    EXPECT_TRUE(log.Contains("Bad projection"));
}

TEST_F(SceneTest, BadInputIsRejectedOnceAndTheRestDraws) {
    LogCapture log;
    const float nan = std::nanf("");
    Mat4 bad(1.0f);
    // GLM stores columns first, so this is the x part of the translation.
    bad[3][0] = nan;
    const std::vector<Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three points allow indices 0 to 2, so 3 is one past the end.
    const std::vector<std::uint32_t> pastEnd = {0, 1, 3};
    // Two frames with the same faults separate the two counts: Stats reports 6 rejections in each
    // frame, while the log must hold 6 lines after both, not 12.
    for (int frame = 0; frame < 2; ++frame) {
        renderer_->BeginFrame(LookAt(Vec3(0, 0, -5), Vec3(0)), Color::Black());
        renderer_->DrawBox(bad, kRed);
        renderer_->DrawSphere(Mat4(1.0f), Color(nan, 0, 0));
        renderer_->DrawLine(Vec3(0), Vec3(INFINITY, 0, 0), kRed);
        renderer_->DrawMesh(tri, pastEnd, Mat4(1.0f), kRed);
        renderer_->DrawMesh(MeshId{999}, Mat4(1.0f), kRed);
        renderer_->DrawRect(ScreenRect{nan, 0, 10, 10}, RectStyle{});
        renderer_->DrawBox(At(Vec3(0)), kGreen);
        const RgbaImage img = Finish();
        EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), Expected(kGreen)));
        EXPECT_EQ(renderer_->Stats().rejected, 6);
        EXPECT_EQ(renderer_->Stats().solids, 1);
    }
    // One line per kind of fault, not one per frame.
    EXPECT_EQ(log.Count("Draw rejected"), 6) << log.Dump();
    EXPECT_TRUE(log.Contains("[mesh indices]")) << log.Dump();
    // CreateMesh checks indices itself and answers with an invalid id and its own message. It runs
    // after the count of rejected draws, which covers the two frames alone.
    EXPECT_FALSE(renderer_->CreateMesh(MeshData{tri, pastEnd, {}, false}).Valid());
    EXPECT_TRUE(log.Contains("Bad mesh")) << log.Dump();
}

TEST_F(SceneTest, DestroyedTextureDrawsUntexturedAndIdStaysDead) {
    RgbaImage pic(1, 1, Color32(255, 0, 0));
    const TextureId tex = renderer_->CreateTexture(pic);
    renderer_->DestroyTexture(tex);
    // Created right after the destroy, when a freed id would be the easiest one to hand out again.
    const TextureId next = renderer_->CreateTexture(pic);
    EXPECT_NE(next.value, tex.value) << "ids are never reused";
    LogCapture log;
    renderer_->BeginFrame(LookAt(Vec3(0, 0, -4), Vec3(0)), Color::Black());
    // The blue tint tells the outcomes apart: without a texture the sprite is blue, while the red
    // picture multiplied by blue would give black.
    renderer_->DrawSprite(Vec3(0), Vec2(3.0f), tex, Color(0, 0, 1));
    const RgbaImage img = Finish();
    EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), Color32(0, 0, 255, 255)));
    EXPECT_TRUE(log.Contains("Unknown texture")) << log.Dump();
    EXPECT_EQ(renderer_->Stats().rejected, 0) << "drawn untextured, not refused";
    EXPECT_FALSE(renderer_->CreateTexture(RgbaImage{}).Valid());
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

TEST_F(SceneTest, CurveDetailFollowsTheQualityAndRoundsTheShapes) {
    // Six levels run from 8 segments at level 0 to 48 at level 5, and level 9 is held at the top
    // value. With one level there is no range to spread over, and the result is 24.
    EXPECT_EQ(platform::SceneRenderer::CurveSegmentsForQuality(0, 6), 8);
    EXPECT_EQ(platform::SceneRenderer::CurveSegmentsForQuality(5, 6), 48);
    EXPECT_EQ(platform::SceneRenderer::CurveSegmentsForQuality(9, 6), 48);
    EXPECT_EQ(platform::SceneRenderer::CurveSegmentsForQuality(0, 1), 24) << "a single level keeps the start";

    // A sphere filling most of the picture: with few segments its outline is a polygon inside the circle.
    const auto covered = [&](int segments) {
        renderer_->SetCurveDetail(segments);
        renderer_->SetLight(FlatLight());
        renderer_->BeginFrame(LookAt(Vec3(0, 0, -3), Vec3(0.0f)), kSky);
        renderer_->DrawSphere(At(Vec3(0.0f), Vec3(2.0f)), kRed);
        return Differing(Finish(), Expected(kSky)).count;
    };
    const int coarse = covered(6);
    const int fine = covered(48);
    EXPECT_EQ(renderer_->CurveDetail(), 48);
    // The finer sphere must cover over 5 percent more: if the coarse one covers 500 pixels, the
    // fine one needs more than 525. The margin keeps a few edge pixels from passing as a real
    // difference.
    EXPECT_GT(fine, coarse + coarse / 20) << coarse << " pixels at 6 segments, " << fine << " at 48";
}

}  // namespace
}  // namespace render_test
