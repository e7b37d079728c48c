// Offscreen contexts: every backend that this machine offers draws the same scene; sizes are checked.
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>

#include "platform/core/Log.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;

// Makes offscreen OpenGL contexts, draws into them and reads single pixels back to prove the
// result. One parameterised test runs the same small scene on three backends; the others cover
// size limits, resizing, the fallback to OSMesa and two contexts in use at once. Tests that draw
// need a context first, then a renderer on it, then a finished frame before they read pixels, and
// they skip where no context can be made.
class BackendTest : public ::testing::TestWithParam<OffscreenBackend> {};

TEST_P(BackendTest, DrawsABoxAndText) {
    std::unique_ptr<OffscreenContext> ctx;
    {
        // Covers creation only, so the skip message can show why the backend is missing.
        LogCapture log;
        ctx = OffscreenContext::Create(48, 32, GetParam());
        if (!ctx) GTEST_SKIP() << ToString(GetParam()) << " is not available here:\n" << log.Dump();
    }
    EXPECT_EQ(ctx->Backend(), GetParam());
    EXPECT_EQ(ctx->IsGles(), GetParam() == OffscreenBackend::EglGles) << ctx->Description();
    Renderer renderer(*ctx);
    ASSERT_TRUE(renderer.Ready()) << ctx->Description();
    // With no light intensity and white ambient, the box keeps its pure red and the pixel check
    // can name an exact colour.
    LightSettings flat;
    flat.intensity = 0.0f;
    flat.ambient = Color::White();
    renderer.SetLight(flat);
    renderer.BeginFrame(RenderCamera::LookAt(Vec3(0, 0, -3), Vec3(0), 60.0f, 48.0f / 32.0f), Color(0, 0, 1));
    renderer.DrawBox(Mat4(1.0f), Color(1, 0, 0));
    TextStyle style;
    style.size = 10;
    renderer.DrawText("ab", ScreenRect{0, 0, 20, 12}, style);
    renderer.EndFrame();
    const RgbaImage img = ctx->ReadPixels();
    EXPECT_TRUE(Near(img.At(24, 16), Color32(255, 0, 0, 255))) << ctx->Description();
    EXPECT_TRUE(Near(img.At(47, 0), Color32(0, 0, 255, 255))) << ctx->Description();
    // Image rows count from the top but the text rectangle from the bottom: 12 high in a picture
    // of 32 covers rows 20 to 31. The blue background has no red and adds nothing.
    int textInk = 0;
    for (int y = 20; y < 32; ++y)
        for (int x = 0; x < 20; ++x) textInk += img.At(x, y).r > 128 ? 1 : 0;
    EXPECT_GT(textInk, 4) << "text in the lower-left corner";
}

INSTANTIATE_TEST_SUITE_P(Offscreen, BackendTest,
                         ::testing::Values(OffscreenBackend::EglDesktop, OffscreenBackend::EglGles,
                                           OffscreenBackend::OsMesa),
                         [](const auto& info) {
                             // GoogleTest needs unique names here, so a new backend needs its own
                             // case or it would also be called OsMesa.
                             switch (info.param) {
                                 case OffscreenBackend::EglDesktop: return std::string("EglDesktop");
                                 case OffscreenBackend::EglGles: return std::string("EglGles");
                                 default: return std::string("OsMesa");
                             }
                         });

TEST(OffscreenContextTest, SizesOutsideTheLimitsAreRefused) {
    LogCapture log;
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{OffscreenContext::kMaxSide + 1, 4}}) {
        EXPECT_EQ(OffscreenContext::Create(w, h), nullptr) << w << "x" << h;
    }
    EXPECT_EQ(log.Count("Framebuffer size out of range"), 3) << log.Dump();
}

TEST(OffscreenContextTest, ResizeChangesThePictureAndKeepsDrawing) {
    auto ctx = OffscreenContext::Create(16, 16);
    if (!ctx) GTEST_SKIP() << "No OpenGL context can be made on this machine";
    Renderer renderer(*ctx);
    // The renderer was made at 16 x 16, so the next frame has to pick up the new size.
    ASSERT_TRUE(ctx->Resize(50, 20));
    renderer.BeginFrame(RenderCamera{}, Color(0, 1, 0));
    renderer.EndFrame();
    const RgbaImage img = ctx->ReadPixels();
    EXPECT_EQ(img.width, 50);
    EXPECT_EQ(img.height, 20);
    // This pixel lies outside the old 16 x 16 picture, so green here proves that drawing reached
    // the enlarged area.
    EXPECT_TRUE(Near(img.At(49, 19), Color32(0, 255, 0, 255)));
    LogCapture log;
    EXPECT_FALSE(ctx->Resize(0, 20));
    EXPECT_EQ(ctx->Width(), 50) << "a refused resize keeps the old size";
}

TEST(OffscreenContextTest, FallsBackToOsMesaWhenEglHasNoDriver) {
    {
        LogCapture quiet;
        if (!OffscreenContext::Create(8, 8, OffscreenBackend::OsMesa)) GTEST_SKIP() << "OSMesa is not available here";
    }
    // In a fresh process whose EGL finds no vendor driver, the automatic choice must end on OSMesa.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set in the child process alone, leaving the other tests' EGL untouched. The
    // child answers through its exit code, 0 only if all the conditions hold.
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            LogCapture log;
            auto ctx = OffscreenContext::Create(8, 8);
            const bool fellBack = ctx && ctx->Backend() == OffscreenBackend::OsMesa &&
                                  log.Contains("Backend unavailable") && ctx->ReadPixels().width == 8;
            std::exit(fellBack ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OffscreenContextTest, SeveralContextsLiveSideBySide) {
    auto a = OffscreenContext::Create(8, 8);
    if (!a) GTEST_SKIP() << "No OpenGL context can be made on this machine";
    auto b = OffscreenContext::Create(8, 8);
    // One context could be made, so failing to make a second is an error, not a reason to skip.
    ASSERT_NE(b, nullptr);
    auto paint = [](OffscreenContext& ctx, Color c) {
        Renderer r(ctx);
        r.BeginFrame(RenderCamera{}, c);
        r.EndFrame();
        return ctx.ReadPixels().At(4, 4);
    };
    EXPECT_TRUE(Near(paint(*a, Color(1, 0, 0)), Color32(255, 0, 0, 255)));
    EXPECT_TRUE(Near(paint(*b, Color(0, 0, 1)), Color32(0, 0, 255, 255)));
    b.reset();  // the shared EGL display must stay usable for the other context
    // Green is new to this context, so its earlier red pixels can't pass the check.
    EXPECT_TRUE(Near(paint(*a, Color(0, 1, 0)), Color32(0, 255, 0, 255)));
}

}  // namespace
}  // namespace render_test
