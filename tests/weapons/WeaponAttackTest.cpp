// The attack gate, fire rates, scatter, pellets, damage by bone, and what bullets do to surfaces.

#include <gtest/gtest.h>

#include <cmath>

#include "character/BodyPartCollider.h"
#include "tests/weapons/WeaponScene.h"

using namespace platform;
using weapon_tests::Shooter;
using WeaponsHelper::TypeOfAttack;

namespace {

// Fires the weapon in a simulated world and checks what each press or hold does to the round
// count, the target's health and the surroundings. A test passes MakeShooter a callback that tunes
// the weapon and its attack, then drives the mouse with Click, Hold or Mouse and lets time pass
// with Step or Frames. Results are read from ShotsFired, from the current attack's curAmmo, from
// the target's health or from the shot log. Tests that loop over cases call SetUp again in each
// pass, before building that pass's shooter. Shots that must land on a known spot have their
// scatter set to zero and the muzzle turned by hand.
class WeaponAttack : public weapon_tests::WeaponWorld {};

TEST_F(WeaponAttack, FireRateFollowsTheTriggerStyle) {
    struct Case {
        const char* name;
        TypeOfAttack type;
        int fireMode;  // 0 single, 1 automatic
        float rate;
        float held;
        // A range rather than an exact count, because held time is cut into frames. One second at
        // 0.1 s per shot gives about 10 shots, so 8 to 11 is accepted; the minigun held for 3 s
        // has only the last second left after its 2 s spin-up.
        int minShots, maxShots;
    } const cases[] = {
        {"single fire: one shot per press however long it is held", TypeOfAttack::Bullets, 0, 0.1f, 1.0f, 1, 1},
        {"automatic: a shot every rate while held", TypeOfAttack::Bullets, 1, 0.1f, 1.0f, 8, 11},
        {"minigun: nothing during the 2 s spin-up", TypeOfAttack::Minigun, 1, 0.1f, 1.9f, 0, 0},
        {"minigun: fires once spun up", TypeOfAttack::Minigun, 1, 0.1f, 3.0f, 7, 11},
    };
    for (const Case& c : cases) {
        SetUp();
        Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
            a.AttackType = c.type;
            // Switching slot 0 off is what makes the weapon start in automatic fire, slot 1. The
            // rate must then go into the slot that is in use, which is why fireMode indexes it on
            // the next line.
            a.BulletsSettings[0].Active = c.fireMode == 0;
            a.BulletsSettings[c.fireMode].RateOfShoot = c.rate;
            a.maxAmmo = a.curAmmo = 100;
        });
        Hold(c.held);
        const int fired = s.weapon->ShotsFired();
        EXPECT_GE(fired, c.minShots) << c.name;
        EXPECT_LE(fired, c.maxShots) << c.name;
        // Each shot costs exactly one round, so the counter and the magazine have to agree.
        EXPECT_FLOAT_EQ(s.Current().curAmmo, 100.0f - static_cast<float>(fired)) << c.name;
        // Half a second is five intervals of 0.1 s, enough for a trigger that stayed down to show
        // extra shots.
        Step(0.5f);
        EXPECT_EQ(s.weapon->ShotsFired(), fired) << c.name << ": nothing after the release";
    }
}

TEST_F(WeaponAttack, AnEmptyMagazineClicksOncePerPress) {
    auto click = std::make_shared<SoundClip>("click", std::vector<float>(8000, 0.0f), 1, 8000);
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
        a.BulletsSettings[0].Active = false;  // automatic: the button is read every frame it is held
        a.curAmmo = a.maxAmmo = 0;
        a.NoAmmoShotAudio = click;
    });
    s.Current().curAmmo = 0;
    Mouse(true);
    Step(0.5f);
    EXPECT_EQ(s.audio->OneShotCount(), 1);
    EXPECT_EQ(s.weapon->ShotsFired(), 0);
    Mouse(false);
    // The button has to be up for a frame so that the next press counts as a new one.
    Frames(1);
    Mouse(true);
    Frames(2);
    EXPECT_EQ(s.audio->OneShotCount(), 2) << "a new press clicks again";
}

TEST_F(WeaponAttack, AimingDividesTheScatterByThreeAndEveryChangeRecomputesIt) {
    Shooter s = MakeShooter({0, 0, 0}, [](WeaponController&, WeaponsHelper::Attack& a) {
        a.BulletsSettings[0].bulletsScatterX = 0.3f;
        a.BulletsSettings[0].bulletsScatterY = 0.6f;
        // The second mode's scatter differs from the first, so a value left over from the old mode
        // is noticed: 0.9 / 3 = 0.3 while aiming, where the old mode would give 0.1.
        a.BulletsSettings[1].bulletsScatterX = 0.9f;
        a.BulletsSettings[1].bulletsScatterY = 0.9f;
    });
    WeaponController& w = *s.weapon;
    EXPECT_EQ(w.currentBulletsScatter, (Vec2{0.3f, 0.6f}));
    w.Aim(false, false, false);
    ASSERT_TRUE(w.isAimEnabled);
    EXPECT_NEAR(w.currentBulletsScatter.x, 0.1f, 1e-6f);
    EXPECT_NEAR(w.currentBulletsScatter.y, 0.2f, 1e-6f);
    w.ChangeAttack();  // to automatic fire while aiming
    EXPECT_NEAR(w.currentBulletsScatter.x, 0.3f, 1e-6f);
    // Aim toggles, so this second call leaves aiming.
    w.Aim(false, false, false);
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_NEAR(w.currentBulletsScatter.x, 0.9f, 1e-6f) << "the mode's own scatter, not three times the old one";
}

TEST_F(WeaponAttack, DamageFollowsTheBoneHit) {
    struct Case {
        // Two numberings are in play: bone picks the object to aim at, while part is the BodyPart
        // value that the shot log reports for it.
        int bone;  // index into the target's bones: 2 head, 1 chest
        float multiplier;
        int damage;
        // Damage times multiplier, with the fraction dropped: 35 * 2.0 = 70, but 15 * 0.5 = 7.5
        // counts as 7, leaving 993 health.
        float expected;
        int part;
    } const cases[] = {
        {2, 2.0f, 35, 70.0f, static_cast<int>(BodyPartCollider::BodyPart::Head)},
        {1, 0.5f, 15, 7.0f, static_cast<int>(BodyPartCollider::BodyPart::Body)},
    };
    for (const Case& c : cases) {
        SetUp();
        character_tests::Character target = MakeTarget({0, 0, 8});
        SceneObject* bone = target.Bone(static_cast<std::size_t>(c.bone));
        bone->GetComponent<BodyPartCollider>()->damageMultiplayer = c.multiplier;
        Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
            a.BulletsSettings[0].weapon_damage = c.damage;
            a.BulletsSettings[0].bulletsScatterX = a.BulletsSettings[0].bulletsScatterY = 0.0f;
        });
        // Aim the muzzle at the bone.
        const Vec3 at = bone->GetTransform().Position() - s.muzzle->GetTransform().Position();
        s.muzzle->GetTransform().SetForward(at);
        ShotLog& log = Log();
        Click();
        // These are ASSERTs because the lines below index the first shot and its first hit.
        ASSERT_EQ(log.Count(), 1u);
        ASSERT_EQ(log.At(0).hitCount, 1u);
        EXPECT_EQ(log.At(0).hits[0].bone, c.part);
        EXPECT_FLOAT_EQ(target.controller->health, 1000.0f - c.expected);
    }
}

TEST_F(WeaponAttack, AShotgunShotFiresFourToSixPelletsForOneRound) {
    character_tests::Character target = MakeTarget({0, 0, 3});
    Shooter s = MakeShooter({0, 0, 0}, [](WeaponController& w, WeaponsHelper::Attack& a) {
        w.isShotgun = true;
        // With no delay between shots, each of the 300 clicks in the loop can fire.
        a.BulletsSettings[0].RateOfShoot = 0.0f;
        a.BulletsSettings[0].weapon_damage = 1;
        a.maxAmmo = a.curAmmo = 1000;
    });
    s.muzzle->GetTransform().SetForward(target.Bone(1)->GetTransform().Position() -
                                        s.muzzle->GetTransform().Position());
    int counts[7] = {};
    ShotLog& log = Log();
    const int shots = 300;
    for (int i = 0; i < shots; ++i) {
        // Cleared before each click, so that entry 0 is this click's shot and a count of one means
        // one log entry per shot, however many pellets it had.
        log.Clear();
        Click();
        ASSERT_EQ(log.Count(), 1u);
        ++counts[log.At(0).pellets];
    }
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 0);
    // The three shares add up to 1. Over 300 independent shots the standard deviation of a share
    // is at most about 0.029, so the 0.08 tolerance is nearly three deviations wide; fewer shots
    // would need a wider one.
    EXPECT_NEAR(counts[4] / double(shots), 1.0 / 3.0, 0.08);
    EXPECT_NEAR(counts[5] / double(shots), 4.0 / 9.0, 0.08);
    EXPECT_NEAR(counts[6] / double(shots), 2.0 / 9.0, 0.08);
    EXPECT_FLOAT_EQ(s.Current().curAmmo, 1000.0f - shots) << "pellets cost nothing";
}

// A grazing shot at a wall that always ricochets: the bounce finds a target beside the wall.
TEST_F(WeaponAttack, ARicochetHitsWhatItMeetsOnce) {
    for (const auto method :
         {WeaponsHelper::ShootingMethod::Raycast, WeaponsHelper::ShootingMethod::InstantiateBullet}) {
        SetUp();
        // The wall runs along z at x = 2; the shot meets it 80 degrees from head-on and bounces back to -x.
        Wall({2.5f, 1.5f, 10.0f}, {1.0f, 3.0f, 20.0f}, 100, 0.0f);
        character_tests::Character target = MakeTarget({-1.0f, 0.0f, 20.0f});
        SceneObject* bullet = W().CreateTemplate("Bullet");
        Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
            a.shootingMethod = method;
            a.bulletPrefab = bullet->GetHandle();
            a.BulletsSettings[0].weapon_damage = 10;
            a.BulletsSettings[0].bulletsScatterX = a.BulletsSettings[0].bulletsScatterY = 0.0f;
        });
        // From the muzzle, hit the wall so that the reflection passes through the target's chest.
        const Vec3 muzzle = s.muzzle->GetTransform().Position();
        const Vec3 chest = target.Bone(1)->GetTransform().Position();
        // A mirror image across x = 2 maps x to 4 - x, so a chest at x = -1 appears at x = 5. A
        // straight line to the image meets the wall exactly where a reflected shot must bounce to
        // reach the real chest.
        const Vec3 mirrored{4.0f - chest.x, chest.y, chest.z};  // the chest seen in the wall's face at x = 2
        const Vec3 towards = Normalize(mirrored - muzzle);
        // The direction has unit length, so dividing the remaining x distance by its x component
        // gives the distance to the wall's face along the shot.
        const float along = (2.0f - muzzle.x) / towards.x;
        const Vec3 meet = muzzle + towards * along;
        s.muzzle->GetTransform().SetForward(Normalize(Vec3{2.0f, meet.y, meet.z} - muzzle));
        ASSERT_GT(Angle(towards, Vec3{1, 0, 0}), 70.0f);  // grazing: beyond 70 degrees from head-on
        Click();
        if (method == WeaponsHelper::ShootingMethod::Raycast) {
            const float multiplier = target.Bone(1)->GetComponent<BodyPartCollider>()->damageMultiplayer;
            // The bounced shot does the usual damage, 10 times the bone's multiplier with the
            // fraction dropped. A second hit from the same bounce would take it off twice and fail
            // here.
            EXPECT_FLOAT_EQ(target.controller->health, 1000.0f - std::trunc(10.0f * multiplier)) << "one hit";
        } else {
            // Health is read right after the click, before the spawned bullet has had time to fly,
            // so damage here would mean that the click itself had dealt it.
            EXPECT_FLOAT_EQ(target.controller->health, 1000.0f) << "a flying bullet delivers its own hit";
            EXPECT_EQ(W().FindByName("Bullet(Clone)") != nullptr, true);
        }
    }
}

TEST_F(WeaponAttack, ABulletPassesThroughWallsUpToThePenetrationWidthOnce) {
    struct Case {
        float thickness;
        float width;
        bool through;
    } const cases[] = {{0.2f, 1.0f, true}, {0.05f, 1.0f, true}, {1.5f, 1.0f, false}};
    for (const Case& c : cases) {
        SetUp();
        // The wall's z size is its thickness, and the last argument is the width a bullet can
        // pass. The zero before it keeps ricochets out of this test.
        Wall({0.0f, 1.5f, 4.0f}, {4.0f, 3.0f, c.thickness}, 0, c.width);
        character_tests::Character target = MakeTarget({0.0f, 0.0f, 8.0f});
        Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
            a.BulletsSettings[0].weapon_damage = 10;
            a.BulletsSettings[0].bulletsScatterX = a.BulletsSettings[0].bulletsScatterY = 0.0f;
        });
        s.muzzle->GetTransform().SetForward(target.Bone(2)->GetTransform().Position() -
                                            s.muzzle->GetTransform().Position());
        Click();
        const float multiplier = target.Bone(2)->GetComponent<BodyPartCollider>()->damageMultiplayer;
        // A wall that lets the bullet through takes nothing off the damage: 0.2 m and 0.05 m are
        // within the 1 m width and give the full hit, while 1.5 m stops the bullet and leaves
        // health at 1000.
        EXPECT_FLOAT_EQ(target.controller->health, c.through ? 1000.0f - std::trunc(10.0f * multiplier) : 1000.0f)
            << "wall " << c.thickness << " m";
    }
}

TEST_F(WeaponAttack, HitsCloseToALiveSparkMakeNoSecondOne) {
    SceneObject* wall = Wall({0.0f, 1.5f, 5.0f}, {4.0f, 3.0f, 0.5f}, 0, 0.0f);
    Shooter s = MakeShooter({0, 0, 0}, [](WeaponController&, WeaponsHelper::Attack& a) {
        // Without a delay the second click really fires; if it were refused, a single spark would
        // prove nothing.
        a.BulletsSettings[0].RateOfShoot = 0.0f;
        a.BulletsSettings[0].bulletsScatterX = a.BulletsSettings[0].bulletsScatterY = 0.0f;
    });
    // Sparks become children of the wall they appear on, so counting its children counts them.
    auto sparks = [&] { return wall->GetTransform().Children().size(); };
    Click();
    Click();
    EXPECT_EQ(sparks(), 1u);
    s.muzzle->GetTransform().SetForward({0.1f, 0.0f, 1.0f});  // half a metre aside
    Click();
    EXPECT_EQ(sparks(), 2u);
}

}  // namespace
