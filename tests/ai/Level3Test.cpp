// The shipped level with AI soldiers: its zone takes the soldiers and covers standing on it, and the
// soldiers set off along their routes.

#include <gtest/gtest.h>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "app/GameTypes.h"
#include "character/Controller.h"
#include "level/GameManager.h"
#include "level/myenemctr.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "tests/ai/AIScene.h"
#include "tests/support/WorldFixture.h"
#include "ui/HitMarker.h"
#include "weapons/WeaponController.h"

using namespace platform;

TEST(SoldierLevel, ZoneTakesItsSoldiersAndCoversAndTheyPatrol) {
    RegisterGameTypes();
    WorldSettings s;
    s.seed = 7;
    s.contentRoot = testing_support::ContentDir();
    World world(s);
    Log::SetConsoleEnabled(false);
    ASSERT_TRUE(world.LoadSceneNow(3));
    world.Tick(1.0f / 60.0f);
    AIArea* zone = world.FindFirst<AIArea>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->allEnemiesInZone.size(), 4u);
    EXPECT_EQ(zone->allCoversInZone.size(), 2u);
    std::vector<Vec3> start;
    for (const AIController* soldier : world.FindAll<AIController>()) {
        EXPECT_EQ(soldier->aiArea.Get(), zone);
        start.push_back(soldier->GetTransform().Position());
    }
    for (int i = 0; i < 60 * 8; ++i) world.Tick(1.0f / 60.0f);
    int walked = 0;
    std::size_t i = 0;
    for (const AIController* soldier : world.FindAll<AIController>()) {
        if (Distance(soldier->GetTransform().Position(), start[i++]) > 2.0f) ++walked;
        EXPECT_FALSE(soldier->observer && Distance(soldier->GetTransform().Position(), start[i - 1]) > 0.1f);
    }
    EXPECT_EQ(walked, 3) << "the three patrols walk, the observer stays";
    for (const AIController* soldier : world.FindAll<AIController>()) {
        const SoundSource* feet = soldier->FeetAudioSource.Get();
        ASSERT_NE(feet, nullptr);
        EXPECT_EQ(feet->clip != nullptr, !soldier->observer) << soldier->Owner().Name() << ": steps on the floor";
    }
}

// The patrols of the shipped level keep walking for three minutes: they cross where corridors turn, and
// none is held up by another for more than a moment (two runs, which meet at different turns).
TEST(SoldierLevel, PatrolsCrossingInTheMazeKeepWalking) {
    RegisterGameTypes();
    for (const std::uint64_t seed : {7u, 1u}) {
        SCOPED_TRACE(seed);
        WorldSettings s;
        s.seed = seed;
        s.contentRoot = testing_support::ContentDir();
        World world(s);
        Log::SetConsoleEnabled(false);
        ASSERT_TRUE(world.LoadSceneNow(3));
        world.Tick(1.0f / 60.0f);
        for (myenemctr* chaser : world.FindAll<myenemctr>()) world.Destroy(&chaser->Owner());
        std::vector<AIController*> patrols;
        for (AIController* soldier : world.FindAll<AIController>())
            if (!soldier->observer) patrols.push_back(soldier);
        ASSERT_EQ(patrols.size(), 3u);
        std::vector<float> held(patrols.size(), 0.0f), longest(patrols.size(), 0.0f);
        for (int i = 0; i < 60 * 180; ++i) {
            world.Tick(1.0f / 60.0f);
            for (std::size_t k = 0; k < patrols.size(); ++k) {
                const AIController* soldier = patrols[k];
                const bool walking = !soldier->agentIsStopped && !soldier->isMovementPause;
                const float speed = Length(soldier->agent.Get()->Velocity());
                held[k] = walking && speed < 0.3f ? held[k] + 1.0f / 60.0f : 0.0f;
                longest[k] = std::max(longest[k], held[k]);
            }
        }
        for (std::size_t k = 0; k < patrols.size(); ++k) EXPECT_LT(longest[k], 2.5f) << patrols[k]->Owner().Name();
    }
}

// Each soldier holds the weapons' rifle in its right hand, switched off as a player's weapon and firing from
// its muzzle; at death it drops the rifle, which comes to rest on the floor.
TEST(SoldierLevel, SoldiersHoldTheRifleAndDropItAtDeath) {
    RegisterGameTypes();
    WorldSettings s;
    s.seed = 7;
    s.contentRoot = testing_support::ContentDir();
    World world(s);
    Log::SetConsoleEnabled(false);
    ASSERT_TRUE(world.LoadSceneNow(3));
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60.0f);
    const std::vector<AIController*> soldiers = world.FindAll<AIController>();
    ASSERT_FALSE(soldiers.empty());
    for (AIController* soldier : soldiers) {
        SceneObject* rifle = soldier->weapon.Get();
        ASSERT_NE(rifle, nullptr) << soldier->Owner().Name();
        ASSERT_NE(rifle->GetTransform().Parent(), nullptr);
        EXPECT_EQ(rifle->GetTransform().Parent()->Owner().Name(), "soldier:RightHand");
        const WeaponController* gun = rifle->GetComponent<WeaponController>();
        ASSERT_NE(gun, nullptr);
        EXPECT_FALSE(gun->Enabled()) << "not a player's weapon";
        ASSERT_EQ(soldier->Attacks.size(), 1u);
        ASSERT_EQ(soldier->Attacks[0].AttackSpawnPoints.size(), 1u);
        const SceneObject* muzzle = soldier->Attacks[0].AttackSpawnPoints[0].Get();
        ASSERT_NE(muzzle, nullptr);
        EXPECT_EQ(muzzle->GetTransform().Parent(), &rifle->GetTransform());
    }
    AIController* soldier = soldiers[0];
    SceneObject* rifle = soldier->weapon.Get();
    EXPECT_LT(Distance(rifle->GetTransform().Position(), soldier->GetTransform().Position()), 1.0f);
    soldier->Death("bullet", std::nullopt);
    for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_EQ(rifle->GetTransform().Parent(), nullptr);
    EXPECT_GT(rifle->GetTransform().Position().y, -0.05f) << "it lies on the floor, not under it";
    EXPECT_LT(rifle->GetTransform().Position().y, 0.4f) << "it fell";
}

// The observer watching the north door sees a player standing in the doorway and shoots it: the player's
// health falls, each hit asks for the player's damage marker pointing at the observer, and the patrols that
// cross the line of fire are not hurt by it. (The player's template names no aim bones: the soldiers look and
// shoot at its skeleton's hips, head and spine.)
TEST(SoldierLevel, TheObserverShootsAPlayerStandingInTheDoorway) {
    ai_test::LevelThree level = ai_test::LoadLevelThree();
    World& world = *level.world;
    Controller* player = level.player;
    AIController* observer = level.observer;
    ASSERT_TRUE(player != nullptr && observer != nullptr);
    player->GetTransform().SetPosition(observer->GetTransform().Position() + Vec3{-1.9f, 0.0f, 0.0f});
    int markers = 0;
    float firstHit = -1.0f;
    for (int i = 0; i < 60 * 12 && player->health > 0.0f; ++i) {
        world.Tick(1.0f / 60.0f);
        if (firstHit < 0.0f && player->health < 100.0f) firstHit = static_cast<float>(i) / 60.0f;
    }
    for (const HitMarker* marker : world.FindAll<HitMarker>())
        if (marker->enemy.Get() == &observer->Owner()) ++markers;
    EXPECT_EQ(observer->currentState, AIHelper::EnemyStates::Attack);
    EXPECT_GT(firstHit, 0.0f) << "the observer hit the player";
    EXPECT_LT(firstHit, 8.0f) << "within moments of noticing it";
    EXPECT_LE(player->health, 60.0f);
    EXPECT_LT(observer->Attacks[0].CurrentAmmo, observer->Attacks[0].InventoryAmmo);
    EXPECT_GT(markers, 0) << "the player's HUD is asked to point at the shooter";
    for (const AIController* soldier : world.FindAll<AIController>())
        EXPECT_EQ(soldier->health, 100.0f) << soldier->Owner().Name() << ": soldiers' bullets spare soldiers";
}
