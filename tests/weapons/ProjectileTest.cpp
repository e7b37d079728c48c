// Rockets, grenades and explosions: the ballistics of a throw, contact and fuse, one detonation per
// projectile, the blast's damage, push and chain, and the launcher and the throw as a weapon fires them.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/Explosion.h"
#include "weapons/FlyingProjectile.h"
#include "weapons/ProjectileHelper.h"

namespace weapon_tests {
namespace {

using namespace platform;

TEST(ProjectileHelperTest, TheStartVelocityReachesItsTargetAtTheGivenTimeAndTheStepsFollowTheArc) {
    struct Case {
        Vec3 start, target;
        float g, t;
    };
    const Case cases[] = {
        {{0, 1.5f, 0}, {6, 0, 8}, -9.81f, 0.5f},  // the top-down throw at the default speed (10 m / 20 m/s)
        {{0, 1.5f, 0}, {0, 4, 0}, -9.81f, 1.0f},  // straight up onto a ledge
        {{2, 0, 2}, {-30, 5, 12}, 0.0f, 2.0f},    // a launcher without gravity flies a straight line
        {{0, 0, 0}, {1, 0, 0}, -9.81f, 0.05f},    // a very short lob
    };
    for (const Case& c : cases) {
        const Vec3 v = ProjectileHelper::ComputeVelocityToHitTargetAtTime(c.start, c.target, c.g, c.t);
        const Vec3 landed = ProjectileHelper::ComputePositionAtTimeAhead(c.start, v, c.g, c.t);
        EXPECT_LT(Length(landed - c.target), 1e-3f);
        // Free flight step by step ends on the same arc (the steps lag by half a step's fall).
        Vec3 p = c.start, vel = v;
        const int steps = 1000;
        for (int i = 0; i < steps; ++i) ProjectileHelper::UpdateProjectile(p, vel, c.g, c.t / steps);
        EXPECT_LT(Length(p - c.target), 0.5f * std::abs(c.g) * c.t * (c.t / steps) + 1e-3f);
        EXPECT_NEAR(vel.y, v.y + c.g * c.t, 1e-3f);
    }
    for (float t : {0.0f, -1.0f}) {
        LogCapture log;
        const Vec3 v = ProjectileHelper::ComputeVelocityToHitTargetAtTime({0, 0, 0}, {5, 0, 0}, -9.81f, t);
        EXPECT_EQ(v, Vec3(0.0f)) << "never an infinite or NaN velocity";
        EXPECT_TRUE(log.Contains("ComputeStartVelocity called with invalid timeToTargetPosition"));
    }
}

class Projectiles : public WeaponWorld {
protected:
    void SetUp() override {
        WeaponWorld::SetUp();
        blast_ = W().CreateTemplate("Blast");
    }

    /// A grenade in free flight: contact grenades go off when they touch something, the others by their fuse.
    FlyingProjectile* Grenade(const Vec3& at, const Vec3& velocity, bool contact, float fuse = 3.0f,
                              Controller* thrower = nullptr) {
        SceneObject* g = W().CreateObject("Grenade");
        g->GetTransform().SetPosition(at);
        g->AddComponent<SphereCollider>()->radius = 0.05f;
        auto* body = g->AddComponent<RigidBody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* p = g->AddComponent<FlyingProjectile>();
        p->isGrenade = true;
        p->applyGravity = true;
        p->m_CurrentVelocity = velocity;
        p->ExplodeWhenTouchGround = contact;
        p->GrenadeExplosionTime = fuse;
        p->ApplyForce = true;
        p->damage = 30.0f;
        p->explosion = blast_->GetHandle();
        if (thrower != nullptr) p->characterOwner = thrower->HandleOf<Controller>();
        if (!contact) p->StartRoutine(p->GrenadeFlying(), "GrenadeFlying");
        return p;
    }
    /// The blasts made so far that are still there.
    std::vector<Explosion*> Blasts() { return W().FindAll<Explosion>(); }

    SceneObject* blast_ = nullptr;
};

TEST_F(Projectiles, AContactGrenadePassesItsThrowerAndGoesOffWhereItFirstTouchesTheGround) {
    Shooter thrower = MakeShooter({0, 0, 0});
    // Thrown from inside the thrower's capsule, forward and up.
    Grenade({0, 1.2f, 0}, {0, 3, 6}, true, 3.0f, thrower.walker.controller);
    Step(3.0f);
    const std::vector<Explosion*> blasts = Blasts();
    ASSERT_EQ(blasts.size(), 1u);
    const Vec3 at = blasts[0]->GetTransform().Position();
    EXPECT_LT(at.y, 0.2f) << "on the floor";
    EXPECT_GT(at.z, 2.0f) << "well ahead of the thrower";
}

TEST_F(Projectiles, AFuseGrenadeLandsRestsAndGoesOffAtItsFuseAtTwoFrameRates) {
    for (float frame : {1.0f / 60.0f, 1.0f / 25.0f}) {
        frameStep_ = frame;
        FlyingProjectile* g = Grenade({0, 1.0f, 0}, {0, 2, 3}, false, 1.5f);
        const Handle<SceneObject> grenade = g->Owner().GetHandle();
        Step(1.4f);
        ASSERT_NE(grenade.Get(), nullptr) << "not before its fuse";
        EXPECT_TRUE(g->touchGround) << "it has landed and the physics moves it";
        EXPECT_TRUE(Blasts().empty());
        Step(0.15f);
        EXPECT_EQ(grenade.Get(), nullptr);
        ASSERT_EQ(Blasts().size(), 1u);
        Step(6.0f);
        EXPECT_TRUE(Blasts().empty()) << "the blast object goes after 5 s";
    }
}

TEST_F(Projectiles, AFastGrenadeNeverPassesAThinWall) {
    Wall({0, 1, 5}, {4, 4, 0.1f}, 0, 0.0f);
    Grenade({0, 1, 0}, {0, 0, 150}, true);
    Step(0.5f);
    const std::vector<Explosion*> blasts = Blasts();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_LT(blasts[0]->GetTransform().Position().z, 5.0f);
}

TEST_F(Projectiles, AProjectileDetonatesOnceHoweverOftenItIsSetOff) {
    FlyingProjectile* g = Grenade({0, 5, 0}, {0, 0, 0}, false, 10.0f);
    g->applyGravity = false;
    // A second grenade beside it: both blasts catch it, and its own call comes on top.
    FlyingProjectile* a = Grenade({0.5f, 5, 0}, {0, 0, 0}, false, 10.0f);
    FlyingProjectile* b = Grenade({-0.5f, 5, 0}, {0, 0, 0}, false, 10.0f);
    a->applyGravity = b->applyGravity = false;
    Frames(1);
    a->Explosion();
    b->Explosion();
    g->Explosion();
    g->Explosion();
    Frames(2);
    EXPECT_EQ(Blasts().size(), 3u) << "three projectiles, three blasts";
}

TEST_F(Projectiles, ABlastHurtsEveryoneInsideOnceFullyPushesWithFallOffAndSetsOffOthers) {
    character_tests::Character nearTarget = MakeTarget({0.5f, 0, 0}, 100.0f);
    character_tests::Character edgeTarget = MakeTarget({0, 0, 1.9f}, 100.0f);
    character_tests::Character outside = MakeTarget({-3.0f, 0, 0}, 100.0f);
    auto crate = [&](const Vec3& at) {
        SceneObject* c = Box(at, {0.3f, 0.3f, 0.3f});
        c->AddComponent<RigidBody>();
        return c->GetComponent<RigidBody>();
    };
    RigidBody* close = crate({0, 0.15f, -0.6f});
    RigidBody* far = crate({0, 0.15f, 1.6f});
    RigidBody* beyond = crate({2.6f, 0.15f, 0.0f});
    FlyingProjectile* other = Grenade({-1.0f, 0.3f, 0}, {0, 0, 0}, false, 30.0f);
    other->damage = 0.0f;
    other->applyGravity = false;
    Step(0.5f);
    const Handle<SceneObject> otherHandle = other->Owner().GetHandle();

    // Only a blast somebody caused hurts: the thrower stands far off.
    Shooter thrower = MakeShooter({10, 0, 10});
    FlyingProjectile* g = Grenade({0, 0.2f, 0}, {0, 0, 0}, false, 30.0f, thrower.walker.controller);
    g->applyGravity = false;
    Frames(1);
    g->Explosion();
    Frames(2);
    // Full damage at the centre and at the edge, once each although many of their bones lie inside.
    EXPECT_FLOAT_EQ(nearTarget.controller->health, 70.0f);
    EXPECT_FLOAT_EQ(edgeTarget.controller->health, 70.0f);
    EXPECT_FLOAT_EQ(outside.controller->health, 100.0f);
    // The push falls off with distance and ends at the radius.
    EXPECT_GT(Length(close->Velocity()), Length(far->Velocity()));
    EXPECT_GT(Length(far->Velocity()), 0.0f);
    EXPECT_LT(close->Velocity().z, 0.0f) << "away from the blast";
    EXPECT_LT(Length(beyond->Velocity()), 1e-3f);
    // The other grenade went off too, and the blast counts what it dealt.
    EXPECT_EQ(otherHandle.Get(), nullptr);
    EXPECT_EQ(Blasts().size(), 2u);
    float dealt = 0.0f;
    for (const Explosion* e : Blasts()) dealt += e->damageDealt;
    EXPECT_FLOAT_EQ(dealt, 60.0f);
}

TEST_F(Projectiles, ALauncherRocketFliesToTheWallAndAMissingProjectileSpendsNothing) {
    SceneObject* rocket = W().CreateTemplate("Rocket");
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& attack) {
        attack.AttackType = WeaponsHelper::TypeOfAttack::Rockets;
        attack.magazine = rocket->GetHandle();
        attack.Explosion = blast_->GetHandle();
        attack.flightSpeed = 60.0f;
        attack.RateOfAttack = 0.2f;
    });
    Wall({0, 1.5f, 12}, {6, 4, 0.1f}, 0, 0.0f);
    Step(0.5f);
    const float before = s.Current().curAmmo;
    Click();
    Step(0.5f);
    const std::vector<Explosion*> blasts = Blasts();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_NEAR(blasts[0]->GetTransform().Position().z, 11.95f, 0.1f) << "at the wall's face";
    EXPECT_FLOAT_EQ(s.Current().curAmmo, before - 1.0f);

    s.Current().magazine = {};
    LogCapture log;
    Step(0.5f);
    Click();
    Step(0.5f);
    EXPECT_FLOAT_EQ(s.Current().curAmmo, before - 1.0f) << "a refused shot spends nothing";
    EXPECT_EQ(log.Count("Missing component"), 1);
}

TEST_F(Projectiles, AThrownGrenadeLeavesTheHandAndTheReserveAndNeverComesBack) {
    SceneObject* grenade = nullptr;
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController& weapon, WeaponsHelper::Attack& attack) {
        attack.AttackType = WeaponsHelper::TypeOfAttack::Grenade;
        attack.Explosion = blast_->GetHandle();
        attack.inventoryAmmo = 3.0f;
        attack.ExplodeWhenTouchGround = true;
        attack.RateOfAttack = 0.1f;
        grenade = &weapon.Owner();
        weapon.Owner().AddComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
    });
    Step(0.3f);
    ASSERT_FLOAT_EQ(s.Current().curAmmo, 3.0f);
    s.weapon->ThrowGrenade(false);
    Step(0.6f);  // without a throw clip the release comes after the rate of attack
    EXPECT_FLOAT_EQ(s.Current().curAmmo, 2.0f);
    EXPECT_FLOAT_EQ(s.Current().inventoryAmmo, 2.0f) << "so a pick-up that sets the hand from the reserve adds";
    EXPECT_FALSE(grenade->ActiveSelf()) << "hidden until the next is taken";
    // The thrown copy flies as a projectile, without the weapon's own component.
    std::vector<FlyingProjectile*> flying = W().FindAll<FlyingProjectile>();
    if (!flying.empty()) {
        EXPECT_EQ(flying[0]->Owner().GetComponent<WeaponController>(), nullptr);
        EXPECT_FALSE(flying[0]->Owner().GetComponent<BoxCollider>()->isTrigger);
    }
    Step(3.0f);
    EXPECT_EQ(Blasts().size(), 1u) << "it went off where it landed";
}

}  // namespace
}  // namespace weapon_tests
