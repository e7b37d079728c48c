// A soldier of the shipped level hit by the player's pistol: damage by bone with headshots, the attacker
// remembered, death once with the ragdoll and the zone let go, and the damage entries' special cases.

#include <gtest/gtest.h>

#include <algorithm>

#include "ai/AIArea.h"
#include "ai/AIAttack.h"
#include "ai/AIController.h"
#include "ai/AIHelper.h"
#include "app/GameTypes.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/GameManager.h"
#include "level/myenemctr.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UIGraphic.h"
#include "tests/support/WorldFixture.h"
#include "ui/Blip.h"
#include "ui/HitMarker.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponsHelper.h"

namespace {

using namespace platform;

class SoldierDamage : public testing_support::WorldFixture {
protected:
    SoldierDamage() {
        RegisterGameTypes();
        WorldSettings s;
        s.seed = 7;
        s.contentRoot = testing_support::ContentDir();
        ResetWorld(s);
        Log::SetConsoleEnabled(false);
    }

    void SetUp() override {
        ASSERT_TRUE(W().LoadSceneNow(3));
        Step(1.5f);
        auto* manager = W().FindFirst<GameManager>();
        ASSERT_TRUE(manager != nullptr && !manager->controllers.empty());
        player = manager->controllers[0].Get();
        ASSERT_NE(player, nullptr);
        pistol = player->inventoryManager.Get()->ActiveWeapon();
        ASSERT_NE(pistol, nullptr);
        zone = W().FindFirst<AIArea>();
        ASSERT_NE(zone, nullptr);
        soldier = W().FindAll<AIController>().front();
    }

    /// The pistol's bullet arriving at the soldier's bone of that kind.
    void Shoot(BodyPartCollider::BodyPart kind) {
        for (const auto& h : soldier->allBodyColliders)
            if (BodyPartCollider* part = h.Get(); part != nullptr && part->bodyPart == kind) {
                const Vec3 at = part->GetTransform().Position();
                WeaponsHelper::CheckBulletRaycast(&part->Owner(), at, kVec3Back, *pistol, true, true);
                return;
            }
        ADD_FAILURE() << "no bone of that kind";
    }

    Controller* player = nullptr;
    WeaponController* pistol = nullptr;
    AIArea* zone = nullptr;
    AIController* soldier = nullptr;
};

TEST_F(SoldierDamage, ThePistolHurtsByBoneAndKillsOnceWithTheRagdoll) {
    using BP = BodyPartCollider::BodyPart;
    const float shot = static_cast<float>(pistol->CurrentAttack()->weapon_damage);
    struct Case {
        BP part;
        float multiplier;
    };
    for (const Case c : {Case{BP::Head, soldier->headMultiplier}, Case{BP::Body, soldier->bodyMultiplier},
                         Case{BP::Legs, soldier->legsMultiplier}, Case{BP::Hands, soldier->handsMultiplier}}) {
        SCOPED_TRACE(static_cast<int>(c.part));
        soldier->health = 1000.0f;
        Shoot(c.part);
        EXPECT_FLOAT_EQ(soldier->health, 1000.0f - static_cast<float>(static_cast<int>(c.multiplier * shot)));
    }
    EXPECT_GT(soldier->headMultiplier, soldier->bodyMultiplier) << "a headshot counts more";
    EXPECT_TRUE(soldier->damageTakenFromPlayer) << "the player's hits are remembered";
    ASSERT_TRUE(soldier->lastOpponentWhoHitThisEnemy);
    EXPECT_EQ(soldier->lastOpponentWhoHitThisEnemy->controller.Get(), player);

    soldier->health = soldier->defaultHealth;
    const Handle<SceneObject> body = soldier->Owner().GetHandle();
    int shots = 0;
    while (soldier->health > 0.0f && shots < 20) {
        Shoot(BP::Body);
        ++shots;
    }
    EXPECT_EQ(shots, static_cast<int>(std::ceil(soldier->defaultHealth / (soldier->bodyMultiplier * shot))));
    EXPECT_FALSE(soldier->Enabled());
    EXPECT_TRUE(std::ranges::find(zone->allEnemiesInZone, soldier->HandleOf<AIController>()) ==
                zone->allEnemiesInZone.end());
    for (const auto& bone : soldier->BodyParts) {
        const SceneObject* b = bone.Get();
        const RigidBody* rb = b != nullptr ? b->GetComponent<RigidBody>() : nullptr;
        EXPECT_TRUE(rb == nullptr || !rb->isKinematic) << b->Name();
    }
    const float left = soldier->health;
    Shoot(BP::Head);
    EXPECT_FLOAT_EQ(soldier->health, left) << "a dead soldier takes no more hits";
    Step(soldier->destroyRagdollTime + 0.5f);
    EXPECT_FALSE(body) << "the body is gone after its time";
}

// The pistol fires the game's own bullet, which flies by its script and is counted by the chasers it enters;
// a soldier's body part it meets first takes the pistol's hit, and a wall in the way keeps the soldier safe.
TEST_F(SoldierDamage, ThePistolsFlyingBulletHurtsASoldierItMeetsAndNotOneBehindAWall) {
    ASSERT_EQ(pistol->CurrentAttack()->shootingMethod, WeaponsHelper::ShootingMethod::InstantiateBullet);
    const BodyPartCollider* chest = nullptr;
    for (const auto& h : soldier->allBodyColliders)
        if (const BodyPartCollider* part = h.Get();
            part != nullptr && part->bodyPart == BodyPartCollider::BodyPart::Body)
            chest = part;
    ASSERT_NE(chest, nullptr);
    const Vec3 target = chest->GetTransform().Position();
    const Vec3 from = target + Vec3(0.0f, 4.0f, 0.0f);  // from above: the maze has no roof

    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "wall between" : "open");
        SceneObject* block = nullptr;
        if (wall) {
            block = W().CreateObject("Block");
            block->GetTransform().SetPosition((from + target) * 0.5f);
            block->AddComponent<BoxCollider>()->size = Vec3(2.0f, 0.1f, 2.0f);
        }
        soldier->health = 1000.0f;
        ASSERT_NE(WeaponsHelper::InstantiateBullet(*pistol, from, target), nullptr);
        Step(0.5f);
        if (wall)
            EXPECT_FLOAT_EQ(soldier->health, 1000.0f);
        else
            EXPECT_LT(soldier->health, 1000.0f);
        if (block != nullptr) W().Destroy(block);
        Step(0.1f);
    }
}

// What the player sees of the hits: the bar over the soldier's head follows its health, a hit plays one of
// its reaction clips, and the corpse keeps the soldier's minimap mark until both are removed.
TEST_F(SoldierDamage, TheHealthBarTheHitReactionAndTheCorpseMark) {
    const SceneObject* canvas = soldier->statsCanvas.Get();
    const UIImage* bar = soldier->healthBarValue.Get();
    ASSERT_TRUE(canvas != nullptr && bar != nullptr);
    ASSERT_FALSE(soldier->DamageAnimations.empty());
    AnimationStateMachine* machine = soldier->anim.Get();
    const Transform* head = machine->GetBone(HumanBone::Head);
    EXPECT_GT(canvas->GetTransform().Position().y, head->Position().y + 0.2f) << "over the head";
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);

    Shoot(BodyPartCollider::BodyPart::Body);
    Step(0.15f);
    EXPECT_FLOAT_EQ(bar->FillAmount(), soldier->health / soldier->defaultHealth);
    EXPECT_LT(bar->FillAmount(), 1.0f);
    EXPECT_TRUE(machine->CurrentState(0).IsName("Damage Reaction"));

    const Handle<UIRawImage> mark = soldier->blipRawImage;
    ASSERT_TRUE(mark);
    while (soldier->health > 0.0f) soldier->Damage(50.0f, "bullet", std::nullopt);
    const Blip* corpse = soldier->Owner().GetComponent<Blip>();
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->blipImage.image, mark) << "the corpse's blip is the soldier's own";
    Step(1.0f);
    EXPECT_TRUE(mark) << "shown while the body lies";
    Step(soldier->destroyRagdollTime);
    EXPECT_FALSE(mark) << "gone with the body";
}

// A soldier's bullet that strikes the player hurts him and puts a damage marker on his HUD pointing at the
// shooter; one that strikes a wall leaves no marker.
TEST_F(SoldierDamage, ASoldiersBulletThatHitsThePlayerMarksWhereItCameFrom) {
    BodyPartCollider* bone = nullptr;
    for (BodyPartCollider* part : player->Owner().GetComponentsInChildren<BodyPartCollider>(true))
        if (part->controller.Get() == player) bone = part;
    ASSERT_NE(bone, nullptr);
    RaycastHit wall;
    wall.object = W().CreateObject("Wall");
    wall.point = player->GetTransform().Position();
    AIHelper::CheckBulletRaycast(*soldier, wall, kVec3Forward);
    Frames(1);
    EXPECT_TRUE(player->hitMarkers.empty());

    const float before = player->health;
    RaycastHit hit;
    hit.object = &bone->Owner();
    hit.point = bone->GetTransform().Position();
    AIHelper::CheckBulletRaycast(*soldier, hit, kVec3Forward);
    Frames(1);
    EXPECT_LT(player->health, before);
    ASSERT_EQ(player->hitMarkers.size(), 1u);
    const HitMarker* marker = player->hitMarkers[0].Get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->enemy.Get(), &soldier->Owner());
    const Vec3 s = soldier->GetTransform().Position();
    const Vec3 away = Normalize(marker->targetPosition - player->GetTransform().Position());
    EXPECT_GT(Dot(away, Normalize(s - player->GetTransform().Position())), 0.999f) << "toward the shooter";
}

TEST_F(SoldierDamage, OneShotOneKillAndTheVolumesOfACharacter) {
    // A gun's leftover volume deals nothing but the soldier still reacts.
    soldier->damageAnimationTimeout = 0.2f;
    soldier->currentDamageAnimationTime = 1.0f;
    soldier->TakingDamageFromBodyColliders(&player->Owner(), "melee");
    EXPECT_FLOAT_EQ(soldier->health, soldier->defaultHealth);
    EXPECT_FLOAT_EQ(soldier->currentDamageAnimationTime, 0.0f) << "the hit reaction played";
    soldier->TakingDamageFromBodyColliders(&player->Owner(), "melee");
    EXPECT_FLOAT_EQ(soldier->currentDamageAnimationTime, 0.0f);

    // Bare hands deal the punch damage.
    InventoryManager* inventory = player->inventoryManager.Get();
    inventory->WeaponController = {};
    ASSERT_EQ(inventory->ActiveWeapon(), nullptr);
    soldier->TakingDamageFromBodyColliders(&player->Owner(), "melee");
    EXPECT_FLOAT_EQ(soldier->health, soldier->defaultHealth - inventory->FistDamage);

    soldier->health = 37.5f;
    soldier->oneShotOneKill = true;
    soldier->Damage(1.0f, "bullet", std::nullopt);
    EXPECT_FLOAT_EQ(soldier->health, 37.5f - 87.0f);
    EXPECT_FALSE(soldier->Enabled());
}

}  // namespace

namespace {

// The rifle of a soldier of the shipped level: 30 rounds at its rate of attack, each from its muzzle to the
// target; at the empty magazine a second's wait, then the full magazine and the reload flag for 0.5 s. The
// soldier's own frame update is off, so only the attack runs.
TEST_F(SoldierDamage, TheRifleEmptiesItsMagazineAndReloadsOnTime) {
    for (myenemctr* chaser : W().FindAll<myenemctr>()) W().Destroy(&chaser->Owner());
    soldier->SetEnabled(false);
    AIHelper::EnemyAttack& attack = soldier->Attacks[0];
    ASSERT_TRUE(attack.UseReload);
    ASSERT_EQ(attack.InventoryAmmo, 30.0f);
    player->GetTransform().SetPosition(soldier->GetTransform().Position() + soldier->GetTransform().Forward() * 3.0f);
    soldier->globalTarget = player->HandleOf<Controller>();
    soldier->canAttack = true;
    soldier->targetOutOfSight = false;
    soldier->notSeeTarget = false;
    const AnimationStateMachine* machine = soldier->anim.Get();
    ASSERT_NE(machine, nullptr);
    const float dt = 1.0f / 60.0f;
    float t = 0.0f, emptyAt = -1.0f, fullAt = -1.0f, flagOffAt = -1.0f;
    for (int i = 0; i < 60 * 20 && flagOffAt < 0.0f; ++i) {
        soldier->AttackBehaviour();
        if (emptyAt < 0.0f && attack.CurrentAmmo <= 0.0f) emptyAt = t;
        if (emptyAt >= 0.0f && fullAt < 0.0f && attack.CurrentAmmo == attack.InventoryAmmo) fullAt = t;
        if (fullAt >= 0.0f && flagOffAt < 0.0f && !machine->GetBool("Reload")) flagOffAt = t;
        Frames(1);
        t += dt;
    }
    ASSERT_GE(emptyAt, 0.0f);
    EXPECT_NEAR(emptyAt, 29 * attack.RateOfAttack, 0.1f) << "the first round at once, then one per interval";
    ASSERT_GE(fullAt, 0.0f);
    EXPECT_NEAR(fullAt - emptyAt, 1.0f, 0.05f);
    ASSERT_GE(flagOffAt, 0.0f);
    EXPECT_NEAR(flagOffAt - fullAt, 0.5f, 0.05f);

    // A stop-all of the soldier's routines while a reload waits leaves no dead handle behind: the next empty
    // magazine still reloads.
    Step(0.5f);  // the arms leave the reload
    attack.CurrentAmmo = 1.0f;
    soldier->rateOfAttack = attack.RateOfAttack;
    soldier->AttackBehaviour();
    ASSERT_TRUE(soldier->reloadRoutine.IsRunning());
    soldier->StopAllRoutines();
    soldier->rateOfAttack = attack.RateOfAttack;
    soldier->AttackBehaviour();
    Step(1.2f);
    EXPECT_EQ(attack.CurrentAmmo, attack.InventoryAmmo);

    // No target, no shot.
    soldier->globalTarget = {};
    soldier->rateOfAttack = attack.RateOfAttack;
    soldier->AttackBehaviour();
    EXPECT_EQ(attack.CurrentAmmo, attack.InventoryAmmo);
}

}  // namespace
