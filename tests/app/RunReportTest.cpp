// The run report's counts: the health soldiers lose is damage dealt, each frame of loss a hit, and one whose
// health is gone a kill, once; shots are what the held weapon's magazine loses.

#include <gtest/gtest.h>

#include "ai/AIController.h"
#include "app/GameTypes.h"
#include "app/RunReport.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/myenemctr.h"
#include "platform/core/Log.h"
#include "tests/support/WorldFixture.h"
#include "weapons/WeaponController.h"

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

TEST_F(RunReportTest, ShotsAreWhatTheHeldMagazineLosesNotReloadsOrSwitches) {
    RegisterGameTypes();
    LogCapture quiet;
    WorldSettings settings;
    settings.contentRoot = testing_support::ContentDir();
    ResetWorld(settings);
    ASSERT_TRUE(W().LoadSceneNow(1));
    for (myenemctr* c : W().FindAll<myenemctr>()) W().Destroy(&c->Owner());
    RunReport& report = W().GetSystem<RunReport>();
    Frames(3);
    Controller* player = W().FindFirst<Controller>();
    ASSERT_NE(player, nullptr);
    InventoryManager* inventory = player->inventoryManager.Get();
    ASSERT_NE(inventory, nullptr);
    WeaponController* pistol = player->Owner().AddComponent<WeaponController>();
    WeaponController* rifle = player->Owner().AddComponent<WeaponController>();
    rifle->Attacks[0].curAmmo = 30.0f;
    inventory->WeaponController = Handle<WeaponController>(pistol);
    Frames(1);
    for (float ammo : {11.0f, 10.0f, 10.0f, 7.0f}) {  // one, one, none, three in a frame (a burst)
        pistol->Attacks[0].curAmmo = ammo;
        Frames(1);
    }
    pistol->Attacks[0].curAmmo = 12.0f;  // reloaded
    Frames(1);
    inventory->WeaponController = Handle<WeaponController>(rifle);  // a fuller magazine, then a fuller one
    Frames(1);
    inventory->WeaponController = Handle<WeaponController>(pistol);
    Frames(1);
    pistol->Attacks[0].curAmmo = 11.0f;
    Frames(1);
    EXPECT_EQ(report.Current("").shots, 6);
}

}  // namespace
