// The game program from its command line: what it refuses and how, where a headless run ends, that a
// recording replays to the recorded state, and that preferences outlive a run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "app/Game.h"
#include "app/GameTypes.h"
#include "character/Controller.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// What one call of the program left behind: its exit code and the full text of both streams. The
// code starts at -1, a value none of the tests expects, so a Result that was never filled cannot
// pass for a good run.
struct Result {
    int code = -1;
    std::string out, err;
    /// The value of the last "key: value" line of the report.
    std::string Last(const std::string& key) const {
        // Each matching line overwrites found, so the final report wins over earlier lines with
        // the same key, and a key that never appears gives an empty string. The key has to stand
        // at the very start of the line. For key "kills" the line "kills: 12/12" is cut after 5 +
        // 2 characters, which leaves "12/12".
        std::string found;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key + ": ", 0) == 0) found = line.substr(key.size() + 2);
        return found;
    }
};

// Takes over the stream: it is closed here, which also deletes a temporary file, so the caller
// must not touch f afterwards.
std::string ReadAll(std::FILE* f) {
    // The program has just written to this stream, so the position is at its end; without going
    // back the read would find nothing.
    std::rewind(f);
    std::string s;
    char buf[4096];
    // A read of 0 bytes, at the end or on an error, stops the loop. Appending exactly n bytes
    // keeps the stale tail of buf out of the text when the last block is short.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
    return s;
}

/// The program with args (after its name), headless unless they say otherwise, on the project's content.
Result Game(std::vector<std::string> args, bool withContent = true) {
    std::vector<std::string> argv{"game"};
    // The project's content goes in before the caller's arguments, so a test that passes --content
    // itself gives the option twice and relies on the later one counting, as the "/no/such/folder"
    // case does.
    if (withContent) argv.insert(argv.end(), {"--content", testing_support::ContentDir().string()});
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers point into the strings of argv, so argv must not change or go away before
    // RunGame returns.
    std::vector<const char*> raw;
    for (const std::string& a : argv) raw.push_back(a.c_str());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    LogCapture quiet;
    Result r;
    // The list has no closing null pointer, unlike the argv of a real main; the count is what
    // bounds it.
    r.code = RunGame(static_cast<int>(raw.size()), raw.data(), out, err);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
}

// Gives each test a scratch folder and points the program's settings at an empty folder inside it.
// The environment variable belongs to the whole process, so TearDown has to put it back for the
// tests that follow.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side apart. Tests within one process
        // get the same name, which works because they run one after another and TearDown deletes
        // the folder.
        dir_ = std::filesystem::temp_directory_path() / ("program-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "config");
        // Each run starts from no stored choices: the suite's shared folder is written by other tests running
        // at the same time, and a stored view or quality changes how a run plays.
        const char* old = std::getenv("SHOOTER_CONFIG_DIR");
        // The value is copied because setenv may invalidate the pointer that getenv returned. An
        // empty optional means the variable was not set at all, which is different from being set
        // to an empty text.
        savedConfig_ = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("SHOOTER_CONFIG_DIR", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override {
        if (savedConfig_)
            ::setenv("SHOOTER_CONFIG_DIR", savedConfig_->c_str(), 1);
        else
            ::unsetenv("SHOOTER_CONFIG_DIR");
        std::filesystem::remove_all(dir_);
    }
    // Only builds the path and creates nothing. The name may include a subfolder, as
    // "config/preferences.json" does.
    std::string File(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
    std::optional<std::string> savedConfig_;
};

// Exit code 2 stands for arguments that are wrong in themselves, and 3 for well-formed ones that
// name a level or a recording that cannot be used. Both the code and the message are checked,
// since a script reads the one and a person the other.
TEST_F(ProgramTest, TheCommandLineSaysWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value. The two seeds just
    // outside the range, -1 and 2^64, must be refused and not wrap round to the largest value and
    // to 0. Each case needs at least two arguments, because the failure message below prints
    // args[0] and args[1].
    const Case cases[] = {
        {{"--level", "abc"}, 2, "\"abc\" is not a number"},
        {{"--level", "7"}, 3, "there is no level 7: the build list has levels 0 to "},
        {{"--seed", "-1"}, 2, "-1 is not in range 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, 2, "not in range 0 to 18446744073709551615"},
        {{"--seconds", "soon"}, 2, "\"soon\" is not a number"},
        {{"--frames", "0"}, 2, "0 is not in range"},
        {{"--content", "/no/such/folder"}, 2, "no such folder: /no/such/folder"},
        {{"--record", "/no/such/folder/run.json"}, 3, "cannot record to /no/such/folder/run.json"},
        {{"--replay", "/no/such/run.json"}, 3, "cannot read the recording /no/such/run.json"},
        {{"--autoplay", "--replay", "run.json"}, 2, "--replay excludes --autoplay"},
        {{"--autoplay", "--idle"}, 2, "excludes"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Added to every case, so that a command line accepted by mistake would still not ask for
        // a window.
        args.push_back("--headless");
        const Result r = Game(args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args[1] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("hash:"), std::string::npos) << "nothing ran";
    }

    // The recording names the replayed file by another spelling, with "/./" in the middle, so
    // comparing the two paths as plain text would miss that they are the same file. The last check
    // makes sure that the refusal left no temporary file beside it.
    std::ofstream(File("same.json")) << "{\"events\": []}";
    const Result same = Game({"--headless", "--replay", File("same.json"), "--record", dir_.string() + "/./same.json"});
    EXPECT_EQ(same.code, 2);
    EXPECT_NE(same.err.find("is the file being replayed"), std::string::npos) << same.err;
    EXPECT_FALSE(std::filesystem::exists(File("same.json.tmp")));

    // Run without --content: asking for help has to work where there is no content at all.
    const Result help = Game({"--help"}, false);
    EXPECT_EQ(help.code, 0);
    // The two spaces after each digit are part of the match, so a change to the layout of the
    // help's list of exit codes needs a change here as well.
    for (const char* code : {"0  the run ended", "1  --check-content", "2  the command line", "3  no content"})
        EXPECT_NE(help.out.find(code), std::string::npos) << code;
}

TEST_F(ProgramTest, AHeadlessRunEndsWhenTheOutcomeIsDecidedOrAtItsCaps) {
    // Standing unattended, seed 7 loses level 1 within seconds: --seconds is only a cap.
    const Result lost = Game({"--headless", "--idle", "--level", "1", "--seed", "7", "--seconds", "200"});
    ASSERT_EQ(lost.code, 0) << lost.err;
    EXPECT_EQ(lost.Last("outcome"), "lost");
    EXPECT_EQ(lost.Last("menu"), "game over");
    std::vector<std::string> status;
    // The status lines are those that begin with "t=". They are gathered in the order printed, so
    // the last one tells when the run ended.
    std::istringstream lines(lost.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("t=", 0) == 0) status.push_back(line);
    ASSERT_GE(status.size(), 2u);
    // stod reads the number after the two characters "t=" and stops at the first character that
    // does not belong to it, so the rest of the status line does no harm.
    EXPECT_LT(std::stod(status.back().substr(2)), 30.0) << "ended soon after the game-over menu";
    for (std::size_t i = 1; i < status.size(); ++i) EXPECT_NE(status[i], status[i - 1]) << "no line twice";

    // --frames alone runs that many frames and stops.
    const Result frames = Game({"--headless", "--level", "1", "--seed", "7", "--frames", "30"});
    ASSERT_EQ(frames.code, 0) << frames.err;
    EXPECT_EQ(frames.Last("outcome"), "still running");
    EXPECT_EQ(frames.out.find("screenshot"), std::string::npos);
}

// The main job's state at its end. Anything that changes how level 1 plays with seed 7 changes this value:
// change it in the same commit and say there why the run changed.
constexpr const char* kLevelOneSeedSevenHash = "b2f971152951f6d3";

// Neither --seconds nor --frames is given, so the run has to come to its own end by a win. The
// replay is given neither level nor seed, and must reach the same hash from the recording alone.
TEST_F(ProgramTest, TheHeadlessLevelOneRunWithSeedSevenIsWonByTheBotEndsInItsPinnedStateAndReplays) {
    // Whatever a player stored in the window (another resolution, window mode, quality and frame rate, an
    // opened door) neither changes the run nor is overwritten by it.
    const std::string stored =
        R"({"CurrentResolutionButton": 0, "CurrentWindowModeButton": 1, "CurrentQualityButton": 0, )"
        R"("CurrentFrameRateButton": 0, "CameraType": 2, "Cellar Door": 1})";
    // Written before the program starts, into the folder that SetUp made and named in the
    // environment, so this is the file the run would find.
    std::ofstream(File("config/preferences.json")) << stored;
    const Result run = Game({"--headless", "--level", "1", "--seed", "7", "--record", File("won.json")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.Last("outcome"), "won");
    EXPECT_EQ(run.Last("kills"), "12/12");
    EXPECT_EQ(run.Last("hash"), kLevelOneSeedSevenHash);
    std::ifstream after(File("config/preferences.json"));
    std::stringstream text;
    text << after.rdbuf();
    // The raw text is compared, not the parsed values, so even a rewrite with the same choices in
    // another order or spacing would show.
    EXPECT_EQ(text.str(), stored);
    const Result replayed = Game({"--headless", "--replay", File("won.json")});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.Last("outcome"), "won");
    EXPECT_EQ(replayed.Last("hash"), run.Last("hash"));
}

// The report's total is the sum of the two kinds, 4 chasers + 4 soldiers = 8, and Last returns the
// rest of the line, brackets included.
TEST_F(ProgramTest, TheBotWinsLevelThreeAndClearsTheZoneWithAFixedSeed) {
    const Result run = Game({"--headless", "--level", "3", "--seed", "7"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.Last("outcome"), "won") << run.out;
    EXPECT_EQ(run.Last("kills"), "8/8 (chasers 4/4, soldiers 4/4)") << run.out;
}

TEST_F(ProgramTest, ARecordingReplaysToTheRecordedStateHeadless) {
    // A recorded run (from a scripted source, recording as the window does) and its replay.
    InputScript played;
    played.AddStandardDevices(1);
    // W is held from frame 10 to frame 40, well inside the 90 frames of the run, so both the press
    // and the release take part in the recording.
    played.Add(10, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true));
    played.Add(40, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, false));
    std::ofstream(File("played.json")) << played.ToJsonText();

    // Replaying and recording at once: the hand-made script supplies only the input, so level,
    // seed and frame count are given on the command line. The file a.json then holds all of it for
    // the second run.
    const Result first = Game({"--headless", "--level", "1", "--seed", "5", "--frames", "90", "--replay",
                               File("played.json"), "--record", File("a.json")});
    ASSERT_EQ(first.code, 0) << first.err;
    // The replay takes level, seed and frame count from the recording.
    const Result second = Game({"--headless", "--replay", File("a.json"), "--record", File("b.json")});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.Last("hash"), first.Last("hash"));
    // Last gives an empty string for a missing line, so two reports without a hash would count as
    // equal above; this rules that out.
    EXPECT_FALSE(first.Last("hash").empty());

    auto read = [](const std::string& f) {
        std::ifstream in(f);
        std::stringstream s;
        s << in.rdbuf();
        return InputScript::FromJsonText(s.str(), f);
    };
    auto a = read(File("a.json")), b = read(File("b.json"));
    // Both scripts must have parsed before they are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Events(), b->Events()) << "recording a replay gives the same script";
    // One frame time is recorded per frame, so 90 frames give 90 entries. Equal frame times matter
    // as much as equal events, because the simulation advances by them.
    EXPECT_EQ(a->DeltaTimes().size(), 90u);
    EXPECT_EQ(a->DeltaTimes(), b->DeltaTimes());

    // A recording that exists but cannot be parsed ends with the same code as one that cannot be
    // opened.
    std::ofstream(File("bad.json")) << "{ not a script";
    EXPECT_EQ(Game({"--headless", "--replay", File("bad.json")}).code, 3);
}

TEST_F(ProgramTest, AnAutoplayRunIsTheDefaultHeadlessAndItsRecordingReplaysToItsHash) {
    const Result played =
        Game({"--headless", "--level", "1", "--seed", "3", "--frames", "240", "--record", File("bot.json")});
    ASSERT_EQ(played.code, 0) << played.err;
    // The blanks around the word are part of the search, so that "bot" inside a longer word or a
    // path is not taken for the status entry.
    EXPECT_NE(played.out.find(" bot "), std::string::npos) << "the status line says what the bot does";
    const Result replayed = Game({"--headless", "--replay", File("bot.json")});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.Last("hash"), played.Last("hash"));
    EXPECT_EQ(replayed.out.find(" bot "), std::string::npos) << "a replay plays without the bot";
    // The player standing still ends elsewhere.
    const Result idle = Game({"--headless", "--idle", "--level", "1", "--seed", "3", "--frames", "240"});
    EXPECT_NE(idle.Last("hash"), played.Last("hash"));
}

// Works out distance, damage, frame and time a second time from the trace's player lines and
// compares them with the report's figures. The two outputs come from the same run, so no pinned
// numbers are needed.
TEST_F(ProgramTest, TheRunReportAgreesWithTheTrace) {
    const Result run = Game(
        {"--headless", "--level", "1", "--seed", "2", "--trace", File("trace.jsonl"), "--report", File("report.json")});
    ASSERT_EQ(run.code, 0) << run.err;
    std::ifstream reportFile(File("report.json"));
    // With exceptions turned off, a broken or missing file gives a discarded value, which is no
    // object and fails the next line cleanly.
    const Json report = Json::parse(reportFile, nullptr, false);
    ASSERT_TRUE(report.is_object());

    double distance = 0.0, damage = 0.0, lastTime = 0.0;
    long long lastFrame = 0;
    // Empty until the first player line, which has no predecessor to measure from.
    std::optional<Json> previous;
    std::ifstream trace(File("trace.jsonl"));
    for (std::string line; std::getline(trace, line);) {
        const Json frame = Json::parse(line);
        // The player's lines only: shots, soldiers, props and projectiles are skipped (a projectile has a position
        // too).
        if (!frame.contains("position") || frame.value("name", std::string()) != "Player") continue;
        // Distance is summed over the ground, from components 0 and 2, leaving height out. Only
        // falls in health count as damage: 100, 70, 90 gives 30 for the first step and 0 for the
        // second, where the plain difference would be -20.
        if (previous) {
            const Json &a = (*previous)["position"], &b = frame["position"];
            distance += std::hypot(b[0].get<double>() - a[0].get<double>(), b[2].get<double>() - a[2].get<double>());
            damage += std::max(0.0, (*previous)["health"].get<double>() - frame["health"].get<double>());
        }
        // Reached for player lines only, so frame and time are those of the last line about the
        // player, whatever else was traced after it.
        lastFrame = frame["frame"].get<long long>();
        lastTime = frame["time"].get<double>();
        previous = frame;
    }
    ASSERT_TRUE(previous);
    EXPECT_GT(distance, 0.5) << "the bot moved";
    EXPECT_NEAR(report["distance"].get<double>(), distance, 0.01);
    EXPECT_NEAR(report["damageTaken"].get<double>(), damage, 0.05);
    EXPECT_EQ(report["frames"].get<long long>(), lastFrame);
    EXPECT_NEAR(report["time"].get<double>(), lastTime, 1e-3);
    EXPECT_EQ(report["outcome"].get<std::string>(), run.Last("outcome"));
    // stoi stops at the slash, so "5/12" is read as 5.
    EXPECT_EQ(report["kills"].get<int>(), std::stoi(run.Last("kills")));
    EXPECT_LE(report["accuracy"].get<double>(), 1.0) << "a bullet through two chasers is one shot that struck";
    // Frame times differ from machine to machine, so only their order is checked: the median is at
    // most the 99th percentile, and that at most the worst. A median above 0 shows that time was
    // measured at all.
    EXPECT_LE(report["frameNs"]["median"].get<long long>(), report["frameNs"]["p99"].get<long long>());
    EXPECT_LE(report["frameNs"]["p99"].get<long long>(), report["frameNs"]["worst"].get<long long>());
    EXPECT_GT(report["frameNs"]["median"].get<long long>(), 0);
}

// Opens the store on a file of its own rather than through the settings folder, so it does not
// need the fixture. The value is read back twice by fresh Preferences objects: once while the
// first is still alive and once after it and the world are gone.
TEST(Preferences, AValueWrittenInOneRunIsReadByTheNext) {
    const auto dir = std::filesystem::temp_directory_path() / ("prefs-run-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. Nothing here creates the
    // folder again before the store is opened.
    std::filesystem::remove_all(dir);
    const auto file = dir / "preferences.json";
    int stored = -1;
    {
        LogCapture quiet;
        RegisterGameTypes();
        // Declared before the world, and so destroyed after it: the world is handed a pointer to
        // it and must not outlive it.
        Preferences prefs(file);
        WorldSettings s;
        s.contentRoot = testing_support::ContentDir();
        World world(s);
        world.SetPrefs(&prefs);
        KeepPreferencesSaved(world);
        ASSERT_TRUE(world.LoadSceneNow(1));
        world.Tick(1.0f / 60.0f);
        Controller* player = world.FindFirst<Controller>();
        ASSERT_NE(player, nullptr);
        player->Damage(1000.0f);  // death remembers the view
        // The save happens at the end of a frame, so the value written by the death needs this
        // tick to reach the disk.
        world.Tick(1.0f / 60.0f);
        stored = prefs.GetInt("CameraType", -1);
        // -1 is the default handed to GetInt, so it means that no view was stored. Without this
        // check the comparisons below would pass with -1 on both sides.
        ASSERT_NE(stored, -1);
        // Saved at the end of the frame that wrote it, not only at exit.
        EXPECT_FALSE(prefs.Dirty());
        EXPECT_EQ(Preferences(file).GetInt("CameraType", -1), stored);
    }
    EXPECT_EQ(Preferences(file).GetInt("CameraType", -1), stored);
    std::filesystem::remove_all(dir);
}

TEST_F(ProgramTest, WithTouchControlsTheOnScreenFireAndReloadButtonsActOnTheWeapon) {
    // Taps on the phone's layout (1920 x 1080, y up): Fire held for a second, then Reload.
    const Vec2 fire{1720.0f, 200.0f}, reload{1360.0f, 110.0f};
    InputScript taps;
    taps.AddStandardDevices(1);
    // The same finger, 0, makes both taps, so Fire must end (frame 180) before Reload begins
    // (frame 220). The run goes on to frame 420, which leaves nearly 200 frames for the reload to
    // finish.
    taps.Add(120, InputEvent::TouchChange(InputScript::kTouchscreen, 0, TouchPhase::Began, fire));
    taps.Add(180, InputEvent::TouchChange(InputScript::kTouchscreen, 0, TouchPhase::Ended, fire));
    taps.Add(220, InputEvent::TouchChange(InputScript::kTouchscreen, 0, TouchPhase::Began, reload));
    taps.Add(224, InputEvent::TouchChange(InputScript::kTouchscreen, 0, TouchPhase::Ended, reload));
    std::ofstream(File("taps.json")) << taps.ToJsonText();
    const Result run = Game({"--headless", "--touch", "--level", "3", "--seed", "7", "--frames", "420", "--replay",
                             File("taps.json"), "--trace", File("taps.jsonl")});
    ASSERT_EQ(run.code, 0) << run.err;
    // rfind with position 0 tests only the start of the text: "0, ..." gives 0 and fails, while
    // "10, ..." does not begin with "0," and passes.
    EXPECT_NE(run.Last("shots").rfind("0,", 0), 0u) << run.Last("shots");

    std::ifstream trace(File("taps.jsonl"));
    // The starting values make a trace without any magazine entry fail: 99 is not below 12, and -1
    // is not 12.
    int fewest = 99, last = -1;
    for (std::string line; std::getline(trace, line);)
        if (const auto p = line.find("\"magazine\": "); p != std::string::npos) {
            // 12 is the length of the searched text "magazine": with its quotes, colon and blank,
            // so stoi starts right at the number. That it equals the full magazine of 12 rounds is
            // a coincidence.
            last = std::stoi(line.substr(p + 12));
            fewest = std::min(fewest, last);
        }
    EXPECT_LT(fewest, 12) << "the held Fire button shot";
    EXPECT_EQ(last, 12) << "the Reload button filled the magazine";
}

// Looks the levels up by name, so the walks survive a reordering of the build list. Each walk then
// follows the trace line by line to check the order of door and portal, where the player ends and
// that the player is alive.
TEST_F(ProgramTest, AReplayedWalkGoesThroughTheDoorAndThePortal) {
    // The levels' build indices from the content's build list.
    std::ifstream project(testing_support::ContentDir() / "project.json");
    std::stringstream text;
    text << project.rdbuf();
    const std::string list = text.str();
    // Counts the quoted texts that begin with scenes/ until the wanted one comes, so its place in
    // the file is its build index. The comparison takes in both quotes (size + 2), so
    // "scenes/level1" does not match "scenes/level10". An absent scene gives -1.
    auto indexOf = [&list](const std::string& scene) {
        int index = 0;
        for (std::size_t at = list.find("\"scenes/"); at != std::string::npos; at = list.find("\"scenes/", at + 1))
            if (list.compare(at, scene.size() + 2, "\"" + scene + "\"") == 0)
                return index;
            else
                ++index;
        return -1;
    };
    struct Walk {
        const char* scene;
        const char* how;
        std::vector<std::pair<long long, InputEvent>> keys;
        bool doorFirst;  // the door opens before the portal is reached
        float endsEastOf;
    };
    const Walk walks[] = {
        // Straight ahead from the start: through the door in the wall, into the portal behind it, and on from
        // the far portal.
        {"scenes/level4",
         "the growing floor",
         {{10, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true)},
          {420, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, false)}},
         true,
         7.0f},
        // Down the start's corridor into the portal, which sends the player before the door between the
        // maze's halves; a step to the left (east) goes through it into the soldiers' half.
        {"scenes/level3",
         "the soldiers' maze",
         {{10, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true)},
          {170, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, false)},
          {180, InputEvent::KeyChange(InputScript::kKeyboard, Key::A, true)},
          {420, InputEvent::KeyChange(InputScript::kKeyboard, Key::A, false)}},
         false,
         1.5f},
    };
    for (const Walk& w : walks) {
        const int level = indexOf(w.scene);
        // Stops on -1, a scene missing from the list, and also on index 0, which neither of these
        // levels may have.
        ASSERT_GT(level, 0) << w.scene;
        InputScript walk;
        walk.AddStandardDevices(1);
        for (const auto& [frame, event] : w.keys) walk.Add(frame, event);
        std::ofstream(File("walk.json")) << walk.ToJsonText();
        // 480 frames reach 60 past the last key release at 420, so the walk is complete when the
        // trace ends.
        const Result run = Game({"--headless", "--level", std::to_string(level), "--seed", "3", "--frames", "480",
                                 "--replay", File("walk.json"), "--trace", File("walk.jsonl")});
        ASSERT_EQ(run.code, 0) << run.err;

        std::ifstream trace(File("walk.jsonl"));
        bool opened = false, transferred = false;
        float lastX = 0.0f, health = 0.0f;
        for (std::string line; std::getline(trace, line);) {
            if (line.find("\"door\": \"Cellar Door\", \"state\": \"opening\"") != std::string::npos) {
                // At the moment the door opens, the portal must not have been used yet if the door
                // comes first, and must have been used if it comes second. This holds for every
                // opening in the trace, not just the first.
                EXPECT_EQ(transferred, !w.doorFirst) << w.how;
                opened = true;
            }
            if (line.find("\"portal\": \"Portal A\"") != std::string::npos) {
                // The mirror of the check above: on a transfer the door has already opened exactly
                // when it comes first.
                EXPECT_EQ(opened, w.doorFirst) << w.how;
                transferred = true;
            }
            if (const auto p = line.find("\"position\": [");
                p != std::string::npos && line.find("\"name\"") != std::string::npos) {
                // The offsets 13 and 10 are the lengths of the searched texts up to the first
                // digit. stof stops at the comma, so only x is read. Later lines overwrite earlier
                // ones, which leaves the final values.
                lastX = std::stof(line.substr(p + 13));
                health = std::stof(line.substr(line.find("\"health\": ") + 10));
            }
        }
        EXPECT_TRUE(opened) << w.how;
        EXPECT_TRUE(transferred) << w.how;
        // x grows to the east. Both numbers start at 0, so a trace without a position line fails
        // here too.
        EXPECT_GT(lastX, w.endsEastOf) << w.how;
        EXPECT_GT(health, 0.0f) << w.how;
    }
}

}  // namespace

// Drives the inventory wheel with keyboard and stick together, then reads the trace for what was
// chosen and carried. It stands outside the fixture and keeps its files in a folder of its own.
TEST(InventoryProgram, AReplayOpensTheWheelPicksSlotTwoAndWalksOverTheItemsAhead) {
    constexpr float kUp = 1.0f;  // a stick pushed up reads positive
    const auto dir = std::filesystem::temp_directory_path() / ("inventory-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "wheel.json").string(), trace = (dir / "trace.jsonl").string();
    InputScript s;
    s.AddStandardDevices(1);
    // The pad is plugged in at frame 1, well before the first stick event at frame 28 that refers
    // to it.
    s.Add(1, InputEvent::Added(InputScript::kFirstGamepad, {DeviceKind::Gamepad, "Scripted", "", "Gamepad", 0, 0}));
    s.Add(20, InputEvent::KeyChange(InputScript::kKeyboard, Key::Tab, true));  // the wheel opens
    s.Add(21, InputEvent::KeyChange(InputScript::kKeyboard, Key::Tab, false));
    // The right stick points left (slot 7), then up and to the right (slot 2).
    s.Add(28, InputEvent::PadAxis(InputScript::kFirstGamepad, GamepadAxis::RightX, -1.0f));
    // The stick returns to the middle between the two choices, so the second direction is not
    // mixed with what is left of the first.
    s.Add(33, InputEvent::PadAxis(InputScript::kFirstGamepad, GamepadAxis::RightX, 0.0f));
    // 0.707 is about 1/√2: with the same value on both axes the stick's length is about 1, a full
    // push on the diagonal. Both axes change in frame 36, so no frame shows only half of the
    // movement.
    s.Add(36, InputEvent::PadAxis(InputScript::kFirstGamepad, GamepadAxis::RightX, 0.707f));
    s.Add(36, InputEvent::PadAxis(InputScript::kFirstGamepad, GamepadAxis::RightY, kUp * 0.707f));
    s.Add(41, InputEvent::PadAxis(InputScript::kFirstGamepad, GamepadAxis::RightX, 0.0f));
    s.Add(41, InputEvent::PadAxis(InputScript::kFirstGamepad, GamepadAxis::RightY, 0.0f));
    s.Add(45, InputEvent::KeyChange(InputScript::kKeyboard, Key::Tab, true));  // and closes
    s.Add(46, InputEvent::KeyChange(InputScript::kKeyboard, Key::Tab, false));
    s.Add(50, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true));  // down the corridor ahead
    s.Add(200, InputEvent::KeyChange(InputScript::kKeyboard, Key::W, false));
    std::ofstream(script) << s.ToJsonText();

    const Result run =
        Game({"--headless", "--level", "1", "--seed", "7", "--frames", "220", "--replay", script, "--trace", trace});
    ASSERT_EQ(run.code, 0) << run.err;
    bool wheelSeen = false, slotSevenChosen = false, slotTwoChosen = false;
    // Overwritten by each inventory line, so after the loop these and inHand hold the state at the
    // end of the walk, whereas the flags above remember anything seen on the way.
    std::size_t healthKits = 0, reserve = 0, ammoKits = 0;
    std::string inHand;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        // A line that does not parse gives a discarded value, for which contains is false, so it
        // is skipped like a line without an inventory.
        const Json frame = Json::parse(line, nullptr, false);
        if (!frame.contains("inventory") || !frame["inventory"].is_object()) continue;
        const Json& inv = frame["inventory"];
        wheelSeen = wheelSeen || inv["wheel"].get<bool>();
        const bool open = inv["wheel"].get<bool>();
        slotSevenChosen = slotSevenChosen || (open && inv["slot"].get<int>() == 7);
        // Slot 2 counts only with the wheel open and after slot 7 was seen, so a slot that was
        // already 2 at the start cannot satisfy the test.
        slotTwoChosen = slotTwoChosen || (open && slotSevenChosen && inv["slot"].get<int>() == 2);
        healthKits = inv["healthKits"].get<std::size_t>();
        reserve = inv["reserveKits"].get<std::size_t>();
        ammoKits = inv["ammoKits"].get<std::size_t>();
        // An entry that is not a string, such as null, is read as nothing in hand.
        inHand = inv["inHand"].is_string() ? inv["inHand"].get<std::string>() : "";
    }
    EXPECT_TRUE(wheelSeen);
    EXPECT_TRUE(slotSevenChosen);
    EXPECT_TRUE(slotTwoChosen);
    EXPECT_EQ(healthKits, 1u) << "the health kit lying ahead is carried";
    // The hand grenade lying beside the kits is taken (into the hand) before the grenade kit further on,
    // which then belongs to it instead of waiting in the reserve.
    EXPECT_EQ(inHand, "Hand Grenade");
    EXPECT_GE(ammoKits, 1u);
    EXPECT_EQ(reserve, 0u);
    // After a failure the script and the trace stay on disk so that the run can be looked into; a
    // failed ASSERT above leaves them as well, by returning early.
    if (!HasFailure()) std::filesystem::remove_all(dir);
}
