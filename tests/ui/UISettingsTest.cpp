// The options menu's choices: stored defaults, clamping of stored indices, what each choice does to the
// display, the marked button of each group, the frame-rate counter, and a choice kept across a restart.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/display/Display.h"
#include "tests/ui/UIScene.h"
#include "ui/UISettings.h"

using namespace platform;

namespace {

// Nothing is started here: each test calls Start with the preferences it needs, often several
// times, and the accessors may be used only after that.
class UISettings : public ui_test::UIScene {
protected:
    // Looks the display up in the current world on every call, because Start replaces the world
    // and a kept reference would outlive its display.
    Display& D() { return W().GetSystem<Display>(); }
    UIHelper::GameOptions& Options() { return Ui().gameOptions; }
    // -100 means the key is missing. It differs from the negative indices the tests store, -1 and
    // -4, so "never written" and "written but wrong" stay apart.
    int Stored(std::string_view key) { return Prefs().HasKey(key) ? Prefs().GetInt(key) : -100; }
};

TEST_F(UISettings, AFirstStartStoresEachDefaultAndAppliesIt) {
    Start();
    ASSERT_EQ(Options().graphicsButtons.size(), 3u);
    ASSERT_EQ(Options().resolutionButtons.size(), 3u);  // the headless display's three sizes
    ASSERT_EQ(Options().frameRateButtons.size(), 4u);
    // With nothing stored, the last entry of each list is taken: index 2 of three qualities, 2 of
    // three resolutions and 3 of four frame rates. The window mode starts at 0, full screen.
    EXPECT_EQ(Stored(UIHelper::kQualityKey), 2);
    // The display gets the level the button carries, which need not equal the button's index.
    EXPECT_EQ(D().QualityLevel(), Options().graphicsButtons[2].qualitySettings);
    EXPECT_EQ(Stored(UIHelper::kResolutionKey), 2);
    EXPECT_EQ(Stored(UIHelper::kFrameRateKey), 3);
    EXPECT_EQ(D().TargetFrameRate(), 100) << "the last frame-rate choice has no cap: 100";
    EXPECT_EQ(D().VSyncCount(), 0);
    EXPECT_EQ(Stored(UIHelper::kWindowModeKey), 0);
    EXPECT_EQ(D().GetWindowMode(), WindowMode::ExclusiveFullScreen);
    EXPECT_EQ(D().Width(), 1920);
    EXPECT_EQ(Options().resolutionButtons[1].textPlaceholder.Get()->Text(), "1600x900");

    // A phone stores only the quality, the first one, and leaves the other choices untouched.
    Start({}, [](Display& d) { d.SetPlatformKind(PlatformKind::Mobile); });
    EXPECT_EQ(Stored(UIHelper::kQualityKey), 0);
    // The value for a missing key shows that nothing was written, not even a default. The
    // resolution rows still exist on a phone but cannot be pressed.
    EXPECT_EQ(Stored(UIHelper::kResolutionKey), -100);
    EXPECT_EQ(Stored(UIHelper::kWindowModeKey), -100);
    EXPECT_FALSE(Options().resolutionButtons[0].button.Get()->Interactable());
    EXPECT_TRUE(Options().graphicsButtons[0].button.Get()->Interactable());
}

TEST_F(UISettings, StoredIndicesOutsideTheirListsAreClampedAndStoredBack) {
    struct Case {
        const char* what;
        std::map<std::string, int, std::less<>> stored;
        std::string_view key;
        int expected;
    };
    // Lists are clamped to the nearer end: 7 among three sizes gives 2, and 99 among four rates
    // gives 3. The window mode follows another rule: 5 becomes 0, not the nearer 1.
    const Case cases[] = {
        {"a resolution beyond the list takes the last", {{"CurrentResolutionButton", 7}}, UIHelper::kResolutionKey, 2},
        {"a negative resolution takes the first", {{"CurrentResolutionButton", -4}}, UIHelper::kResolutionKey, 0},
        {"a negative quality takes the first", {{"CurrentQualityButton", -1}}, UIHelper::kQualityKey, 0},
        {"a frame rate beyond the list takes the last", {{"CurrentFrameRateButton", 99}}, UIHelper::kFrameRateKey, 3},
        {"a window mode other than 0 or 1 is full screen",
         {{"CurrentWindowModeButton", 5}},
         UIHelper::kWindowModeKey,
         0},
        {"a stored windowed mode stays", {{"CurrentWindowModeButton", 1}}, UIHelper::kWindowModeKey, 1},
    };
    for (const Case& c : cases) {
        // A fresh world per case, holding only that case's preference. The value is then read back
        // from the preferences, which proves the corrected index was stored and not just used.
        Start(c.stored);
        EXPECT_EQ(Stored(c.key), c.expected) << c.what;
    }
    Start({{"CurrentResolutionButton", -4}});
    // The corrected index is applied as well: -4 becomes 0, the 1280-wide size.
    EXPECT_EQ(D().Width(), 1280);

    // The list is the one of the stored window mode: a window lists only sizes smaller than the screen.
    Start({{"CurrentWindowModeButton", 1}});
    // 1920x1080 is the screen's own size and so not smaller than it, which leaves two of the three
    // rows.
    EXPECT_EQ(Options().resolutionButtons.size(), 2u);
    Start({{"CurrentWindowModeButton", 0}});
    EXPECT_EQ(Options().resolutionButtons.size(), 3u);
}

TEST_F(UISettings, ACorruptPreferencesFileFallsBackToTheDefaults) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ui-settings-corrupt";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "preferences.json";
    {
        // The inner block closes the stream, so the text is on disk before the preferences read
        // it.
        std::ofstream out(file);
        // The text breaks off inside the second key. The quality of 1 before the break is
        // complete, yet the test expects the default 2: nothing from a broken file is used.
        out << "{\"CurrentQualityButton\": 1, \"CurrentResolut";
    }
    // The capture has to exist before the file is read, or the report would be missed.
    LogCapture log;
    Preferences fromFile(file);
    Start(fromFile.Values());
    EXPECT_EQ(Stored(UIHelper::kQualityKey), 2);
    EXPECT_EQ(Stored(UIHelper::kResolutionKey), 2);
    EXPECT_GE(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 1) << "the bad file is reported";
    std::filesystem::remove_all(dir);
}

TEST_F(UISettings, EachChoiceActsOnTheDisplayAndIsKeptAcrossARestart) {
    Start();
    Options().frameRateButtons[1].button.Get()->Click();  // 60
    // The 60 button aims three frames higher, at 63.
    EXPECT_EQ(D().TargetFrameRate(), 63);
    Options().resolutionButtons[0].button.Get()->Click();
    EXPECT_EQ(D().Width(), 1280);
    EXPECT_EQ(D().Height(), 720);
    Options().graphicsButtons[0].button.Get()->Click();
    EXPECT_EQ(D().QualityLevel(), Options().graphicsButtons[0].qualitySettings);

    // The chosen quality shows its selected colour; the others their normal one.
    const UIButton* low = Options().graphicsButtons[0].button.Get();
    const UIButton* high = Options().graphicsButtons[2].button.Get();
    // A button is marked by giving it its selected colour as the normal one. The original colour
    // is kept in normColor, which is how the others are shown unmarked.
    EXPECT_EQ(low->colors.normalColor, low->colors.selectedColor);
    EXPECT_EQ(high->colors.normalColor, Options().graphicsButtons[2].normColor);
    EXPECT_NE(high->colors.normalColor, high->colors.selectedColor);

    // A restart with what was stored.
    const auto kept = Prefs().Values();
    Start(kept);
    EXPECT_EQ(D().Width(), 1280);
    EXPECT_EQ(D().TargetFrameRate(), 63);
    EXPECT_EQ(D().QualityLevel(), Options().graphicsButtons[0].qualitySettings);
}

TEST_F(UISettings, WindowedAtTheMonitorsSizeTakesTheLargestSmallerResolution) {
    Start();
    ASSERT_EQ(Stored(UIHelper::kResolutionKey), 2);  // 1920 x 1080, the monitor's size
    // A window may not be as large as the screen, so 1920x1080 gives way to the next size down,
    // 1600x900.
    Options().windowedMode.button.Get()->Click();
    EXPECT_EQ(D().GetWindowMode(), WindowMode::Windowed);
    EXPECT_EQ(D().Width(), 1600);
    EXPECT_EQ(D().Height(), 900);
    EXPECT_EQ(Stored(UIHelper::kWindowModeKey), 1);
    Options().fullscreenMode.button.Get()->Click();
    EXPECT_EQ(D().GetWindowMode(), WindowMode::ExclusiveFullScreen);
}

// The resolution list follows the window mode: a window lists only the sizes smaller than the screen, and
// the row marked (and stored) is the size the window took, also when the screen's own size gave way.
TEST_F(UISettings, TheResolutionListFollowsTheWindowModeAndMarksTheSizeTaken) {
    Start();
    // Reads the labels anew on each call, because the rows change with the window mode.
    const auto rows = [&] {
        std::vector<std::string> labels;
        for (const auto& b : Options().resolutionButtons) labels.push_back(b.textPlaceholder.Get()->Text());
        return labels;
    };
    // Joins the labels of all marked rows instead of stopping at the first. Two marked rows would
    // give "1280x7201600x900" and fail the comparison.
    const auto marked = [&] {
        std::string label;
        for (const auto& b : Options().resolutionButtons)
            if (const UIButton* button = b.button.Get(); button->colors.normalColor == button->colors.selectedColor)
                label += b.textPlaceholder.Get()->Text();
        return label;
    };
    ASSERT_EQ(rows(), (std::vector<std::string>{"1280x720", "1600x900", "1920x1080"}));
    // The options must be open, because the checks below also look at the button list the UI root
    // keeps for the current menu.
    Manager().Pause(true);
    Frames(1);
    Manager().OptionsMenu();
    Frames(1);
    ASSERT_EQ(Ui().currentMenuType, "gameOptions");

    Options().windowedMode.button.Get()->Click();
    Frames(1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1280x720", "1600x900"}));
    EXPECT_EQ(marked(), "1600x900") << "the size the window took";
    // Index 1 refers to the shortened list, where 1600x900 is now the last row.
    EXPECT_EQ(Stored(UIHelper::kResolutionKey), 1);
    EXPECT_EQ(Ui().allButtonsInCurrentMenu.size(), Options().GetAllButtons().size());
    // A handle left over from a removed row would be empty here, and navigation would then run
    // into it.
    for (const auto& b : Ui().allButtonsInCurrentMenu) EXPECT_NE(b.Get(), nullptr) << "the menu holds the new rows";

    Options().resolutionButtons[0].button.Get()->Click();
    EXPECT_EQ(D().Width(), 1280);
    EXPECT_EQ(D().GetWindowMode(), WindowMode::Windowed);
    // Full screen brings the third row back but keeps the chosen size: 1280x720 stays marked and
    // applied.
    Options().fullscreenMode.button.Get()->Click();
    Frames(1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1280x720", "1600x900", "1920x1080"}));
    EXPECT_EQ(marked(), "1280x720");
    EXPECT_EQ(D().Width(), 1280);
    EXPECT_EQ(D().GetWindowMode(), WindowMode::ExclusiveFullScreen);
}

TEST_F(UISettings, TheCounterNeverShowsMoreThanTheChosenRate) {
    Start();
    Options().frameRateButtons[1].button.Get()->Click();  // 60, aims at 63
    Manager().Pause(true);
    Manager().OptionsMenu();
    // 300 steps of 1/256 s are about 1.2 seconds at 256 frames a second, far above the choice. The
    // counter must show 60, neither the real rate nor the 63 aimed at.
    for (int i = 0; i < 300; ++i) W().Tick(1.0f / 256.0f);
    EXPECT_EQ(Options().frameRate.Get()->Text(), "60 fps");
    // 70 steps of 1/32 s are about 2.2 seconds, long enough for the earlier fast frames to drop
    // out of the reading. Below the chosen rate the real one is shown, and 31 is accepted beside
    // 32 to allow for rounding.
    for (int i = 0; i < 70; ++i) W().Tick(1.0f / 32.0f);
    // stoi reads the leading digits and stops at the space before "fps".
    const int shown = std::stoi(Options().frameRate.Get()->Text());
    EXPECT_TRUE(shown == 31 || shown == 32) << shown << " at 32 frames a second";
}

}  // namespace
