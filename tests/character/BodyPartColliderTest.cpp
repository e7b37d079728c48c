// Body-part colliders: their set-up, melee hits once per swing, fire through the first bone, and the damage
// rules of melee and flame volumes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "character/BodyPartCollider.h"
#include "platform/core/Log.h"
#include "tests/character/CharacterScene.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace character_tests;
using platform::Vec3;
using BP = BodyPartCollider::BodyPart;

class BodyParts : public testing_support::WorldFixture {
protected:
    /// Puts a volume at a point given relative to the victim's origin.
    static void MoveTo(platform::SceneObject* volume, const Character& victim, const Vec3& local) {
        // The offset is added along the world axes; the victim's rotation is not applied, which
        // suits victims created at the origin and left unturned.
        volume->GetTransform().SetPosition(victim.root->GetTransform().Position() + local);
    }
};

// A box 0.3 wide and 0.6 high around (0, 1.5, 0) touches the chest (1.3) and the head (1.7), nothing else.
const Vec3 kHeadAndChestBox{0.3f, 0.6f, 0.3f};
// The box reaches 0.3 up and down from 1.5, so it spans heights 1.2 to 1.8 and takes in both bone
// centres.
const Vec3 kHeadAndChest{0.0f, 1.5f, 0.0f};

// The four factors all differ, so a bone given the wrong group's factor cannot pass by chance.
TEST_F(BodyParts, SetUpGivesEachBoneItsPartAndFactor) {
    Character c = MakeCharacter(W(), {0, 0, 0});
    Controller& ctl = *c.controller;
    ctl.headMultiplier = 4.0f;
    ctl.bodyMultiplier = 1.5f;
    ctl.legsMultiplier = 0.75f;
    ctl.handsMultiplier = 0.5f;
    Helper::ManageBodyColliders(ctl.BodyParts, ctl);  // again, with the factors now set

    struct Expect {
        BP part;
        float factor;
    };
    // The row number is the bone's index in BodyParts: 0 and 1 are the body, 2 the head, 3 to 6
    // the legs and 7 to 10 the hands. Changing that order means changing this table.
    const Expect table[11] = {{BP::Body, 1.5f},  {BP::Body, 1.5f},  {BP::Head, 4.0f},  {BP::Legs, 0.75f},
                              {BP::Legs, 0.75f}, {BP::Legs, 0.75f}, {BP::Legs, 0.75f}, {BP::Hands, 0.5f},
                              {BP::Hands, 0.5f}, {BP::Hands, 0.5f}, {BP::Hands, 0.5f}};
    for (std::size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE("bone " + std::to_string(i));
        auto parts = c.Bone(i)->GetComponents<BodyPartCollider>();
        // An ASSERT, because the lines below read parts[0], which does not exist in an empty
        // result.
        ASSERT_EQ(parts.size(), 1u) << "a second set-up reuses the collider";
        EXPECT_EQ(parts[0]->bodyPart, table[i].part);
        EXPECT_FLOAT_EQ(parts[0]->damageMultiplayer, table[i].factor);
        EXPECT_EQ(parts[0]->controller.Get(), &ctl);
        EXPECT_EQ(parts[0]->checkColliders, i == 0) << "only the hips do the per-frame work";
        // A kinematic body is not moved by forces or contacts, so physics cannot pull the bone
        // away from where the character puts it.
        EXPECT_TRUE(c.Body(i)->isKinematic);
    }
}

// The hips have a collider but no body and give one report; the head lacks both and gives two. The
// other nine entries stay empty handles.
TEST_F(BodyParts, SetUpSkipsEmptyEntriesAndReportsBonesWithoutBodies) {
    platform::SceneObject* root = W().CreateObject("Player");
    auto* ctl = root->AddComponent<Controller>();
    platform::SceneObject* hips = W().CreateObject("Hips", &root->GetTransform());
    hips->AddComponent<platform::SphereCollider>();
    platform::SceneObject* head = W().CreateObject("Head", &root->GetTransform());  // neither collider nor body
    ctl->BodyParts.assign(11, {});
    ctl->BodyParts[0] = hips->GetHandle();
    ctl->BodyParts[2] = head->GetHandle();

    platform::LogCapture log;
    Helper::ManageBodyColliders(ctl->BodyParts, *ctl);
    EXPECT_EQ(log.Count("[RigidBody] on the bone Hips of Player"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[RigidBody] on the bone Head of Player"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[Collider] on the bone Head of Player"), 1) << log.Dump();
    // A missing body is reported but does not stop the set-up: the bone still gets its
    // BodyPartCollider, with its part and its per-frame flag.
    ASSERT_NE(hips->GetComponent<BodyPartCollider>(), nullptr);
    EXPECT_TRUE(hips->GetComponent<BodyPartCollider>()->checkColliders);
    EXPECT_EQ(head->GetComponent<BodyPartCollider>()->bodyPart, BP::Head);

    // An empty first entry: no collider does the per-frame work, nothing breaks.
    ctl->BodyParts[0].Reset();
    // The component left by the first set-up has to go at once; otherwise the null check below
    // would find the old one and say nothing about the second call.
    W().RemoveComponentNow(hips->GetComponent<BodyPartCollider>());
    Helper::ManageBodyColliders(ctl->BodyParts, *ctl);
    EXPECT_EQ(hips->GetComponent<BodyPartCollider>(), nullptr);
    // The per-frame work belongs to entry 0 and is not handed on to the next filled entry.
    EXPECT_FALSE(head->GetComponent<BodyPartCollider>()->checkColliders);
}

// Follows one volume through contact, switching off and switching on again: health goes from 100
// to 70, stays there, then drops to 40. The volume does not move after the first contact, so only
// the box's enabled state can start the second hit.
TEST_F(BodyParts, OneSwingHurtsOnceAndAgainAfterTheVolumeIsSwitchedBackOn) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    MeleeAttacker knife = MakeMeleeAttacker(W(), 30, kHeadAndChestBox);
    Frames(1);  // the attacker's set-up puts its weapon in the hand before the weapon is moved
    MoveTo(knife.volume, victim, kHeadAndChest);
    Step(0.1f);
    EXPECT_FLOAT_EQ(victim.controller->health, 70.0f) << "head and chest touched by one swing: one hit";
    ASSERT_EQ(victim.controller->colliderAttackers.size(), 1u);
    // A reference into the victim's list, so it is read only before the next Step, which may
    // change that list.
    const Helper::Attacker& record = victim.controller->colliderAttackers[0];
    EXPECT_EQ(record.attackerGO.Get(), knife.root);
    EXPECT_EQ(record.collider.Get(), knife.volume);
    // Both bones are entered in the same attacker record. A hit counted for each bone would have
    // left 40 health instead of 70.
    EXPECT_EQ(record.collidersThatTakingDamage.size(), 2u);

    Step(0.5f);
    EXPECT_FLOAT_EQ(victim.controller->health, 70.0f) << "staying in contact deals nothing more";

    // The weapon between two swings.
    CharacterHelper::SetMeleeCollider(knife.box, knife.controller, 30.0f, 3);
    // The box must really be off here, or switching it on below would change nothing and no new
    // swing would begin.
    ASSERT_FALSE(knife.box->Enabled());
    // The record is dropped while the world runs, not by the switching off itself, so some frames
    // have to pass before the check.
    Step(0.1f);
    EXPECT_TRUE(victim.controller->colliderAttackers.empty()) << "the switched-off volume's record is dropped";
    knife.box->SetEnabled(true);
    Step(0.1f);
    EXPECT_FLOAT_EQ(victim.controller->health, 40.0f) << "the next swing hurts again";
}

// With -1 passed as the weapon damage, the hit takes the inventory's FistDamage: 100 - 12 = 88.
TEST_F(BodyParts, BareHandsDealTheFistDamageAndOwnVolumesAreIgnored) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    MeleeAttacker fist = MakeMeleeAttacker(W(), -1, kHeadAndChestBox);
    // Set before the volume is moved into contact, because the first touch deals the only damage
    // of the swing.
    fist.inventory->FistDamage = 12.0f;
    MoveTo(fist.volume, victim, kHeadAndChest);
    Step(0.1f);
    EXPECT_FLOAT_EQ(victim.controller->health, 88.0f);

    // The victim's own fist touching its own body.
    platform::SceneObject* ownFist = W().CreateObject("OwnFist", &victim.root->GetTransform());
    // The same tag, trigger setting and size as a volume that would hurt, so what keeps it
    // harmless is that it hangs under the victim's own root.
    ownFist->SetTag("Melee Collider");
    auto* box = ownFist->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = kHeadAndChestBox;
    // The size is written straight into a field; ShapeChanged follows that write and comes before
    // the box is moved into contact.
    box->ShapeChanged();
    MoveTo(ownFist, victim, kHeadAndChest);
    Step(0.2f);
    EXPECT_FLOAT_EQ(victim.controller->health, 88.0f);
    EXPECT_EQ(victim.controller->colliderAttackers.size(), 1u) << "only the other attacker has a record";
}

TEST_F(BodyParts, AWeaponDestroyedMidContactDropsItsRecord) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    MeleeAttacker knife = MakeMeleeAttacker(W(), 30, kHeadAndChestBox);
    Frames(1);  // the attacker's set-up puts its weapon in the hand before the weapon is moved
    MoveTo(knife.volume, victim, kHeadAndChest);
    Step(0.1f);
    // Proves a record exists before the weapon goes; without it the check for an empty list would
    // also pass if no contact had ever happened.
    ASSERT_EQ(victim.controller->colliderAttackers.size(), 1u);

    // The attacker dies and its weapon is destroyed while its root lives on.
    W().Destroy(knife.volume);
    Step(0.1f);
    EXPECT_TRUE(victim.controller->colliderAttackers.empty());
    EXPECT_FLOAT_EQ(victim.controller->health, 70.0f);

    // A new blade in the same hands hurts again.
    platform::SceneObject* blade = W().CreateObject("Blade", &knife.root->GetTransform());
    blade->SetTag("Melee Collider");
    auto* box = blade->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = kHeadAndChestBox;
    box->ShapeChanged();
    auto* weapon = blade->AddComponent<WeaponController>();
    weapon->Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Melee;
    weapon->Attacks[0].weapon_damage = 5;
    // Damage is looked up through the attacker's inventory, not on the touching volume, so the new
    // blade must become the active weapon. Its 5 points then take 70 to 65.
    knife.inventory->WeaponController = weapon->HandleOf<WeaponController>();
    MoveTo(blade, victim, kHeadAndChest);
    Step(0.1f);
    EXPECT_FLOAT_EQ(victim.controller->health, 65.0f);
}

// Here the object stored as the record's attackerGO is destroyed; the test before destroyed only
// the one stored as its collider.
TEST_F(BodyParts, AnAttackerDestroyedMidContactDropsItsRecord) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    MeleeAttacker knife = MakeMeleeAttacker(W(), 30, kHeadAndChestBox);
    Frames(1);  // the attacker's set-up puts its weapon in the hand before the weapon is moved
    MoveTo(knife.volume, victim, kHeadAndChest);
    Step(0.1f);
    W().Destroy(knife.root);
    Step(0.1f);
    EXPECT_TRUE(victim.controller->colliderAttackers.empty());
}

TEST_F(BodyParts, TheTeamRuleOfTheVictimDecidesMeleeDamage) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    // The rule is read from the victim and has to be in place before the first touch, since a
    // swing hurts at that moment.
    victim.controller->canKillOthers = MultiplayerHelper::CanKillOthers::NoOne;
    MeleeAttacker knife = MakeMeleeAttacker(W(), 30, kHeadAndChestBox);
    Frames(1);  // the attacker's set-up puts its weapon in the hand before the weapon is moved
    MoveTo(knife.volume, victim, kHeadAndChest);
    Step(0.1f);
    EXPECT_FLOAT_EQ(victim.controller->health, 100.0f);

    // Teammates under OnlyOpponents: no damage either.
    victim.controller->canKillOthers = MultiplayerHelper::CanKillOthers::OnlyOpponents;
    victim.controller->multiplayerTeam = knife.controller->multiplayerTeam = MultiplayerHelper::Teams::FirstTeam;
    // Called directly, with no frames run in between, so the knife still lying in contact cannot
    // add a hit of its own to the result.
    victim.controller->TakingDamageFromColliders(knife.root, "melee");
    EXPECT_FLOAT_EQ(victim.controller->health, 100.0f);
    // Only the attacker's team changes between the two calls, so the 30 points lost now come from
    // the team rule alone.
    knife.controller->multiplayerTeam = MultiplayerHelper::Teams::SecondTeam;
    victim.controller->TakingDamageFromColliders(knife.root, "melee");
    EXPECT_FLOAT_EQ(victim.controller->health, 70.0f);
}

TEST_F(BodyParts, SoldiersStrikeWithTheirFirstAttack) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    platform::SceneObject* soldierRoot = W().CreateObject("Soldier");
    auto* soldier = soldierRoot->AddComponent<AIController>();
    soldier->Attacks[0].AttackType = AIHelper::AttackTypes::Melee;
    soldier->Attacks[0].Damage = 15;
    AIHelper::EnemyAttack unused;  // never used
    unused.AttackType = AIHelper::AttackTypes::Melee;
    unused.Damage = 99;
    // The second attack makes a wrong choice visible: the first leaves 100 - 15 = 85, the second
    // would leave 1.
    soldier->Attacks.push_back(unused);
    // The blade carries no damage value; as a child of the soldier's root it leads to the
    // AIController there, whose attack list gives the damage.
    platform::SceneObject* blade = W().CreateObject("Blade", &soldierRoot->GetTransform());
    blade->SetTag("Melee Collider");
    auto* box = blade->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = kHeadAndChestBox;
    box->ShapeChanged();
    MoveTo(blade, victim, kHeadAndChest);
    Step(0.1f);
    EXPECT_FLOAT_EQ(victim.controller->health, 85.0f);

    // A soldier without attacks is reported and deals nothing.
    soldier->Attacks.clear();
    platform::LogCapture log;
    victim.controller->TakingDamageFromColliders(soldierRoot, "melee");
    EXPECT_FLOAT_EQ(victim.controller->health, 85.0f);
    EXPECT_EQ(log.Count("[Attacks] on the soldier Soldier"), 1) << log.Dump();
}

// Each broken attacker is passed in directly, and one health check at the end covers all the
// calls, since a hit by any of them would leave less than 100.
TEST_F(BodyParts, BrokenAttackersAreReportedAndDealNothing) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    platform::LogCapture log;

    platform::SceneObject* bare = W().CreateObject("NoInventory");
    bare->AddComponent<Controller>();
    victim.controller->TakingDamageFromColliders(bare, "melee");
    EXPECT_EQ(log.Count("[InventoryManager] on the character NoInventory"), 1) << log.Dump();

    MeleeAttacker knife = MakeMeleeAttacker(W(), 30, kHeadAndChestBox);
    // The weapon has one attack, so 0 is the only valid index; 3 must be caught before the list is
    // read.
    knife.weapon->currentAttack = 3;
    victim.controller->TakingDamageFromColliders(knife.root, "melee");
    EXPECT_EQ(log.Count("current attack 3 is outside its 1 attacks"), 1) << log.Dump();

    platform::SceneObject* rock = W().CreateObject("Rock");  // neither a character nor a soldier
    victim.controller->TakingDamageFromColliders(rock, "melee");
    victim.controller->TakingDamageFromColliders(nullptr, "melee");
    victim.controller->TakingDamageFromColliders(victim.root, "melee");  // itself
    EXPECT_FLOAT_EQ(victim.controller->health, 100.0f);
}

struct StepCase {
    float frame;
    float physicsStep;
};
// GoogleTest prints a parameter with this operator, so a failing case names its two steps instead
// of showing raw bytes.
std::ostream& operator<<(std::ostream& os, const StepCase& c) {
    return os << "frame " << c.frame << " s, physics step " << c.physicsStep << " s";
}

class Burning : public testing_support::WorldFixture, public ::testing::WithParamInterface<StepCase> {
protected:
    // The base class takes only the frame length, so the world is built again with the case's
    // physics step. This happens before the test body creates its objects, which a later reset
    // would discard.
    Burning() : WorldFixture(GetParam().frame) {
        platform::WorldSettings s;
        s.seed = 99;
        s.fixedDeltaTime = GetParam().physicsStep;
        ResetWorld(s);
    }
};

// Burning is charged by physics time, so the same seven seconds must cost the same health in each
// combination of frame and physics step.
TEST_P(Burning, FlamesBurnFivePerSecondThroughTheFirstBoneAndSoundEveryThreeSeconds) {
    MakeFloor(W());  // the victim stands while it burns
    Character victim = MakeCharacter(W(), {0, 0, 0}, 100.0f, nullptr, 3, {Clip("hurt")});
    Flamer flamer = MakeFlamer(W(), 5, {0.25f, 0.25f, 0.25f});

    // Against the head alone: the head is not the first bone, nothing burns.
    flamer.flame->GetTransform().SetPosition(victim.Bone(2)->GetTransform().Position());
    // A full second, long enough that a burning head would show clearly as 5 points lost.
    Step(1.0f);
    EXPECT_FLOAT_EQ(victim.controller->health, 100.0f);

    // Against the hips.
    flamer.flame->GetTransform().SetPosition(victim.Bone(0)->GetTransform().Position());
    const double start = W().GetTime().fixedTime;
    Step(7.0f);
    // Whole physics steps rarely fill exactly seven seconds, so the expected loss uses the time
    // the physics clock really advanced. The tolerance is one step of fire: 5 * 0.02 = 0.1 points
    // at a step of 0.02 s.
    const double burnt = W().GetTime().fixedTime - start;  // physics time spent in the flame
    EXPECT_NEAR(victim.controller->health, 100.0f - 5.0f * static_cast<float>(burnt),
                5.0f * GetParam().physicsStep + 1e-3f);
    // A second check against the nominal 100 - 5 * 7 = 65, which does not depend on the measured
    // time; 0.25 points are 0.05 s of fire.
    EXPECT_NEAR(victim.controller->health, 65.0f, 0.25f);
    // The next sound would be due at 9 seconds, well after the seven spent in the flame.
    EXPECT_EQ(OneShots(W()), 3) << "at the first touch, then after 3 and 6 seconds of fire";
}

// At 1/60 s some frames have no physics step of 0.02 s; at 1/30 s each frame holds three or four
// of 0.01 s; at 1/144 s about one frame in three has one. Damage charged per frame would differ
// between them.
INSTANTIATE_TEST_SUITE_P(FrameAndPhysicsSteps, Burning,
                         ::testing::Values(StepCase{1.0f / 60.0f, 0.02f}, StepCase{1.0f / 30.0f, 0.01f},
                                           StepCase{1.0f / 144.0f, 0.02f}));

TEST_F(BodyParts, FlamesOfACharacterWeaponBurnPerSecond) {
    Character victim = MakeCharacter(W(), {0, 0, 0});
    MeleeAttacker thrower = MakeMeleeAttacker(W(), 10, {0.25f, 0.25f, 0.25f}, "FlameThrower");
    // The attacker helper is reused here, so the volume's tag and the attack type are both changed
    // to fire before it touches the victim.
    thrower.volume->SetTag("Fire");
    thrower.weapon->Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Flame;
    Frames(1);  // the thrower's set-up puts its weapon in the hand before the weapon is moved
    thrower.volume->GetTransform().SetPosition(victim.Bone(0)->GetTransform().Position());
    const double start = W().GetTime().fixedTime;
    Step(2.0f);
    const float burnt = static_cast<float>(W().GetTime().fixedTime - start);
    EXPECT_NEAR(victim.controller->health, 100.0f - 10.0f * burnt, 0.25f);
    // Guards against a clock that barely moved, which would satisfy the check above with almost no
    // damage: below 81 means more than 1.9 s of fire at 10 points a second.
    EXPECT_LT(victim.controller->health, 81.0f);
}

}  // namespace
