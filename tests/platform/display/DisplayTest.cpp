// The display's settings: honest state without a window, and what a window backend is told.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/display/Display.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

class DisplayTest : public testing_support::WorldFixture {
protected:
    // Asks the world again on each call, so a test keeps no pointer to the system.
    Display& D() { return W().GetSystem<Display>(); }
};

// Writes what it is told as lines of text. The display owns the backend, so the lines go into a
// vector that the test owns and can still read after handing the backend over.
struct RecordingBackend final : DisplayBackend {
    std::vector<std::string>* calls;
    explicit RecordingBackend(std::vector<std::string>* c) : calls(c) {}
    // The mode is written as its enum number, for example "resolution 1600x900@0 mode 0", so the
    // expected strings depend on the order of the WindowMode values.
    void ApplyResolution(const Resolution& r, WindowMode m) override {
        calls->push_back("resolution " + std::to_string(r.width) + "x" + std::to_string(r.height) + "@" +
                         std::to_string(r.refreshRate) + " mode " + std::to_string(static_cast<int>(m)));
    }
    void ApplyVSync(int n) override { calls->push_back("vsync " + std::to_string(n)); }
    void ApplyCursor(bool shown, CursorLock lock) override {
        calls->push_back(std::string("cursor ") + (shown ? "shown" : "hidden") + " " +
                         std::to_string(static_cast<int>(lock)));
    }
    void ApplyCursorImage(const std::shared_ptr<const Texture>&, Vec2) override { calls->push_back("cursor image"); }
};

TEST_F(DisplayTest, HeadlessStateIsHonest) {
    EXPECT_EQ(D().Width(), 1920);
    EXPECT_EQ(D().Height(), 1080);
    EXPECT_FALSE(D().HasWindow());
    EXPECT_EQ(D().TargetFrameRate(), -1);
    EXPECT_FALSE(D().Resolutions().empty());
    // The list is not empty even without a monitor to ask, and its last entry matches the default
    // size.
    EXPECT_EQ(D().Resolutions().back(), (Resolution{1920, 1080, 60}));

    D().SetResolution(1280, 720, WindowMode::Windowed, 0);
    EXPECT_EQ(D().Width(), 1280);
    EXPECT_EQ(D().GetWindowMode(), WindowMode::Windowed);
    EXPECT_EQ(D().CurrentResolution().width, 1920);  // the monitor stays as it is in a window

    LogCapture log;
    // A width of zero and a negative width are both turned down, with one log line per call, and
    // the 1280 set above stays.
    D().SetResolution(0, 720, WindowMode::Windowed);
    D().SetScreenSize(-5, 10);
    EXPECT_EQ(log.Count("Refused"), 2);
    EXPECT_EQ(D().Width(), 1280);

    D().SetTargetFrameRate(60);
    EXPECT_EQ(D().TargetFrameRate(), 60);
    // Zero is stored as -1, the same value the display starts with.
    D().SetTargetFrameRate(0);
    EXPECT_EQ(D().TargetFrameRate(), -1);
    // Too high a count is clamped to 4 rather than refused.
    D().SetVSyncCount(9);
    EXPECT_EQ(D().VSyncCount(), 4);
}

TEST_F(DisplayTest, QualityLevelsByIndexWithOrWithoutExpensiveChanges) {
    std::vector<std::pair<int, bool>> heard;
    D().QualityChanged().AddListener([&](int level, bool expensive) { heard.emplace_back(level, expensive); });
    D().SetQualityLevel(0, true);
    D().SetQualityLevel(2, false);
    LogCapture log;
    // An index past the end is logged and clamped to the last level. Listeners still hear of it,
    // with the clamped index, and the flag left out here arrives as true.
    D().SetQualityLevel(99);
    EXPECT_TRUE(log.Contains("Quality level out of range"));
    int last = static_cast<int>(D().QualityNames().size()) - 1;
    EXPECT_EQ(D().QualityLevel(), last);
    EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{0, true}, {2, false}, {last, true}}));
    EXPECT_EQ(D().FindQualityLevel("Medium"), 2);
    EXPECT_EQ(D().FindQualityLevel("Potato"), -1);
}

// A list without levels would leave no level to clamp to: it is refused, and a shorter list pulls the
// current level into range.
TEST_F(DisplayTest, QualityListIsNeverEmpty) {
    // A copy, so it still holds the old names if the list changes.
    const std::vector<std::string> before = D().QualityNames();
    LogCapture log;
    D().SetQualityNames({});
    EXPECT_TRUE(log.Contains("Refused empty quality list"));
    EXPECT_EQ(D().QualityNames(), before);
    D().SetQualityLevel(-4);
    EXPECT_EQ(D().QualityLevel(), 0);
    // Starts from the highest level, so that the one-name list below has to pull the current level
    // down to 0.
    D().SetQualityLevel(static_cast<int>(before.size()) - 1);
    D().SetQualityNames({"Only"});
    EXPECT_EQ(D().QualityLevel(), 0);
    D().SetQualityLevel(7);
    EXPECT_EQ(D().QualityLevel(), 0);
}

TEST_F(DisplayTest, LockedCursorIsHiddenAndTheWindowIsTold) {
    std::vector<std::string> calls;
    D().SetBackend(std::make_unique<RecordingBackend>(&calls));
    EXPECT_TRUE(D().HasWindow());
    // Drops whatever the backend was told while it was installed, so that the comparison below
    // sees the later calls alone.
    calls.clear();
    D().SetCursorLockState(CursorLock::Locked);
    // The lock hides the cursor without touching the visibility setting, so going from Locked to
    // Confined shows it again with no further call.
    EXPECT_FALSE(D().CursorShown());
    EXPECT_TRUE(D().CursorVisible());
    D().SetCursorLockState(CursorLock::Confined);
    EXPECT_TRUE(D().CursorShown());
    D().SetResolution(1600, 900, WindowMode::ExclusiveFullScreen, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"cursor hidden 1", "cursor shown 2", "resolution 1600x900@0 mode 0"}));
    EXPECT_EQ(D().Width(), 1920);  // the window reports its real size back later
}

TEST_F(DisplayTest, PlatformKindFromTheCommandLine) {
    EXPECT_FALSE(D().IsMobile());
    // The leading "--level 2" shows that other arguments do not keep the later ones from being
    // read.
    std::string_view args[] = {"--level", "2", "--mobile", "--screen=1280x720"};
    D().ApplyCommandLine(args);
    EXPECT_TRUE(D().IsMobile());
    EXPECT_EQ(D().Width(), 1280);
    LogCapture log;
    // The two bad values come first: each is logged, and the valid platform after them still takes
    // effect.
    std::string_view bad[] = {"--platform=toaster", "--screen=wide", "--platform=desktop"};
    D().ApplyCommandLine(bad);
    EXPECT_FALSE(D().IsMobile());
    EXPECT_TRUE(log.Contains("Unknown platform kind"));
    EXPECT_TRUE(log.Contains("Malformed screen size"));
}

}  // namespace
