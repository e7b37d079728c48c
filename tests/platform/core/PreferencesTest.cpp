// Persistent preferences: atomic save, corrupt files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

using namespace platform;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("prefs-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        file_ = dir_ / "sub" / "preferences.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Read() {
        std::ifstream in(file_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_, file_;
};

TEST_F(PreferencesTest, SaveAndReload) {
    {
        Preferences p(file_);
        EXPECT_EQ(p.GetInt("CurrentQualityButton", 3), 3);
        p.SetInt("CurrentQualityButton", 2);
        p.SetInt("Door A", -7);
        p.SetInt("gone", 1);
        p.DeleteKey("gone");
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(p.Dirty());
    }
    Preferences q(file_);
    EXPECT_EQ(q.GetInt("CurrentQualityButton"), 2);
    EXPECT_EQ(q.GetInt("Door A"), -7);
    EXPECT_FALSE(q.HasKey("gone"));
    EXPECT_FALSE(std::filesystem::exists(file_.string() + ".tmp")) << "no temporary file left behind";
}

TEST_F(PreferencesTest, CrashDuringSaveKeepsTheOldFile) {
    Preferences p(file_);
    p.SetInt("a", 1);
    ASSERT_TRUE(p.Save());
    std::string before = Read();
    // A crash after writing the temporary file but before the rename leaves the old file as it was.
    std::ofstream(file_.string() + ".tmp") << "{\"a\": 2";
    Preferences q(file_);
    EXPECT_EQ(q.GetInt("a"), 1);
    EXPECT_EQ(Read(), before);
}

TEST_F(PreferencesTest, CorruptOrTruncatedFilesWarnAndUseDefaults) {
    const char* bad[] = {"{\"a\": 1", "not json", "[1, 2]", "{\"a\": \"text\", \"b\": 4}", "{\"a\": 1e99}", ""};
    for (const char* text : bad) {
        std::filesystem::create_directories(file_.parent_path());
        std::ofstream(file_) << text;
        LogCapture log;
        Preferences p(file_);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << text;
        EXPECT_EQ(p.GetInt("a", 42), 42) << text;
        p.SetInt("c", 5);
        ASSERT_TRUE(p.Save());
        Preferences again(file_);
        EXPECT_EQ(again.GetInt("c"), 5) << "the next save rewrites the file";
    }
}

TEST_F(PreferencesTest, UnwritableLocationFailsLoudly) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "blocker") << "x";
    Preferences p(dir_ / "blocker" / "preferences.json");
    p.SetInt("a", 1);
    LogCapture log;
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(p.Dirty());
}

// The game saves at the end of every frame that changed something: a folder that cannot be written costs
// one line per change, not one per frame, and the next change tries again.
TEST_F(PreferencesTest, SavingEachFrameTriesOncePerChange) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "blocker") << "x";
    Preferences p(dir_ / "blocker" / "preferences.json");
    LogCapture log;
    EXPECT_TRUE(p.SaveIfChanged()) << "nothing to save";
    p.SetInt("a", 1);
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(p.SaveIfChanged());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    p.SetInt("a", 2);
    EXPECT_FALSE(p.SaveIfChanged());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);

    // Where it can be written, a change is on disk after the frame's save; a replay's memory-only
    // preferences never touch a file.
    Preferences q(file_);
    q.SetInt("b", 3);
    EXPECT_TRUE(q.SaveIfChanged());
    EXPECT_EQ(Preferences(file_).GetInt("b"), 3);
    Preferences memory = Preferences::InMemory({{"b", 9}});
    memory.SetInt("c", 1);
    EXPECT_TRUE(memory.SaveIfChanged());
    EXPECT_EQ(memory.GetInt("b"), 9);
    EXPECT_EQ(Preferences(file_).GetInt("b"), 3);
    EXPECT_FALSE(Preferences(file_).HasKey("c"));
}

}  // namespace
