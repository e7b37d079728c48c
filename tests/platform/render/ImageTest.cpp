// PNG pictures: screenshots written and read back, and bad files refused with a clear line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// Checks that pictures survive a PNG save and load with identical pixels, and that bad paths or
// contents give a failed result plus a log line naming the path. Each test works in a scratch
// folder made in SetUp and removed with its contents in TearDown. The last test takes its picture
// from an offscreen render instead of a hand-built image, so it also covers row order.
class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder name, which keeps the tests of this class
        // out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("render_png_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PngTest, RoundTripKeepsEveryPixelAndAlpha) {
    RgbaImage img(5, 3);
    // The extremes at x = 4, y = 2 are red 200, green 200, blue 30 and alpha 95, so nothing wraps
    // in a byte. The channels vary differently, which exposes swapped channels or axes.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.Set(x, y,
                    Color32(std::uint8_t(x * 50), std::uint8_t(y * 100), std::uint8_t(7 * x + y),
                            std::uint8_t(255 - 40 * x)));
    const std::string path = (dir_ / "pic.png").string();
    ASSERT_TRUE(img.SavePng(path));
    const std::optional<RgbaImage> back = RgbaImage::LoadPng(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->pixels, img.pixels);
}

TEST_F(PngTest, BadFilesAreRefusedWithTheirName) {
    LogCapture log;
    const std::string missing = (dir_ / "missing.png").string();
    EXPECT_FALSE(RgbaImage::LoadPng(missing).has_value());
    EXPECT_TRUE(log.Contains(missing)) << log.Dump();

    const std::string garbage = (dir_ / "garbage.png").string();
    // The temporary stream closes at the end of this statement, so the text is written out before
    // LoadPng opens the file.
    std::ofstream(garbage) << "this is not a picture";
    EXPECT_FALSE(RgbaImage::LoadPng(garbage).has_value());
    EXPECT_TRUE(log.Contains(garbage)) << log.Dump();

    // A real header cut short: the reader must stop cleanly, not read past the data.
    RgbaImage img(16, 16, Color32(1, 2, 3));
    const std::string whole = (dir_ / "whole.png").string();
    ASSERT_TRUE(img.SavePng(whole));
    const auto size = fs::file_size(whole);
    const std::string cut = (dir_ / "cut.png").string();
    fs::copy_file(whole, cut);
    fs::resize_file(cut, size / 2);
    EXPECT_FALSE(RgbaImage::LoadPng(cut).has_value());
    EXPECT_TRUE(log.Contains(cut)) << log.Dump();

    const std::string unwritable = (dir_ / "no_such_dir" / "x.png").string();
    EXPECT_FALSE(img.SavePng(unwritable));
    EXPECT_TRUE(log.Contains(unwritable)) << log.Dump();
    EXPECT_FALSE(RgbaImage{}.SavePng((dir_ / "empty.png").string()));
}

TEST_F(PngTest, ScreenshotOfARenderedFrameReadsBack) {
    auto context = OffscreenContext::Create(40, 30);
    if (!context) GTEST_SKIP() << "No OpenGL context can be made on this machine";
    Renderer renderer(*context);
    ASSERT_TRUE(renderer.Ready());
    renderer.BeginFrame(RenderCamera{}, Color(0, 0, 1));
    RectStyle red;
    red.color = Color(1, 0, 0);
    // Rect y counts up from the bottom: 20 to 30 of 30 covers the top ten rows, which the file
    // stores first.
    renderer.DrawRect(ScreenRect{0, 20, 10, 10}, red);  // upper-left corner in screen terms
    renderer.EndFrame();
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(context->SavePng(path));
    const std::optional<RgbaImage> shot = RgbaImage::LoadPng(path);
    ASSERT_TRUE(shot.has_value());
    ASSERT_EQ(shot->width, 40);
    ASSERT_EQ(shot->height, 30);
    EXPECT_TRUE(Near(shot->At(2, 2), Color32(255, 0, 0, 255))) << "top-left of the file";
    EXPECT_TRUE(Near(shot->At(37, 27), Color32(0, 0, 255, 255)));
}

}  // namespace
}  // namespace render_test
