// A soldier's attacks in a small scene: melee volumes switched by the strike or by the clip's events, the
// rifle's ray taking the first usable hit in order of distance (noise colliders and the soldier's own body
// passed over), and the cover cycle's timing with the reload at half a magazine.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/AIAttack.h"
#include "ai/AIController.h"
#include "character/BodyPartCollider.h"
#include "platform/animation/AnimationClip.h"
#include "platform/physics/BoxCollider.h"
#include "tests/ai/AIScene.h"

using namespace platform;

namespace {

class SoldierAttack : public ai_test::AIScene {
protected:
    void SetUp() override {
        AIScene::SetUp();
        BuildZone();
        player = AddPlayer({0.0f, 0.0f, 4.0f}, 180.0f);
        soldier = AddSoldier({0.0f, 0.0f, 0.0f});
        Frames(2);
        soldier->SetEnabled(false);  // only what the test calls runs (the attack component keeps its own frame)
        soldier->globalTarget = player->HandleOf<Controller>();
        soldier->canAttack = true;
        soldier->notSeeTarget = false;
    }
    AIAttack* Attacker() { return soldier->aiAttack.Get(); }

    Controller* player = nullptr;
    AIController* soldier = nullptr;
};

// A strike whose clip has no "MeleeColliders" event switches the volumes on at once and off a second later; a
// clip with the event leaves them to it, and the second's switch-off does not apply.
TEST_F(SoldierAttack, MeleeVolumesFollowTheStrikeOrTheClipsEvents) {
    SceneObject* fist = W().CreateObject("Fist", &soldier->GetTransform());
    BoxCollider* volume = fist->AddComponent<BoxCollider>();
    auto plain = std::make_shared<AnimationClip>("Strike", 0.7f, false);
    auto evented = std::make_shared<AnimationClip>("Evented Strike", 0.7f, false);
    evented->AddEvent({"MeleeColliders", 0.2f, 0.0f, 0, "on", ""});
    struct Case {
        std::shared_ptr<AnimationClip> clip;
        bool onAtStrike, onAfterASecond;
    };
    for (const Case& c : {Case{plain, true, false}, Case{evented, false, true}}) {
        SCOPED_TRACE(c.clip->Name());
        AIHelper::EnemyAttack& attack = soldier->Attacks[0];
        attack.AttackType = AIHelper::AttackTypes::Melee;
        attack.MeleeAttackAnimations = {c.clip};
        attack.DamageColliders = {volume->HandleOf<BoxCollider>()};
        volume->SetEnabled(false);
        soldier->rateOfAttack = attack.RateOfAttack;
        soldier->AttackBehaviour();
        EXPECT_EQ(volume->Enabled(), c.onAtStrike);
        if (!c.onAtStrike) Attacker()->MeleeColliders("on");  // the clip's event
        Step(0.9f);
        EXPECT_TRUE(volume->Enabled()) << "still striking";
        Step(0.2f);
        EXPECT_EQ(volume->Enabled(), c.onAfterASecond);
        EXPECT_TRUE(volume->isTrigger);
        Attacker()->MeleeColliders("off");
        EXPECT_FALSE(volume->Enabled());
    }
}

// The rifle's ray from the muzzle to the player: a noise collider and the soldier's own body in the way are
// passed over and the player is hit; a wall in front of the player takes the bullet, though the player stands
// behind it in the same ray.
TEST_F(SoldierAttack, TheRayTakesTheNearestUsableHit) {
    SceneObject* body = W().CreateObject("Hit Box", &player->GetTransform());
    body->GetTransform().SetLocalPosition({0.0f, 1.3f, 0.0f});
    body->AddComponent<BoxCollider>()->size = Vec3(0.8f, 0.6f, 0.9f);  // around the character's capsule
    body->AddComponent<BodyPartCollider>()->controller = player->HandleOf<Controller>();
    SceneObject* muzzle = W().CreateObject("Muzzle", &soldier->GetTransform());
    muzzle->GetTransform().SetLocalPosition({0.0f, 1.3f, 0.3f});
    SceneObject* own = W().CreateObject("Own Arm", &soldier->GetTransform());
    own->GetTransform().SetLocalPosition({0.0f, 1.3f, 0.6f});
    own->AddComponent<BoxCollider>()->size = Vec3(0.2f);
    AIHelper::EnemyAttack& attack = soldier->Attacks[0];
    attack.AttackType = AIHelper::AttackTypes::Bullets;
    attack.AttackSpawnPoints = {muzzle->GetHandle()};
    attack.Scatter = 0.0f;
    attack.Damage = 10;
    attack.UseReload = false;

    struct Case {
        const char* between;  ///< the object standing 2 m from the soldier, between it and the player
        bool hurt;
    };
    for (const Case c : {Case{"Noise Collider", true}, Case{"Wall", false}}) {
        SCOPED_TRACE(c.between);
        SceneObject* blocker = AddWall({0.0f, 1.3f, 2.0f}, Vec3(1.0f, 1.0f, 0.2f));
        blocker->SetName(c.between);
        AddWall({0.0f, 1.3f, 7.0f}, Vec3(2.0f, 2.0f, 0.2f));  // behind the player
        Frames(1);
        const float before = player->health;
        Attacker()->BulletsAttack(attack);
        EXPECT_EQ(player->health < before, c.hurt);
        if (c.hurt) { EXPECT_FLOAT_EQ(player->health, before - 10.0f); }
        W().Destroy(blocker);
        Frames(1);
    }
}

// At its cover point the soldier hides 5 s first, then fires for 7 to 9 whole seconds and hides for 3 or 4 in
// turn; ending a firing phase with half a magazine or less it reloads.
TEST_F(SoldierAttack, TheCoverCycleKeepsItsTimes) {
    AIHelper::EnemyAttack& attack = soldier->Attacks[0];
    attack.UseReload = true;
    attack.InventoryAmmo = 30.0f;
    attack.CurrentAmmo = 30.0f;
    soldier->canAttack = false;
    std::vector<float> phases;  // seconds each phase lasted
    std::vector<bool> firing;
    float since = 0.0f, ammoAtReload = -1.0f;
    bool was = soldier->canAttack;
    for (int i = 0; i < 60 * 40 && phases.size() < 5; ++i) {
        Frames(1);
        if (soldier->canAttack) attack.CurrentAmmo = std::max(0.0f, attack.CurrentAmmo - 2.0f / 60.0f);
        const float ammo = attack.CurrentAmmo;
        soldier->CoverBehaviour();
        since += 1.0f / 60.0f;
        if (soldier->canAttack != was) {
            if (was && attack.CurrentAmmo > ammo) ammoAtReload = ammo;
            phases.push_back(since);
            firing.push_back(was);
            since = 0.0f;
            was = soldier->canAttack;
        }
    }
    ASSERT_EQ(phases.size(), 5u);
    const float frame = 1.5f / 60.0f;
    EXPECT_NEAR(phases[0], 5.0f, frame) << "the first hiding";
    for (std::size_t k = 1; k < phases.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(firing[k], k % 2 == 1);
        const float whole = std::round(phases[k]);
        EXPECT_NEAR(phases[k], whole, frame);
        if (firing[k]) {
            EXPECT_GE(whole, 7.0f);
            EXPECT_LE(whole, 9.0f);
        } else {
            EXPECT_GE(whole, 3.0f);
            EXPECT_LE(whole, 4.0f);
        }
    }
    EXPECT_GE(ammoAtReload, 0.0f) << "a firing phase that spent half the magazine ends in a reload";
    EXPECT_LE(ammoAtReload, attack.InventoryAmmo * 0.5f);
}

}  // namespace
