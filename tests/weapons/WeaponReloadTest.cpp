// Reload arithmetic and timing, strikes, flame fuel and shells.

#include <gtest/gtest.h>

#include "tests/weapons/WeaponScene.h"
#include "weapons/ShellControll.h"

using namespace platform;
using weapon_tests::Shooter;
using WeaponsHelper::TypeOfAttack;

namespace {

// Runs reloads, melee strikes, flame bursts, ejected shells and dropped magazines against
// simulated time. A reload moves rounds from inventoryAmmo to curAmmo up to maxAmmo, partly
// through single-round events and otherwise in one transfer shortly before the clip ends, so the
// clip length given here sets the timing the tests step around. Most tests adjust the live attack
// through Current after MakeShooter has equipped the weapon, then trigger an action and step past
// its expected end. Two further fixtures cover melee and flame, the latter at more than one frame
// rate.
std::shared_ptr<AnimationClip> ClipOf(float length) { return std::make_shared<AnimationClip>("reload", length, false); }

class WeaponReload : public weapon_tests::WeaponWorld {};

TEST_F(WeaponReload, RoundsMoveOnlyFromTheReserveWhileThereIsOne) {
    struct Case {
        float magazine, reserve;
        int roundEvents;  // one-round-at-a-time animation events during the reload
        bool cancel;      // a second request after the events
        // The total of magazine and reserve never changes. From 5 and 24 the need is 7, giving 12
        // and 17; with 3 events the state is first 8 and 21, and the final transfer adds only the
        // missing 4.
        float magazineAfter, reserveAfter;
    } const cases[] = {
        {12, 24, 0, false, 12, 24},  // full: refused
        {5, 24, 0, false, 12, 17},  {5, 3, 0, false, 8, 0},
        {5, 24, 3, false, 12, 17},   // events and the final top-up add up to the need, not more
        {5, 1, 3, false, 6, 0},      // events beyond the reserve move nothing
        {10, 24, 5, false, 12, 22},  // events beyond a full magazine move nothing
        {5, 24, 2, true, 7, 22},     // a cancel keeps just the rounds moved
    };
    for (const Case& c : cases) {
        SetUp();
        Shooter s = MakeShooter({0, 0, 0},
                                [&](WeaponController&, WeaponsHelper::Attack& a) { a.reloadAnimation = ClipOf(1.0f); });
        WeaponsHelper::Attack& a = s.Current();
        a.maxAmmo = 12;
        a.curAmmo = c.magazine;
        a.inventoryAmmo = c.reserve;
        s.weapon->Reload();
        // Still well before the transfer of a 1 s clip, so the events below fall inside the
        // reload.
        Step(0.2f);
        for (int i = 0; i < c.roundEvents; ++i) s.weapon->AddRound();
        // Calling Reload during a reload cancels it.
        if (c.cancel) s.weapon->Reload();
        // Runs past the clip's full length, so a transfer that survived the cancel would show up
        // in the counts.
        Step(1.5f);
        EXPECT_FLOAT_EQ(a.curAmmo, c.magazineAfter) << c.magazine << "/" << c.reserve << " events " << c.roundEvents;
        EXPECT_FLOAT_EQ(a.inventoryAmmo, c.reserveAfter) << c.magazine << "/" << c.reserve;
        EXPECT_FALSE(s.weapon->isReloadEnabled);
    }
}

TEST_F(WeaponReload, TheTransferComesBeforeTheAnimationEndsAndAttacksWaitForIt) {
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
        a.reloadAnimation = ClipOf(1.0f);
        // Leaves automatic fire, so the held button keeps asking for shots all through the reload.
        a.BulletsSettings[0].Active = false;
    });
    WeaponsHelper::Attack& a = s.Current();
    a.curAmmo = 1;
    s.weapon->Reload();
    EXPECT_TRUE(s.weapon->isReloadEnabled);
    Hold(0.5f);
    EXPECT_EQ(s.weapon->ShotsFired(), 0) << "no attack while reloading";
    Step(0.3f);  // 0.8 s in: past the transfer at 0.7 s
    EXPECT_FLOAT_EQ(a.curAmmo, 12.0f);
    // The flag drops at the transfer, while the 1 s clip still has about 0.2 s to run.
    EXPECT_FALSE(s.weapon->isReloadEnabled);
    Hold(0.2f);
    EXPECT_GT(s.weapon->ShotsFired(), 0) << "attacks go on once the rounds are in";
}

TEST_F(WeaponReload, GrenadesAndWeaponsWithoutAReloadClipDoNotReload) {
    Shooter grenade = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
        a.AttackType = TypeOfAttack::Grenade;
        a.reloadAnimation = ClipOf(1.0f);
    });
    // One round left in the magazine rules out a full magazine as the reason for the refusal. The
    // same is done for the weapon without a clip below.
    grenade.Current().curAmmo = 1;
    grenade.weapon->Reload();
    EXPECT_FALSE(grenade.weapon->reloadProcessHasBeenStarted);

    Shooter noClip = MakeShooter({3, 0, 0});
    noClip.Current().curAmmo = 1;
    noClip.weapon->Reload();
    EXPECT_FALSE(noClip.weapon->reloadProcessHasBeenStarted);
    Step(1.0f);
    EXPECT_FLOAT_EQ(noClip.Current().curAmmo, 1.0f);
}

TEST_F(WeaponReload, AnEmptyMagazineReloadsByItselfWithAutoReload) {
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController& w, WeaponsHelper::Attack& a) {
        w.autoReload = true;
        a.reloadAnimation = ClipOf(0.5f);
    });
    // The click spends the only round, and the emptied magazine then takes 12 from the reserve
    // without any call to Reload.
    s.Current().curAmmo = 1;
    Click();
    Step(1.0f);
    EXPECT_FLOAT_EQ(s.Current().curAmmo, 12.0f);
    EXPECT_FLOAT_EQ(s.Current().inventoryAmmo, 12.0f);
}

// ---- Strikes and flame ----

class MeleeAndFlame : public weapon_tests::WeaponWorld {};

TEST_F(MeleeAndFlame, HoldingTheButtonStrikesOnceAndTheStrikeHurtsOnce) {
    character_tests::Character target = MakeTarget({0.0f, 0.0f, 0.6f});
    BoxCollider* blade = nullptr;
    MakeShooter({0, 0, 0}, [&](WeaponController& w, WeaponsHelper::Attack& a) {
        a.AttackType = TypeOfAttack::Melee;
        a.weapon_damage = 25;
        a.RateOfAttack = 0.5f;
        SceneObject* volume = W().CreateObject("Blade", &w.Owner().GetTransform());
        volume->SetTag("Melee Collider");
        // The volume reaches from 0.3 to 0.9 m ahead of the gun, which covers a target standing
        // 0.6 m away.
        volume->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.6f});
        blade = volume->AddComponent<BoxCollider>();
        blade->isTrigger = true;
        blade->size = Vec3{0.6f, 1.6f, 0.6f};
        a.AttackCollider = blade->HandleOf<BoxCollider>();
    });
    EXPECT_FALSE(blade->Enabled()) << "the volume is off between strikes";
    // Two seconds are four strike intervals of 0.5 s. A strike that repeated while held, or hurt
    // on every frame of contact, would take off more than 25.
    Hold(2.0f);
    EXPECT_FLOAT_EQ(target.controller->health, 975.0f);
    EXPECT_FALSE(blade->Enabled());
    // Longer than the 0.5 s strike interval, so the next click is not refused for coming too
    // early.
    Step(0.6f);
    Click();
    Step(0.6f);
    EXPECT_FLOAT_EQ(target.controller->health, 950.0f) << "the next press strikes again";
}

// The parameter is the length of a frame in seconds, handed to the world so that the same burn
// runs at different frame rates.
class FlameFuel : public weapon_tests::WeaponWorld, public ::testing::WithParamInterface<float> {
protected:
    FlameFuel() : WeaponWorld(GetParam()) {}
};

TEST_P(FlameFuel, FiveSecondsOfFuelBurnFiveSecondsOfHeldButton) {
    SceneObject* particles = W().CreateTemplate("Flame");
    BoxCollider* volume = nullptr;
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController& w, WeaponsHelper::Attack& a) {
        a.AttackType = TypeOfAttack::Flame;
        a.attackEffects = {particles->GetHandle()};
        SceneObject* fire = W().CreateObject("Fire", &w.Owner().GetTransform());
        fire->SetTag("Fire");
        volume = fire->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        a.AttackCollider = volume->HandleOf<BoxCollider>();
    });
    // For a flame, curAmmo is fuel measured in seconds of burning.
    s.Current().curAmmo = 5.0f;
    Mouse(true);
    Step(3.0f);
    EXPECT_TRUE(volume->Enabled());
    // Three of five seconds are used up. The tolerance of 0.05 is just over one frame at 24 frames
    // per second, about 0.042 s.
    EXPECT_NEAR(s.Current().curAmmo, 2.0f, 0.05f);
    Mouse(false);
    Frames(1);
    EXPECT_FALSE(volume->Enabled()) << "releasing ends the burst at once";
    Mouse(true);
    // This brings the burn to 4.9 s, and the next step to 5.1 s. The 0.1 s margin on each side is
    // more than two of the longer frames.
    Step(1.9f);
    EXPECT_TRUE(volume->Enabled());
    Step(0.2f);
    EXPECT_FALSE(volume->Enabled()) << "the fuel is gone after five seconds in all";
    // Fuel stops at exactly zero, even though the last frame may need more than is left.
    EXPECT_FLOAT_EQ(s.Current().curAmmo, 0.0f);
}

// Fuel has to follow elapsed time: a fixed cost per frame would pass at one of these rates at
// most.
INSTANTIATE_TEST_SUITE_P(FrameRates, FlameFuel, ::testing::Values(1.0f / 60.0f, 1.0f / 24.0f));

// ---- Shells ----

TEST_F(WeaponReload, ShellsFlyOutAndSettleOnASurface) {
    SceneObject* floor = W().FindByName("Box");
    ASSERT_NE(floor, nullptr);
    floor->AddComponent<Surface>();
    SceneObject* shellTemplate = W().CreateTemplate("Shell");
    shellTemplate->AddComponent<BoxCollider>()->size = Vec3{0.02f, 0.02f, 0.04f};
    MakeShooter({0, 0, 0}, [&](WeaponController& w, WeaponsHelper::Attack& a) {
        SceneObject* point = W().CreateObject("ShellPoint", &w.Owner().GetTransform());
        // Turned 90 degrees about the vertical axis, so the point's forward direction faces
        // sideways from the gun.
        point->GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        a.ShellPoint = point->GetHandle();
        a.Shell = shellTemplate->GetHandle();
    });
    Click();
    ShellControll* shell = W().FindFirst<ShellControll>();
    ASSERT_NE(shell, nullptr);
    // Without a parent, the shell no longer moves along with the gun that ejected it.
    EXPECT_EQ(shell->Owner().GetTransform().Parent(), nullptr);
    Step(2.0f);
    EXPECT_TRUE(shell->Landed());
    RigidBody* body = shell->Owner().GetComponent<RigidBody>();
    EXPECT_TRUE(body->isKinematic) << "frozen where it lies";
    const Vec3 lying = shell->Owner().GetTransform().Position();
    EXPECT_LT(lying.y, 0.2f);
    // Eleven seconds after the shot, which covers the ten-second wait for a shell that landed
    // within the first second.
    Step(9.0f);
    // The shell is switched off rather than destroyed, so its pointer can still be used here.
    EXPECT_FALSE(shell->Owner().ActiveSelf()) << "gone ten seconds after landing";
}

}  // namespace

// ---- Magazines ----

// A dropped magazine lands and lies on the floor until its time is up, whether its box comes with it (off
// while it sits in the weapon) or it had none.
TEST_F(WeaponReload, DroppedMagazinesLandOnTheFloor) {
    // Both passes share one world, so the second shooter stands 3 m aside.
    for (const bool withBox : {true, false}) {
        Shooter s = MakeShooter({withBox ? 0.0f : 3.0f, 0, 0}, [&](WeaponController& w, WeaponsHelper::Attack& a) {
            SceneObject* mag = W().CreateObject("Magazine", &w.Owner().GetTransform());
            if (withBox) {
                auto* box = mag->AddComponent<BoxCollider>();
                box->size = Vec3{0.03f, 0.1f, 0.05f};
                box->SetEnabled(false);
            }
            a.magazine = mag->GetHandle();
        });
        WeaponController& weapon = *s.weapon;
        // Puts a fresh copy into TempMagazine; that copy, not the original magazine, is what
        // DropMagazine lets go.
        weapon.ChangeMagazineVisibility("hideAndCreate");
        ASSERT_FALSE(weapon.CurrentAttack()->TempMagazine.empty());
        // The handle is kept beside the raw pointer because the copy is destroyed later, and only
        // the handle can then tell that it is gone.
        const Handle<SceneObject> copy = weapon.CurrentAttack()->TempMagazine.back();
        SceneObject* dropped = copy.Get();
        const float startY = dropped->GetTransform().Position().y;
        ASSERT_GT(startY, 0.3f) << "held at the hand's height";
        weapon.DropMagazine();
        Step(3.0f);
        const float y = dropped->GetTransform().Position().y;
        // The lower bound catches a magazine that fell through the floor, the upper one a magazine
        // that never came down.
        EXPECT_GT(y, -0.05f) << "with its own box: " << withBox << ", it lies on the floor";
        EXPECT_LT(y, 0.2f) << withBox;
        // Makes 10.5 s since the drop, just past its ten-second life.
        Step(7.5f);
        EXPECT_EQ(copy.Get(), nullptr) << "gone after ten seconds";
    }
}
