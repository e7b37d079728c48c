#pragma once
// Everything that leaves a weapon as an object and acts later moves by this component: rockets and flying
// bullets (straight flight tested by a swept line every physics step), tracers (to their target point and no
// further), and grenades (self-driven ballistic flight until they touch something, then the physics engine's;
// they go off on contact or by their fuse). Added at run time by the weapon that fires it.
//
// Detonation happens once: a projectile caught by two blasts, or hit by a bullet in the step its own line test
// hits a wall, makes one explosion.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "platform/physics/RaycastHit.h"

class AIController;
class Controller;
class WeaponController;
namespace platform {
class RigidBody;
}

class FlyingProjectile : public platform::Component {
    PLATFORM_COMPONENT(FlyingProjectile)

    float Speed = 10.0f;                            ///< flight speed of rockets, bullets and tracers. [Units: m/s]
    platform::Handle<::Controller> characterOwner;  ///< the player character that fired it
    platform::Handle<AIController> aiOwner;         ///< the soldier that fired it
    /// The weapon that fired it: a bullet's hit is processed with it even after its owner switched weapons.
    platform::Handle<WeaponController> weapon;
    platform::Handle<platform::SceneObject> explosion;        ///< template made on detonation
    platform::Handle<platform::SceneObject> directionObject;  ///< its facing at launch fixes the straight flight
    platform::Handle<platform::SceneObject> permanentFlyingDirection;  ///< hidden copy of it, made at start
    platform::Vec3 TargetPoint{0.0f};                                  ///< the point to fly through; zero for none
    platform::Vec3 startPosition{0.0f};                                ///< the shooter's position at launch
    platform::Vec3 m_CurrentVelocity{1.0f, 0.0f, 0.0f};  ///< a grenade's velocity in free flight. [Units: m/s]
    int ownerId = 0;                                     ///< instance id of the owner's object (rockets and bullets)
    float damage = 10.0f;                                ///< handed to the explosion
    float GrenadeExplosionTime = 0.0f;                   ///< fuse. [Units: s]
    platform::LayerMask layerMask{0xFFFFFFFFu};          ///< what the flight test sees
    std::string ownerName;
    bool applyGravity = false;
    bool ExplodeWhenTouchGround = false;
    bool isTracer = false, isRocket = false, isBullet = false, isGrenade = false;
    bool stickOnObject = false;
    bool ApplyForce = false;
    bool FlashExplosion = false;
    bool isMultiplayerWeapon = false;  ///< the detonation only shows
    /// A bullet whose template moves it by its own script: the projectile does not move it, and tests the path it
    /// flew since the last step for a body part met before anything else solid (not content: set by the weapon
    /// that fires it).
    bool flightByTemplate = false;
    platform::Vec3 lastObjPosition{0.0f};
    std::shared_ptr<const platform::Texture> WeaponImage;
    float timeout = 0.0f;      ///< seconds since creation
    float lifetimeout = 0.0f;  ///< seconds of straight flight
    bool touchGround = false;
    platform::Vec3 direction{0.0f};  ///< unit vector from the launch position to TargetPoint

    static void Describe(auto& f) {
        f.Field("Speed", &FlyingProjectile::Speed)
            .AtLeast(0)
            .Field("TargetPoint", &FlyingProjectile::TargetPoint)
            .Field("damage", &FlyingProjectile::damage)
            .Field("GrenadeExplosionTime", &FlyingProjectile::GrenadeExplosionTime)
            .AtLeast(0)
            .Field("applyGravity", &FlyingProjectile::applyGravity)
            .Field("ExplodeWhenTouchGround", &FlyingProjectile::ExplodeWhenTouchGround)
            .Field("isTracer", &FlyingProjectile::isTracer)
            .Field("isRocket", &FlyingProjectile::isRocket)
            .Field("isBullet", &FlyingProjectile::isBullet)
            .Field("isGrenade", &FlyingProjectile::isGrenade)
            .Field("stickOnObject", &FlyingProjectile::stickOnObject)
            .Field("ApplyForce", &FlyingProjectile::ApplyForce)
            .Field("FlashExplosion", &FlyingProjectile::FlashExplosion);
    }

    /// A grenade fetches its body; a rocket or bullet notes its position, its owner and its direction.
    void OnStart() override;
    void OnUpdate() override;
    /// One step of flight (see the header comment).
    void OnPhysicsUpdate() override;
    /// A grenade that goes off on contact does so on touching anything but its thrower.
    void OnCollisionEnter(const platform::Collision& collision) override;

    /// Detonates now (once): the explosion, the flash of a flash grenade, and the projectile removed.
    void Explosion();
    /// A flying bullet's hit: processed by the firing weapon (or the soldier), then the bullet is removed.
    void BulletDamage(const platform::RaycastHit& hit, const platform::Vec3& direction);
    /// Timed routine "GrenadeFlying": the fuse.
    platform::Routine GrenadeFlying();
    /// Blinds the player character that owns collider obj.
    void FlashEffect(platform::Collider& obj);

    /// Gravity's vertical component when applyGravity is on, else 0. [Units: m/s^2]
    float VerticalGravity() const;
    bool Detonated() const { return detonated_; }

private:
    void StraightStep(float dt);
    /// The step of a bullet that flies by its template's script: the path since the last step is tested.
    void FlownPathStep();
    void GrenadeStep(float dt);
    void Flash();
    /// The touch test applies to the collider: not the grenade itself, nor its thrower in its first second.
    bool Touches(const platform::Collider& collider) const;
    platform::SceneObject* OwnerObject() const;

    platform::RigidBody* body_ = nullptr;
    platform::Handle<platform::RigidBody> bodyHandle_;
    platform::RoutineHandle fuse_;
    bool started_ = false;
    bool detonated_ = false;
    bool pathBlocked_ = false;  ///< a template-driven bullet has met something solid: it harms nothing more
};
