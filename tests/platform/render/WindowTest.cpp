// The window path, run on SDL's offscreen video driver so that it needs no display.
#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/render/DebugOverlay.h"
#include "platform/render/Window.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Open(64, 48); }
    void Open(int width, int height) {
        window_.reset();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        LogCapture log;
        WindowSettings settings;
        settings.width = width;
        settings.height = height;
        settings.hidden = true;
        settings.vsync = false;
        window_ = Window::Create(settings);
        if (!window_) GTEST_SKIP() << "SDL cannot open a GL window here:\n" << log.Dump();
    }
    std::unique_ptr<Window> window_;
};

TEST_F(WindowTest, DrawsAndReadsBackTheBackBuffer) {
    EXPECT_EQ(window_->Kind(), RenderContextKind::Window);
    EXPECT_EQ(window_->Width(), 64);
    EXPECT_EQ(window_->Height(), 48);
    Renderer renderer(*window_);
    ASSERT_TRUE(renderer.Ready()) << window_->Description();
    renderer.BeginFrame(RenderCamera{}, Color(0, 0, 1));
    RectStyle red;
    red.color = Color(1, 0, 0);
    renderer.DrawRect(ScreenRect{0, 0, 8, 8}, red);
    renderer.EndFrame();
    const RgbaImage img = window_->ReadPixels();
    EXPECT_TRUE(Near(img.At(2, 45), Color32(255, 0, 0, 255))) << window_->Description();
    EXPECT_TRUE(Near(img.At(60, 2), Color32(0, 0, 255, 255)));
    window_->Present();
}

TEST_F(WindowTest, EventsReachTheHooksAndQuitIsRecorded) {
    std::vector<Uint32> overlaySeen, inputSeen;
    window_->SetOverlayHook([&](const void* e) { overlaySeen.push_back(static_cast<const SDL_Event*>(e)->type); });
    window_->SetEventHook([&](const void* e) { inputSeen.push_back(static_cast<const SDL_Event*>(e)->type); });
    window_->PollEvents();  // drain what the driver queued on opening
    overlaySeen.clear();
    inputSeen.clear();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window_->QuitRequested());
    window_->PollEvents();
    EXPECT_EQ(inputSeen, (std::vector<Uint32>{SDL_KEYDOWN, SDL_QUIT}));
    EXPECT_EQ(overlaySeen, inputSeen);
    EXPECT_TRUE(window_->QuitRequested());
    window_->ClearQuitRequest();
    EXPECT_FALSE(window_->QuitRequested());

    window_->SetEventHook({});  // removing the hook is safe
    SDL_PushEvent(&key);
    window_->PollEvents();
    EXPECT_EQ(inputSeen.size(), 2u);
}

TEST_F(WindowTest, ResizeFollowsTheNewSize) {
    // SDL's offscreen driver keeps its first drawable, so only the reported size is checked here.
    window_->Resize(80, 40);
    EXPECT_EQ(window_->Width(), 80);
    EXPECT_EQ(window_->Height(), 40);
    EXPECT_EQ(window_->ReadPixels().width, 80);
    window_->Resize(0, 100000);
    EXPECT_EQ(window_->Width(), 1) << "sizes are clamped";
}

TEST_F(WindowTest, OverlayDrawsInTheWindowAndLetsItGo) {
    Open(400, 300);
    Renderer renderer(*window_);
    int inputEvents = 0;
    window_->SetEventHook([&](const void*) { ++inputEvents; });
    {
        DebugOverlay overlay(renderer, window_.get());
        DebugStats stats;
        stats.frameSeconds = 1.0f / 60.0f;
        for (int frame = 0; frame < 2; ++frame) {
            window_->PollEvents();
            renderer.BeginFrame(RenderCamera{}, Color::Black());
            overlay.Draw(stats);
            renderer.EndFrame();
        }
        EXPECT_GT(Differing(window_->ReadPixels(), Color32(0, 0, 0), 8).count, 500);
    }
    // With the overlay gone its hook is removed; the input hook still gets every event.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_PushEvent(&key);
    inputEvents = 0;
    window_->PollEvents();
    EXPECT_EQ(inputEvents, 1);
}

// Without a display SDL falls back to a driver that shows nothing; the game must hear that it has no
// window rather than play unseen.
TEST(WindowDisplay, ADriverThatShowsNothingIsRefusedWhenADisplayIsRequired) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    LogCapture log;
    WindowSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    settings.requireDisplay = true;
    EXPECT_EQ(Window::Create(settings), nullptr);
    if (log.Contains("No video device")) GTEST_SKIP() << "SDL has no offscreen driver here";
    EXPECT_TRUE(log.Contains("No display")) << log.Dump();
}

}  // namespace
}  // namespace render_test

TEST(WindowSize, AWindowLargerThanTheScreenShrinksToFitKeepingItsProportions) {
    struct Case {
        int w, h, maxW, maxH, fitW, fitH;
    };
    const Case cases[] = {
        {1280, 720, 800, 450, 800, 450},     // the same proportions: the whole screen
        {1280, 720, 1920, 1080, 1280, 720},  // fits: as asked
        {1280, 720, 1024, 768, 1024, 576},   // too wide
        {800, 1000, 1920, 500, 400, 500},    // too tall
        {1280, 720, 0, 0, 1280, 720},        // no screen size known
    };
    for (const Case& c : cases) {
        const auto [w, h] = platform::Window::FitInside(c.w, c.h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    }
}
