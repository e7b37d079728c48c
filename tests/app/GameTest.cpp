// The shipped content and the program's pieces: the content is clean, a run is deterministic, and a
// screenshot shows the level.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/ContentCheck.h"
#include "app/GameTypes.h"
#include "app/InputRecording.h"
#include "app/Screenshot.h"
#include "character/Controller.h"
#include "input/ProjectSettings.h"
#include "level/GameManager.h"
#include "level/ingamemanage.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/WorldHash.h"
#include "platform/input/InputScript.h"
#include "platform/render/RgbaImage.h"
#include "tests/support/WorldFixture.h"
#include "ui/UIManager.h"

using namespace platform;

// The screenshot draws through the software GL driver, whose worker threads can crash the leak checker's
// stop-the-world tracer at exit; address and undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

std::unique_ptr<World> Level(int index, std::uint64_t seed) {
    RegisterGameTypes();
    WorldSettings s;
    s.seed = seed;
    s.contentRoot = testing_support::ContentDir();
    auto world = std::make_unique<World>(s);
    EXPECT_TRUE(world->LoadSceneNow(index));
    return world;
}

TEST(ShippedContent, HasNoFaults) {
    RegisterGameTypes();
    std::FILE* sink = std::tmpfile();
    LogCapture quiet;
    EXPECT_EQ(CheckContent(testing_support::ContentDir(), sink), 0) << quiet.Dump();
    std::fclose(sink);
}

// Every scene and the game manager, the UI root and the character read the input settings; a broken file
// still lists each of its faults once, and only in the check's output.
TEST(ShippedContent, CheckListsEachFaultOfABrokenFileOnce) {
    RegisterGameTypes();
    const auto dir = std::filesystem::temp_directory_path() / ("check-content-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(testing_support::ContentDir(), dir, std::filesystem::copy_options::recursive);
    std::ofstream(dir / "Input.json") << R"({"holdSprintButton": 3, "runJoystickRange": 5, "invertAxes": [true]})";
    std::ofstream(dir / "templates" / "broken.json") << R"({"object": {"name": "B",, }})";

    std::FILE* sink = std::tmpfile();
    LogCapture quiet;
    const int faults = CheckContent(dir, sink);
    std::rewind(sink);
    std::vector<std::string> lines;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, sink) != nullptr)
        if (std::string_view(buf).starts_with("fault: ")) lines.emplace_back(buf);
    std::fclose(sink);
    std::filesystem::remove_all(dir);

    EXPECT_EQ(faults, 4) << quiet.Dump();
    EXPECT_EQ(static_cast<int>(lines.size()), faults);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << "a line listed twice";
    EXPECT_TRUE(Log::ConsoleEnabled() == false) << "the console stays as the caller left it";
}

// The input settings are read once: the game manager, the UI root and the character share one instance, so
// the UI root sees the live controls the set-up builds.
TEST(ShippedContent, InputSettingsAreOneSharedInstance) {
    LogCapture quiet;
    auto world = Level(1, 1);
    world->Tick(1.0f / 60.0f);
    GameManager* manager = world->FindFirst<GameManager>();
    UIManager* ui = world->FindFirst<UIManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(manager->controllers.size(), 1u);
    Controller* player = manager->controllers[0].Get();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(manager->projectSettings, nullptr);
    EXPECT_EQ(ui->projectSettings, manager->projectSettings);
    EXPECT_EQ(player->projectSettings, manager->projectSettings);
    EXPECT_EQ(ui->projectSettings->keyboardButtonsInVorlaInputSystem.size(),
              static_cast<std::size_t>(ProjectSettings::kKeyboardSlots));
}

TEST(ShippedContent, LevelsHoldTheirRulesAndChasers) {
    for (int level : {1, 2}) {
        LogCapture quiet;
        auto world = Level(level, 1);
        world->Tick(1.0f / 60.0f);
        ingamemanage* rules = world->FindFirst<ingamemanage>();
        ASSERT_NE(rules, nullptr) << level;
        EXPECT_EQ(rules->enemnumber, 12) << level;
        EXPECT_NEAR(rules->mtime, 75.0f, 0.1f) << level;
        EXPECT_NE(world->FindByName("myscreen"), nullptr) << level;
        // The game manager spawned the player character into its zone, with the stored UI.
        GameManager* manager = world->FindFirst<GameManager>();
        ASSERT_NE(manager, nullptr) << level;
        ASSERT_EQ(manager->controllers.size(), 1u) << level;
        Controller* player = manager->controllers[0].Get();
        ASSERT_NE(player, nullptr) << level;
        EXPECT_EQ(world->FindWithTag("Player"), &player->Owner()) << level;
        EXPECT_TRUE(player->ActiveCharacter) << level;
        const Transform& zone = manager->Characters[0].spawnZone.Get()->Owner().GetTransform();
        const Vec3 offset = player->Owner().GetTransform().Position() - zone.Position();
        EXPECT_LE(std::abs(offset.x), zone.LocalScale().x / 2) << level;
        EXPECT_LE(std::abs(offset.z), zone.LocalScale().z / 2) << level;
        EXPECT_NEAR(player->Owner().GetTransform().Position().y, 0.0f, 1e-3f) << "on the floor";
        ASSERT_NE(manager->currentUIManager.Get(), nullptr) << level;
        EXPECT_NE(manager->currentUIManager.Get()->CharacterUI.Health.Get(), nullptr) << level;
    }
}

TEST(Run, SameSeedSameStateTwice) {
    LogCapture quiet;
    auto a = Level(1, 9);
    auto b = Level(1, 9);
    for (int i = 0; i < 600; ++i) {
        a->Tick(1.0f / 60.0f);
        b->Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(HashWorldHex(*a), HashWorldHex(*b));
}

TEST(Screenshot, ShowsTheLevelNotABlankPicture) {
    LogCapture quiet;
    auto world = Level(1, 3);
    for (int i = 0; i < 30; ++i) world->Tick(1.0f / 60.0f);
    const auto path = std::filesystem::temp_directory_path() / ("level1-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(SaveScreenshot(*world, path.string(), 320, 180)) << quiet.Dump();
    std::optional<RgbaImage> loaded = RgbaImage::LoadPng(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    const RgbaImage& image = *loaded;
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 180);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
    EXPECT_GT(colours.size(), 20u) << "a level, not a single colour";
    const Color32 centre = image.At(160, 90);
    EXPECT_FALSE(centre.r < 130 && centre.b > 180) << "the middle shows the maze, not the sky";
}

}  // namespace
