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

}  // namespace
