// The run report's count of soldiers: the health they lose is damage dealt, each frame of loss a hit, and one
// whose health is gone a kill, once.

#include <gtest/gtest.h>

#include "ai/AIController.h"
#include "app/GameTypes.h"
#include "app/RunReport.h"
#include "platform/core/Log.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

class RunReportTest : public testing_support::WorldFixture {};

TEST_F(RunReportTest, SoldiersHealthLostIsDamageDealtAndTheirDeathsAreKills) {
    RegisterGameTypes();
    LogCapture quiet;
    RunReport& report = W().GetSystem<RunReport>();
    AIController* soldier = W().CreateObject("Soldier")->AddComponent<AIController>();
    soldier->health = 100.0f;
    Frames(1);
    EXPECT_EQ(report.Current("").enemies, 1);
    soldier->health = 70.0f;
    Frames(1);
    soldier->health = 40.0f;
    Frames(1);
    soldier->health = -20.0f;  // the killing hit may go below zero
    Frames(2);
    soldier->health = -50.0f;  // a dead soldier's health is no more damage
    Frames(1);
    const RunReport::Numbers n = report.Current("");
    EXPECT_DOUBLE_EQ(n.damageDealt, 120.0);
    EXPECT_EQ(n.hits, 3);
    EXPECT_EQ(n.kills, 1);
}

}  // namespace
