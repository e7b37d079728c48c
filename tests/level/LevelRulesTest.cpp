// The level's countdown, kill counter, faces, win, time-out and interstitial cadence.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/WorldSprite.h"
#include "platform/services/AdsClient.h"
#include "platform/ui/UIGraphic.h"
#include "tests/level/LevelScene.h"

using namespace platform;

namespace level_test {
namespace {

// The test parameter goes to LevelScene as the frame step, so the countdown test runs once per
// value and must give the same texts at both rates.
class LevelRulesTest : public LevelScene, public ::testing::WithParamInterface<float> {
protected:
    LevelRulesTest() : LevelScene(GetParam()) {}
};

// The texts of a 75-second level, at two frame rates.
TEST_P(LevelRulesTest, CountdownTextsAndRedAtThirtySeconds) {
    ingamemanage* rules = AddRules(75.0f);
    Frames(1);
    EXPECT_EQ(TimeText()->Text(), "01:14") << "one frame in, the whole seconds are 74";
    EXPECT_EQ(KillText()->Text(), "0/0");
    const Color white = TimeText()->color;
    // The count keeps the true time: the frame that ends exactly 45 s in reads 00:30 and turns red, the
    // one before still reads 00:30 in white, the one after 00:29.
    const int framesTo45 = static_cast<int>(std::lround(45.0 / static_cast<double>(frameStep_)));
    // One frame has already run, so this reaches frame 2699 of 2700 at 1/60 s, or 1079 of 1080 at
    // 1/24 s. A little over 30 s is left there, which still rounds down to 00:30.
    Frames(framesTo45 - 2);
    EXPECT_EQ(TimeText()->Text(), "00:30");
    EXPECT_EQ(TimeText()->color, white);
    Frames(1);
    EXPECT_EQ(TimeText()->Text(), "00:30");
    EXPECT_EQ(TimeText()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(rules->mint, 0);
    EXPECT_EQ(rules->sec, 30);
    Frames(1);
    EXPECT_EQ(TimeText()->Text(), "00:29");
    // About 29.98 s is left, so 31 s runs past zero and shows that the text stops at 00:00.
    Step(31.0f);
    EXPECT_EQ(TimeText()->Text(), "00:00");
    EXPECT_EQ(TimeText()->color, Color(1, 0, 0, 1)) << "it stays red";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, LevelRulesTest, ::testing::Values(1.0f / 60.0f, 1.0f / 24.0f));

class LevelRules : public LevelScene {};

// No frame runs here. The fields are set by hand, so only the formatting is tested. For 125.4 the
// split is 2 minutes and 5 seconds. For -3 it is minute -1 and second 57, yet the text must be
// 00:00, so a negative time cannot be printed from the split alone. At 600 the zero still stands
// before a two-digit minute.
TEST_F(LevelRules, TimeTextFormat) {
    ingamemanage* rules = AddRules(75.0f);
    struct {
        float remaining;
        const char* text;
    } cases[] = {{75.0f, "01:15"}, {125.4f, "02:05"}, {9.2f, "00:09"},  {600.0f, "010:00"},
                 {0.0f, "00:00"},  {-3.0f, "00:00"},  {59.99f, "00:59"}};
    for (auto c : cases) {
        rules->mtime = c.remaining;
        rules->mint = static_cast<int>(std::floor(c.remaining / 60.0f));
        rules->sec = static_cast<int>(std::floor(c.remaining - 60.0f * static_cast<float>(rules->mint)));
        EXPECT_EQ(rules->TimeText(), c.text) << c.remaining;
    }
}

TEST_F(LevelRules, FacesAreDealtCyclicallyFromARandomStart) {
    BuildFloor();
    std::vector<myenemctr*> chasers;
    for (int i = 0; i < 5; ++i) chasers.push_back(AddChaser({static_cast<float>(i) * 3.0f, 0, 10}, {{0, 0, 10}}));
    ingamemanage* rules = AddRules(75.0f, 1000.0f, 3);
    Frames(1);
    ASSERT_EQ(rules->enemnumber, 5);
    EXPECT_EQ(KillText()->Text(), "0/5");
    // Find where the deal started, then every next chaser has the next face.
    int start = -1;
    // The face is the sprite on the chaser's fourth child. If none of the three matches, start
    // stays -1 and the assert below ends the test before it is used as an index.
    for (int f = 0; f < 3; ++f)
        if (rules->enctr[0].Get()->GetTransform().Child(3)->Owner().GetComponent<WorldSprite>()->sprite == rules->sp[f])
            start = f;
    ASSERT_GE(start, 0);
    for (int i = 0; i < 5; ++i) {
        auto* face = rules->enctr[i].Get()->GetTransform().Child(3)->Owner().GetComponent<WorldSprite>();
        // Five chasers share three faces, so the deal has to wrap: from start 2 the order is 2, 0,
        // 1, 2, 0.
        EXPECT_EQ(face->sprite, rules->sp[(start + i) % 3]) << i;
    }
}

TEST_F(LevelRules, WinPanelOnceOnTheFrameOfTheLastKill) {
    BuildFloor();
    AddPlayer({0, 0, -15});
    AddChaser({5, 0, 10}, {{5, 0, 10}});
    AddChaser({-5, 0, 10}, {{-5, 0, 10}});
    ingamemanage* rules = AddRules(75.0f);
    Frames(2);
    // The kill count is written directly, without bullets. One of two must not win; two of two
    // must.
    rules->enemkiled = 1;
    Frames(1);
    EXPECT_FALSE(WinPanel()->ActiveSelf());
    rules->enemkiled = 2;
    Frames(1);
    EXPECT_TRUE(WinPanel()->ActiveSelf());
    EXPECT_TRUE(rules->onetm);
    // Hiding the panel by hand makes a second opening visible, since the kill count still meets
    // the win condition.
    WinPanel()->SetActive(false);
    float before = rules->mtime;
    Step(1.0f);
    EXPECT_FALSE(WinPanel()->ActiveSelf()) << "the win is acted on once";
    EXPECT_LT(rules->mtime, before) << "the countdown goes on";
}

TEST_F(LevelRules, ThreeBulletsInOneFrameKillOnceAndALastKillAtTheTimeOutGivesNoOutcome) {
    BuildFloor();
    Controller* player = AddPlayer({0, 0, -15});
    myenemctr* chaser = AddChaser({0, 0, 10}, {{0, 0, 10}});
    // At 60 frames a second the first physics step comes in the second frame; the countdown reaches zero in
    // that frame's update, after the step in which the chaser dies.
    ingamemanage* rules = AddRules(frameStep_ * 1.5f);
    for (int i = 0; i < 3; ++i) AddBullet({0.1f * static_cast<float>(i), 0.9f, 10});
    // The chaser is destroyed by the hits, so it is watched through a handle, which turns false,
    // and not through the raw pointer.
    Handle<myenemctr> h(chaser);
    // The countdown starts at 1.5 frames: half a frame is left after the first and it is half a
    // frame below zero after the second.
    Frames(2);
    EXPECT_FALSE(h) << "the third hit kills";
    EXPECT_EQ(rules->enemkiled, 1) << "three hits in one frame count once";
    EXPECT_LE(rules->mtime, 0.0f);
    EXPECT_FALSE(rules->onetm) << "no win: the time is out; no loss: no chaser is left";
    EXPECT_FALSE(rules->losegm);
    Step(2.0f);
    EXPECT_EQ(player->health, 100.0f);
    EXPECT_EQ(TimeText()->Text(), "00:00");
    EXPECT_FALSE(WinPanel()->ActiveSelf());
}

// The time-out takes 100 health, so 150 leaves 50 and the loss is still recorded. The time runs
// out after 0.5 s, and the rest of each step would expose a second deduction.
TEST_F(LevelRules, TimeOutDealsLethalDamageOnce) {
    struct Case {
        float health;
        float after;
    } cases[] = {{100.0f, 0.0f}, {150.0f, 50.0f}};
    for (auto c : cases) {
        // The framework calls SetUp once per test, so each case calls it again before building its
        // own scene.
        SetUp();
        BuildFloor();
        Controller* player = AddPlayer({0, 0, -15}, c.health);
        AddChaser({0, 0, 15}, {{0, 0, 15}});
        ingamemanage* rules = AddRules(0.5f);
        Step(1.0f);
        EXPECT_TRUE(rules->losegm);
        EXPECT_TRUE(rules->onetm);
        EXPECT_EQ(player->health, c.after) << c.health;
        rules->enemkiled = 1;  // a kill after the loss changes nothing
        Step(1.0f);
        EXPECT_EQ(player->health, c.after);
        EXPECT_FALSE(WinPanel()->ActiveSelf());
    }
}

// Zero kills of zero chasers must not pass for a win, nor the time-out for a loss, though the
// clock still runs down to 00:00.
TEST_F(LevelRules, LevelWithoutChasersNeverEnds) {
    AddPlayer({0, 0, 0});
    ingamemanage* rules = AddRules(0.5f);
    Step(2.0f);
    EXPECT_FALSE(rules->onetm);
    EXPECT_FALSE(rules->losegm);
    EXPECT_EQ(TimeText()->Text(), "00:00");
}

TEST_F(LevelRules, TimeOutWithoutAPlayerCharacterStillSettles) {
    BuildFloor();
    AddChaser({0, 0, 15}, {{0, 0, 15}});
    ingamemanage* rules = AddRules(0.5f);
    Step(1.0f);
    // With no character to damage, the outcome must still be marked as settled.
    EXPECT_TRUE(rules->onetm);
}

TEST_F(LevelRules, InterstitialCadence) {
    // The 1000 s countdown outlasts the whole test, so no time-out mixes with the ad requests.
    AddRules(1000.0f, 0.0f);
    Frames(1);
    AdsClient& ads = W().GetSystem<AdsClient>();
    EXPECT_EQ(ads.Requests().size(), 1u) << "adstim 0 asks on the first frame";
    EXPECT_TRUE(ads.Initialized());
    Step(39.0f);
    EXPECT_EQ(ads.Requests().size(), 1u);
    // This brings the time since the first request to 40.5 s, so the second falls between 39 and
    // 40.5 s after it.
    Step(1.5f);
    EXPECT_EQ(ads.Requests().size(), 2u);
    W().SetTimeScale(0.0f);
    Step(100.0f);
    EXPECT_EQ(ads.Requests().size(), 2u) << "paused play counts nothing";
    W().SetTimeScale(1.0f);
    // The count resumes from where the pause held it, and another 40 s brings exactly one more
    // request.
    Step(40.0f);
    EXPECT_EQ(ads.Requests().size(), 3u);
}

}  // namespace
}  // namespace level_test
