// The windowed game's frame, driven offscreen with scripted input: the home screen's menu starts levels
// by mouse and keyboard, and the debug overlay's switches draw and record only while it is shown.
// (The leak checker is turned off for this program in GameTest.cpp: the software GL driver's threads
// crash its tracer.)

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "app/GameTypes.h"
#include "app/InputRecording.h"
#include "app/WindowRun.h"
#include "character/Controller.h"
#include "level/GameManager.h"
#include "level/ingamemanage.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "platform/core/WorldHash.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/DebugOverlay.h"
#include "platform/render/OffscreenContext.h"
#include "platform/ui/UIRect.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// Game::Frames hands this step to the screen for each frame, so a count of frames stands for a
// fixed time however fast the machine is: 40 frames are 40/60, about 0.67 s.
constexpr float kFrame = 1.0f / 60.0f;

/// A world at a build index with scripted standard devices, shown through a GameScreen on an offscreen
/// context of 640 x 360.
struct Game {
    // The screen is built on references to the world and the context. Members are destroyed in
    // reverse order, so the screen, declared last, goes before the two things it refers to.
    std::unique_ptr<World> world;
    std::unique_ptr<OffscreenContext> context;
    // Stays null when no offscreen context could be created. Frames, Key and ClickOn all go
    // through it, so each test asserts on it before driving the game.
    std::unique_ptr<GameScreen> screen;

    // The game's types are registered before the scene loads. The load is checked with EXPECT
    // because googletest's fatal ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit Game(int buildIndex) {
        RegisterGameTypes();
        WorldSettings s;
        s.contentRoot = testing_support::ContentDir();
        world = std::make_unique<World>(s);
        EXPECT_TRUE(world->LoadSceneNow(buildIndex));
        Script().PushStandardDevices();
        context = OffscreenContext::Create(640, 360);
        if (context) screen = std::make_unique<GameScreen>(*world, *context, nullptr);
    }
    ScriptedInputSource& Script() { return world->GetSystem<InputSystem>().Scripted(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) screen->Frame(kFrame);
    }
    // Takes two frames, one with the key down and one with it released, which counts when a test
    // depends on the number of frames. The parameter's type is written platform::Key because
    // inside this struct the plain name Key means the method.
    void Key(platform::Key k) {
        Script().Push(InputEvent::KeyChange(InputScript::kKeyboard, k, true));
        Frames(1);
        Script().Push(InputEvent::KeyChange(InputScript::kKeyboard, k, false));
        Frames(1);
    }
    // Aims at the centre of the object's UIRect, used directly as a mouse position, so the object
    // must carry a UIRect. A missing object is a fatal failure, but that only leaves this method:
    // the calling test goes on.
    void ClickOn(const char* name) {
        SceneObject* o = world->FindByName(name);
        ASSERT_NE(o, nullptr) << name;
        const Vec3 c = o->GetComponent<UIRect>()->WorldCenter();
        // The move is queued ahead of the press, within the same frame, so the button goes down
        // over the target. The release follows a frame later.
        Script().Push(InputEvent::MouseMoveTo(InputScript::kMouse, {c.x, c.y}, Vec2{0.0f}));
        Script().Push(InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Left, true));
        Frames(1);
        Script().Push(InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Left, false));
        Frames(1);
    }
};

// Each case gets a fresh game at build index 0, since a successful choice leaves the home screen.
// A case uses either the click or the keys: a null click skips the mouse, an empty key list skips
// the keyboard.
TEST(WindowLoop, TheHomeMenuStartsLevelsByMouseAndKeyboard) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        const char* click;
        int level;
    };
    const Case cases[] = {
        {"click Level 1", {}, "Level 1", 1},
        {"click Level 2", {}, "Level 2", 2},
        {"Return on the first button", {Key::Return}, nullptr, 1},
        {"Down, then Return", {Key::DownArrow, Key::Return}, nullptr, 2},
    };
    for (const Case& c : cases) {
        LogCapture quiet;
        Game game(0);
        ASSERT_NE(game.screen, nullptr) << "no offscreen context: " << quiet.Dump();
        game.Frames(1);
        // The UI lays out for the drawing area, so screen points of the buttons are the context's pixels.
        EXPECT_EQ(game.world->GetSystem<Display>().Width(), 640);
        EXPECT_EQ(game.world->GetSystem<Display>().Height(), 360);
        if (c.click) game.ClickOn(c.click);
        for (Key k : c.keys) game.Key(k);
        game.Frames(1);
        EXPECT_EQ(game.world->ActiveSceneIndex(), c.level) << c.what << "\n" << quiet.Dump();
    }
}

// A window run on a small screen, with frames of uneven length, that clicks "Level 2" and walks: its replay
// without a window (whose screen is otherwise 1920 x 1080, and whose frames are otherwise 1/60 s) ends in
// the state the window run ended in.
TEST(WindowLoop, AWindowRecordingReplaysHeadlessToTheSameState) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("window-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "run.json").string();
    // Declared outside the block because the windowed game is destroyed at its end, before the
    // replay starts, and only this hash and the file on disk carry over.
    std::string recordedHash;
    {
        LogCapture quiet;
        Game game(0);
        ASSERT_NE(game.screen, nullptr) << quiet.Dump();
        RecordedRun start;
        start.level = 0;
        start.seed = 1;
        // Copied before the first frame, so the recording starts from the preferences as they were
        // then and not from values changed during the run.
        start.preferences = game.world->Prefs().Values();
        StartInput(*game.world, nullptr, true);
        int frame = 0;
        auto frames = [&](int n) {
            // The counter lives outside the lambda and runs on between calls: frames 0, 3, 6 and
            // so on last 0.031 s, the others 0.0123 s. The two frames inside ClickOn use kFrame
            // and leave the counter alone, so the run mixes three lengths.
            for (int i = 0; i < n; ++i, ++frame) game.screen->Frame(frame % 3 == 0 ? 0.031f : 0.0123f);
        };
        frames(3);
        game.ClickOn("Level 2");
        frames(5);
        // Without this check a missed click would leave the run on the home screen, and the hashes
        // could agree without any walking having been replayed.
        ASSERT_EQ(game.world->ActiveSceneIndex(), 2) << quiet.Dump();
        game.Script().Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true));
        frames(40);
        game.Script().Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::W, false));
        frames(10);
        // Taken after the last frame, so it covers 60 frames: 3 + 5 + 40 + 10 from the lambda and
        // 2 from the click.
        recordedHash = HashWorldHex(*game.world);
        ASSERT_TRUE(FinishRecording(*game.world, file, start, stderr));
    }
    const std::string content = testing_support::ContentDir().string();
    // No level, screen size or frame length is given here, so the replay has to get them from the
    // recording. The count passed to RunGame, 6, must match this list.
    const char* argv[] = {"game", "--content", content.c_str(), "--headless", "--replay", file.c_str()};
    std::FILE* out = std::tmpfile();
    int code = 0;
    {
        LogCapture quiet;
        code = RunGame(6, argv, out, stderr);
    }
    // The run leaves the file position at the end of what it wrote, so reading needs to start over
    // from the beginning.
    std::rewind(out);
    std::string report;
    char buf[4096];
    // Reads until fread returns 0, appending only the bytes received: a report of 5000 bytes
    // arrives as 4096 and then 904.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) report.append(buf, n);
    std::fclose(out);
    EXPECT_EQ(code, 0);
    EXPECT_NE(report.find("hash: " + recordedHash), std::string::npos) << report;
    std::filesystem::remove_all(dir);
}

TEST(WindowLoop, PauseOptionsGameOverAndRestartWorkByKeyboardAndMouse) {
    LogCapture quiet;
    Game game(1);
    ASSERT_NE(game.screen, nullptr) << quiet.Dump();
    game.Frames(2);
    GameManager* manager = game.world->FindFirst<GameManager>();
    ASSERT_NE(manager, nullptr);
    // Looks the name up on every call, so it still works after Restart has replaced the level's
    // objects. A missing object and one under an inactive parent both count as not shown.
    auto shown = [&](const char* name) {
        SceneObject* o = game.world->FindByName(name);
        return o != nullptr && o->ActiveInHierarchy();
    };

    game.Key(Key::Escape);
    EXPECT_TRUE(manager->isPause);
    // The clicks on Options, Back and Resume below are made while the time scale is 0, so the
    // menus have to respond without game time passing.
    EXPECT_EQ(game.world->TimeScale(), 0.0f);
    EXPECT_TRUE(shown("Pause Menu"));
    game.ClickOn("Options");
    EXPECT_TRUE(shown("Options Menu"));
    EXPECT_FALSE(shown("Pause Menu"));
    game.ClickOn("Back");
    EXPECT_TRUE(shown("Pause Menu"));
    game.ClickOn("Resume");
    EXPECT_FALSE(manager->isPause);
    EXPECT_EQ(game.world->TimeScale(), 1.0f);
    EXPECT_FALSE(shown("Pause Menu"));

    // A dead character gets the game-over menu; Restart loads the level again.
    Controller* player = manager->CurrentController();
    ASSERT_NE(player, nullptr);
    player->Damage(1000.0f);
    game.Frames(2);
    EXPECT_TRUE(shown("Game Over Menu"));
    game.Key(Key::Escape);
    EXPECT_FALSE(manager->isPause) << "a dead character cannot pause";
    // The build index is 1 both before and after Restart, so it cannot show a reload. This handle
    // can: it tests false once the old manager's object is gone. The raw manager and player
    // pointers must not be used after that point.
    Handle<SceneObject> before(&manager->Owner());
    game.ClickOn("Restart");
    game.Frames(1);
    EXPECT_FALSE(before) << "the level was loaded again";
    EXPECT_EQ(game.world->ActiveSceneIndex(), 1);
    GameManager* again = game.world->FindFirst<GameManager>();
    ASSERT_NE(again, nullptr);
    game.Frames(2);
    ASSERT_NE(again->CurrentController(), nullptr);
    EXPECT_GT(again->CurrentController()->health, 0.0f);
    EXPECT_FALSE(shown("Game Over Menu"));
}

TEST(WindowLoop, TheWinPanelsHomeButtonGoesBackToTheHomeScreen) {
    LogCapture log;
    Game game(2);
    ASSERT_NE(game.screen, nullptr) << log.Dump();
    game.Frames(2);
    ingamemanage* rules = game.world->FindFirst<ingamemanage>();
    ASSERT_NE(rules, nullptr);
    // Sets the kill count equal to the number of enemies instead of fighting; the frames that
    // follow let the rules notice it and show the win panel.
    rules->enemkiled = rules->enemnumber;
    game.Frames(2);
    ASSERT_TRUE(rules->winpnl.Get()->ActiveInHierarchy());
    EXPECT_TRUE(log.Contains("one")) << "the button asks for its interstitial as it appears";
    game.ClickOn("Home Button");
    game.Frames(1);
    EXPECT_EQ(game.world->ActiveSceneIndex(), 0) << log.Dump();
}

TEST(WindowLoop, TheOverlayStartsHiddenAndRecordsRaysOnlyWhileShownAndAsked) {
    LogCapture quiet;
    Game game(1);
    ASSERT_NE(game.screen, nullptr) << quiet.Dump();
    DebugOverlay& overlay = game.screen->Overlay();
    PhysicsWorld& physics = game.world->GetSystem<PhysicsWorld>();
    // Set while the overlay is still hidden. The test goes through the combinations: recording
    // needs both the overlay visible and this switch on, and either one being off stops it.
    overlay.Toggles().rays = true;
    game.Frames(3);
    EXPECT_FALSE(overlay.Visible());
    EXPECT_FALSE(physics.RayRecording()) << "a switch of the hidden overlay costs nothing";

    // Key runs a press frame and a release frame, so the overlay must toggle only once for the
    // pair; reacting to both would leave it hidden again.
    game.Key(Key::F3);
    EXPECT_TRUE(overlay.Visible());
    EXPECT_TRUE(physics.RayRecording());
    overlay.Toggles().rays = false;
    game.Frames(1);
    EXPECT_FALSE(physics.RayRecording());

    overlay.Toggles().rays = true;
    game.Frames(1);
    game.Key(Key::F3);
    EXPECT_FALSE(overlay.Visible());
    EXPECT_FALSE(physics.RayRecording());
    // Hiding the overlay must also drop the rays already stored, not just stop new ones.
    EXPECT_TRUE(physics.DebugRays().empty());
}

TEST(WindowLoop, EachOverlaySwitchDrawsItsLayer) {
    LogCapture quiet;
    Game game(1);
    ASSERT_NE(game.screen, nullptr) << quiet.Dump();
    game.world->SetTimeScale(0.0f);  // nothing moves between the pictures compared
    game.Key(Key::F3);
    // The level's overhead camera, which sees the whole maze, instead of the player's.
    if (Camera* player = Camera::Main(*game.world); player != nullptr && player->Owner().Name() == "Player Camera")
        player->SetEnabled(false);
    DebugOverlay& overlay = game.screen->Overlay();
    auto picture = [&] {
        game.Frames(2);  // the second frame draws the rays recorded in the first
        return game.context->ReadPixels();
    };
    // Pixels that differ, right of the overlay's panel (its counts change with what is drawn).
    auto differing = [](const RgbaImage& a, const RgbaImage& b) {
        int n = 0;
        // Only columns 320 to 639 of a 640-pixel picture are compared, at most 320 x 360 = 115200
        // pixels. Both images must have the same size, as the bounds come from the first.
        for (int y = 0; y < a.height; ++y)
            for (int x = a.width / 2; x < a.width; ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
        return n;
    };
    const RgbaImage plain = picture();
    struct Case {
        const char* what;
        // A pointer to member lets one loop flip each switch by name, through
        // overlay.Toggles().*c.toggle.
        bool DebugToggles::*toggle;
    };
    const Case cases[] = {{"colliders", &DebugToggles::colliders},
                          {"rays", &DebugToggles::rays},
                          {"navigation mesh", &DebugToggles::navigationMesh}};
    for (const Case& c : cases) {
        overlay.Toggles().*c.toggle = true;
        const RgbaImage shown = picture();
        overlay.Toggles().*c.toggle = false;
        EXPECT_GT(differing(plain, shown), 500) << c.what;
        // Demands an exact match with the plain picture, which also shows that the next case
        // starts with no layer left over from this one.
        EXPECT_EQ(differing(plain, picture()), 0) << c.what << " off again";
    }
}

}  // namespace

// The mannequin: walking poses the character's body-part colliders (the arms and legs move against its root,
// not only along with it), and the picture, drawn from those colliders, changes from one frame to the next.
TEST(WindowLoop, AWalkingCharactersMannequinMovesItsLimbsBetweenFrames) {
    LogCapture quiet;
    Game game(1);
    ASSERT_NE(game.screen, nullptr) << "no offscreen context: " << quiet.Dump();
    game.Frames(5);
    // The key is never released, so the character is still being told to walk while both poses and
    // both pictures are taken.
    game.Script().Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true));
    game.Frames(40);
    Controller* player = game.world->FindFirst<Controller>();
    ASSERT_NE(player, nullptr);
    // Positions are converted into the player's own space, so moving or turning the whole body
    // changes nothing here and only limbs moving against the root do. Parts whose handle no longer
    // resolves are skipped, which the size check below would reveal.
    auto pose = [&] {
        std::vector<Vec3> local;
        for (const Handle<SceneObject>& part : player->BodyParts)
            if (const SceneObject* o = part.Get())
                local.push_back(player->GetTransform().InverseTransformPoint(o->GetTransform().Position()));
        return local;
    };
    const std::vector<Vec3> first = pose();
    const RgbaImage before = game.context->ReadPixels();
    game.Frames(8);
    const std::vector<Vec3> second = pose();
    const RgbaImage after = game.context->ReadPixels();
    ASSERT_EQ(first.size(), 11u) << "every body part is there";
    float moved = 0.0f;
    // Keeps the largest shift of any one part, since some parts may hardly move against the root
    // while a limb swings.
    for (std::size_t i = 0; i < first.size(); ++i) moved = std::max(moved, Distance(first[i], second[i]));
    EXPECT_GT(moved, 0.02f) << "a limb swings against the body";
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    std::size_t differing = 0;
    // The pixels are a flat array with four bytes each, hence the step of 4. The first three are
    // compared and the fourth, alpha, is ignored.
    for (std::size_t i = 0; i < before.pixels.size(); i += 4)
        if (before.pixels[i] != after.pixels[i] || before.pixels[i + 1] != after.pixels[i + 1] ||
            before.pixels[i + 2] != after.pixels[i + 2])
            ++differing;
    // Dividing by 4 turns bytes into pixels and by 100 gives one percent: for 640 x 360 that is
    // 230400 pixels, so more than 2304 must differ.
    EXPECT_GT(differing, before.pixels.size() / 4 / 100) << "at least 1 % of the picture changes";
}
