/*
 * Moves a fired object one physics step at a time and decides when it hits something. OnStart
 * records where and which way it was launched, then OnPhysicsUpdate picks one kind of flight from
 * the flags. Rockets and bullets test the segment flown since lastObjPosition, while grenades
 * predict a step and test it before taking it. Hits end in BulletDamage or Explosion, and both
 * destroy the projectile, so callers return straight after them. detonated_ keeps fuse, contact
 * and flight test from setting off a second blast, and the hidden direction object must be
 * destroyed along with the projectile.
 */
#include "weapons/FlyingProjectile.h"

#include <array>

#include "ai/AIController.h"
#include "ai/AIHelper.h"
#include "camera/CameraController.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "common/HelperViews.h"
#include "inventory/InventoryManager.h"
#include "level/myenemctr.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/MotionBlur.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SweptMotion.h"
#include "platform/ui/UIGraphic.h"
#include "ui/UIManager.h"
#include "weapons/Explosion.h"
#include "weapons/ProjectileHelper.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponsHelper.h"

using namespace platform;

namespace {

constexpr float kTouchRadius = 0.1f;        // metres around a grenade that count as touching
constexpr float kStraightLifetime = 10.0f;  // seconds a rocket or bullet flies before it gives up
constexpr float kSpinPerStep = 10.0f;       // degrees a rocket or bullet turns about its forward each step
constexpr float kFlashRadius = 20.0f;       // metres within which a flash grenade can blind
constexpr float kOwnerGrace = 1.0f;         // seconds a grenade passes through its thrower

/// Every layer but those projectiles never see: grass, movement-noise spheres and smoke.
LayerMask FlightMask(const Layers& layers) {
    // Collects the bits to drop and inverts them at the end: layers 8 and 10 give 0x500, so the
    // mask is 0xFFFFFAFF. A name the project lacks yields a negative number and is skipped,
    // because a shift by it would be undefined.
    std::uint32_t off = 0;
    for (const char* name : {"Grass", "Noise Collider", "Smoke"})
        if (const int layer = layers.NameToLayer(name); layer >= 0) off |= 1u << layer;
    return LayerMask{~off};
}

// Comparing roots lets the many colliders of one character count as a single object.
SceneObject& RootOf(const SceneObject& object) { return object.GetTransform().Root().Owner(); }

}  // namespace

// The player character takes precedence over the soldier. Null means that neither handle resolves,
// so callers must cope with a projectile that has no owner.
SceneObject* FlyingProjectile::OwnerObject() const {
    if (::Controller* c = characterOwner.Get()) return &c->Owner();
    if (AIController* ai = aiOwner.Get()) return &ai->Owner();
    return nullptr;
}

float FlyingProjectile::VerticalGravity() const {
    return applyGravity ? GetWorld().GetSystem<PhysicsWorld>().Gravity().y : 0.0f;
}

void FlyingProjectile::OnStart() {
    // Physics steps are ignored until this is set; an earlier one would sweep from the zero
    // lastObjPosition instead of the launch point.
    started_ = true;
    layerMask = FlightMask(GetWorld().GetLayers());
    lastObjPosition = GetTransform().Position();
    if (isGrenade) {
        body_ = Owner().GetComponent<RigidBody>();
        if (body_ != nullptr) bodyHandle_ = MakeHandle(body_);
        return;
    }
    if (!isRocket && !isBullet) return;
    if (const SceneObject* dir = directionObject.Get()) {
        // A separate object keeps the launch facing, so the flight stays straight even if
        // directionObject turns afterwards. It is not a child of the projectile and has to be
        // destroyed explicitly wherever the projectile ends.
        SceneObject* copy = GetWorld().CreateObject("OriginalCameraPosition");
        if (copy != nullptr) {
            copy->SetHideFlags(kHideInHierarchy);
            copy->GetTransform().SetPositionAndRotation(dir->GetTransform().Position(), dir->GetTransform().Rotation());
            permanentFlyingDirection = copy->GetHandle();
        }
    }
    if (const SceneObject* owner = OwnerObject()) ownerId = owner->InstanceId();
    // Without a target this stays zero, which BulletDamage's caller takes as the sign to derive
    // the direction from the last movement instead.
    if (TargetPoint != Vec3(0.0f)) direction = Normalize(TargetPoint - GetTransform().Position());
}

// Counts frame time for the thrower's grace period; the lifetime of straight flight is counted
// separately, in physics steps.
void FlyingProjectile::OnUpdate() { timeout += GetWorld().DeltaTime(); }

void FlyingProjectile::OnPhysicsUpdate() {
    if (!started_ || detonated_) return;
    const float dt = GetWorld().DeltaTime();
    // The order of the tests matters when several flags are set: rocket or bullet wins over
    // tracer, and tracer over grenade.
    if (isRocket || isBullet) {
        StraightStep(dt);
    } else if (isTracer) {
        Transform& t = GetTransform();
        // At the target there is no direction left to look in, so the turn is skipped.
        if (t.Position() != TargetPoint) t.LookAt(TargetPoint);
        t.SetPosition(MoveTowards(t.Position(), TargetPoint, Speed * dt));
    } else if (isGrenade) {
        GrenadeStep(dt);
    }
}

void FlyingProjectile::StraightStep(float dt) {
    Transform& t = GetTransform();
    lifetimeout += dt;
    // A bullet moved by its template leaves here, so neither the movement nor the ten-second limit
    // below applies to it.
    if (flightByTemplate) {
        FlownPathStep();
        return;
    }
    t.Rotate(kVec3Forward, kSpinPerStep);
    if (TargetPoint != Vec3(0.0f)) {
        t.LookAt(TargetPoint);
        // The goal lies 100 m beyond the target so that the projectile flies through the point
        // instead of stopping there. With Speed 10 and a step of 0.02 s it advances 0.2 m, always
        // along the line fixed at launch.
        t.SetPosition(MoveTowards(t.Position(), TargetPoint + direction * 100.0f, Speed * dt));
    } else if (const SceneObject* dir = permanentFlyingDirection.Get()) {
        t.SetPosition(t.Position() + dir->GetTransform().Forward() * (Speed * dt));
    } else {
        // Neither a target nor a direction at launch: straight on along its own facing.
        t.SetPosition(t.Position() + t.Forward() * (Speed * dt));
    }

    // The whole step is tested, so nothing fast passes a thin wall; the owner's and its own colliders are
    // left out rather than hiding what lies behind them.
    RaycastHit hit;
    const Vec3 now = t.Position();
    if (SweepMotion(GetWorld().GetSystem<PhysicsWorld>(), lastObjPosition, now, 0.0f, hit, layerMask,
                    QueryTriggers::Hit, {&Owner(), OwnerObject()})) {
        if (isRocket) {
            // The rocket has already been moved to the end of its step, possibly behind the wall.
            // It is put back because Explosion places the blast at the transform's position.
            t.SetPosition(hit.point);
            Explosion();
            return;
        }
        BulletDamage(hit, direction != Vec3(0.0f) ? direction : Normalize(now - lastObjPosition));
        return;
    }
    // Advanced only after a clear sweep, so each segment begins where the previous one ended and
    // the tested path has no gaps.
    lastObjPosition = now;
    // A rocket that meets nothing still explodes in the air, whereas a bullet just vanishes
    // together with its direction object.
    if (lifetimeout > kStraightLifetime) {
        if (isRocket) {
            Explosion();
        } else {
            if (SceneObject* dir = permanentFlyingDirection.Get()) GetWorld().Destroy(dir);
            GetWorld().Destroy(&Owner());
        }
    }
}

// The bullet has already been moved by its own script when this runs; here only the path behind it
// is examined. Triggers are ignored, unlike in StraightStep.
void FlyingProjectile::FlownPathStep() {
    const Vec3 now = GetTransform().Position();
    RaycastHit hit;
    if (!pathBlocked_ && SweepMotion(GetWorld().GetSystem<PhysicsWorld>(), lastObjPosition, now, 0.0f, hit, layerMask,
                                     QueryTriggers::Ignore, {&Owner(), OwnerObject()})) {
        // A body part met first takes the hit from the firing weapon. Anything else solid (a wall, the floor)
        // keeps what lies behind it from harm; the bullet itself flies on by its own script, since chasers
        // count it by entering them wherever it goes.
        if (hit.object != nullptr && hit.object->GetComponent<BodyPartCollider>() != nullptr) {
            BulletDamage(hit, Normalize(now - lastObjPosition));
            return;
        }
        // A myenemctr on the object or on its root does not block the path, so a later step can
        // still find a body part behind it.
        const bool chaser = hit.object != nullptr && (hit.object->GetComponent<myenemctr>() != nullptr ||
                                                      RootOf(*hit.object).GetComponent<myenemctr>() != nullptr);
        // Nothing resets this, so from here on the sweep is skipped and the bullet can no longer
        // deal damage through BulletDamage.
        if (!chaser) pathBlocked_ = true;
    }
    lastObjPosition = now;
}

// Colliders under the grenade's own root never count. Those of the throwing player count only once
// timeout exceeds kOwnerGrace: at 0.6 s the hand is passed through, at 1.2 s it is a touch.
bool FlyingProjectile::Touches(const Collider& collider) const {
    const SceneObject& root = RootOf(collider.Owner());
    if (&root == &RootOf(Owner())) return false;
    if (timeout <= kOwnerGrace) {
        const ::Controller* owner = characterOwner.Get();
        if (owner != nullptr && &root == &RootOf(owner->Owner())) return false;
    }
    return true;
}

void FlyingProjectile::GrenadeStep(float dt) {
    if (touchGround) return;  // the physics engine moves it now, or it sticks where it touched
    Transform& t = GetTransform();
    auto& physics = GetWorld().GetSystem<PhysicsWorld>();
    const float g = VerticalGravity();

    // Touch test where it is, then along the way to where it goes: a fast throw never passes a wall.
    std::array<Collider*, 16> near{};
    // The fixed array avoids an allocation in every step. One collider accepted by Touches is
    // enough, so the search ends at the first.
    const int n = physics.OverlapSphereNonAlloc(t.Position(), kTouchRadius, near, layerMask, QueryTriggers::Ignore);
    const Collider* touched = nullptr;
    for (int i = 0; i < n && touched == nullptr; ++i)
        if (Touches(*near[static_cast<std::size_t>(i)])) touched = near[static_cast<std::size_t>(i)];
    if (touched == nullptr) {
        // The step is worked out on copies and written back only if the way is clear; on a touch
        // m_CurrentVelocity keeps its value from before the step.
        Vec3 position = t.Position();
        Vec3 velocity = m_CurrentVelocity;
        ProjectileHelper::UpdateProjectile(position, velocity, g, dt);
        RaycastHit hit;
        const ::Controller* owner = characterOwner.Get();
        const bool graceOver = timeout > kOwnerGrace;
        if (SweepMotion(physics, t.Position(), position, kTouchRadius, hit, layerMask, QueryTriggers::Ignore,
                        {&Owner(), graceOver || owner == nullptr ? nullptr : &owner->Owner()})) {
            // Moves by the distance swept up to the touch and not to the contact point, which lies
            // on the surface. If a 0.4 m step meets a wall after 0.25 m, the grenade advances 0.25
            // m.
            t.SetPosition(t.Position() + Normalize(position - t.Position()) * hit.distance);
            touched = hit.collider;
        } else {
            m_CurrentVelocity = velocity;
            t.SetPosition(position);
            lastObjPosition = position;
            return;
        }
    }

    // Ends the self-driven flight for good, as GrenadeStep returns at once from now on. With
    // stickOnObject the body is left as it was; otherwise gravity and collisions take over.
    touchGround = true;
    if (!stickOnObject) {
        if (RigidBody* body = bodyHandle_.Get()) {
            body->SetUseGravity(true);
            body->SetKinematic(false);
        }
    }
    // A grenade that goes off on contact does so at its first touch of anything but its thrower (a trigger
    // collider on the grenade would never report a contact).
    if (ExplodeWhenTouchGround && touched != nullptr) {
        const ::Controller* owner = characterOwner.Get();
        // After the grace period the thrower can stop the flight, but that touch still does not
        // set the grenade off.
        if (owner == nullptr || &RootOf(touched->Owner()) != &RootOf(owner->Owner())) Explosion();
    }
}

// Covers contacts reported by the physics engine, such as those after GrenadeStep has handed over
// the body. Without a living owner handle any object sets the grenade off.
void FlyingProjectile::OnCollisionEnter(const Collision& collision) {
    if (!isGrenade || !ExplodeWhenTouchGround || detonated_ || collision.object == nullptr) return;
    const SceneObject& root = RootOf(*collision.object);
    if (const ::Controller* owner = characterOwner.Get();
        owner != nullptr && root.GetComponent<::Controller>() == owner)
        return;
    Explosion();
}

Routine FlyingProjectile::GrenadeFlying() {
    // The fuse runs regardless of whether the grenade has touched anything. If a contact came
    // first, Explosion finds detonated_ set and does nothing.
    co_await Seconds(GrenadeExplosionTime);
    Explosion();
}

// dir is used only for a soldier's shot; a player's hit is worked out from the weapon and the hit
// record. Whatever the owner, the bullet is removed at the end.
void FlyingProjectile::BulletDamage(const RaycastHit& hit, const Vec3& dir) {
    if (characterOwner.Get() != nullptr) {
        // The firing weapon, kept from the shot: switching weapons since never changes what the bullet does,
        // and a weapon gone since leaves the hit unprocessed.
        if (WeaponController* firing = weapon.Get()) WeaponsHelper::CheckBulletRaycast(hit, *firing);
    } else if (AIController* ai = aiOwner.Get()) {
        AIHelper::CheckBulletRaycast(*ai, hit, dir);
    }
    if (SceneObject* d = permanentFlyingDirection.Get()) GetWorld().Destroy(d);
    GetWorld().Destroy(&Owner());
}

void FlyingProjectile::Explosion() {
    if (detonated_) return;
    // Set before anything is created, so a call that comes back here during the detonation returns
    // at once.
    detonated_ = true;
    World& world = GetWorld();
    Transform& t = GetTransform();
    if (const SceneObject* templ = explosion.Get()) {
        SceneObject* blast = world.Instantiate(*templ, t.Position(), t.Rotation());
        if (blast != nullptr) {
            if (!blast->ActiveSelf()) blast->SetActive(true);
            // In multiplayer the blast object appears without an Explosion component, and so
            // carries no damage or owner from here.
            if (!isMultiplayerWeapon) {
                if (::Explosion* e = blast->AddComponent<::Explosion>()) {
                    // The blast gets its own copy of the shot's data, because the projectile is
                    // destroyed at the end of this method.
                    e->startPosition = startPosition;
                    e->damage = damage;
                    if (characterOwner.Get() != nullptr)
                        e->characterOwner = characterOwner;
                    else if (aiOwner.Get() != nullptr)
                        e->aiOwner = aiOwner;
                    e->ownerName = ownerName;
                    e->applyForce = ApplyForce;
                    e->weaponImage = WeaponImage;
                    e->instanceId = Owner().InstanceId();
                    e->kind = isRocket ? "rocket" : isGrenade ? (FlashExplosion ? "flash" : "grenade") : "bullet";
                }
            }
        }
        fuse_.Stop();
        StopRoutine("GrenadeFlying");
        if (isRocket)
            if (SceneObject* d = permanentFlyingDirection.Get()) world.Destroy(d);
    } else if (!FlashExplosion) {
        Log::Warning("Weapon Controller", "<color=yellow>Missing component</color>: [Explosion].");
    }
    // Must come before the projectile is destroyed, since Flash measures range and sight from its
    // transform.
    if (FlashExplosion) Flash();
    if (SceneObject* d = permanentFlyingDirection.Get()) world.Destroy(d);
    world.Destroy(&Owner());
}

void FlyingProjectile::Flash() {
    if (isMultiplayerWeapon) return;
    auto& physics = GetWorld().GetSystem<PhysicsWorld>();
    const Vec3 at = GetTransform().Position();
    // An object with several colliders can turn up more than once. Repeating the player's effect
    // sets the same values again, and soldiers are protected by the grenadeEffect test.
    for (Collider* c : physics.OverlapSphere(at, kFlashRadius)) {
        SceneObject& object = c->Owner();
        if (object.GetComponent<InventoryManager>() != nullptr) {
            const ::Controller* character = object.GetComponent<::Controller>();
            const CameraController* rig = character != nullptr ? character->CameraController.Get() : nullptr;
            const Camera* camera = rig != nullptr ? rig->Camera.Get() : nullptr;
            if (camera != nullptr && Helper::canSeeObject(Owner(), *camera)) FlashEffect(*c);
        }
        if (AIController* soldier = RootOf(object).GetComponent<AIController>()) {
            // A soldier already under the effect is skipped, so another flash does not restart his
            // grenadeEffectTimeout.
            if (soldier->grenadeEffect) continue;
            const SceneObject* eye = soldier->directionObject.Get();
            if (eye == nullptr) continue;
            // The soldier's own sight angles and distance decide, so one who could not have seen
            // the grenade is not affected.
            if (AIHelper::CheckRaycast(GetTransform(), eye->GetTransform(), soldier->peripheralHorizontalAngle,
                                       soldier->centralHorizontalAngle, soldier->heightToSee, soldier->distanceToSee,
                                       soldier->visionHits)) {
                soldier->grenadeEffect = true;
                soldier->grenadeEffectTimeout = 0.0f;
            }
        }
    }
}

void FlyingProjectile::FlashEffect(Collider& obj) {
    ::Controller* character = obj.Owner().GetComponent<::Controller>();
    InventoryManager* inventory = obj.Owner().GetComponent<InventoryManager>();
    // Remote characters are left out, so the camera and overlay are changed only for a character
    // played here.
    if (character == nullptr || inventory == nullptr || character->isRemoteCharacter) return;
    inventory->flashTimeout = 0.0f;
    if (CameraController* rig = character->CameraController.Get()) {
        if (Camera* camera = rig->Camera.Get()) {
            MotionBlur* blur = camera->Owner().GetComponent<MotionBlur>();
            // An existing blur is reused so that repeated flashes do not pile up components on the
            // camera.
            if (blur == nullptr) blur = camera->Owner().AddComponent<MotionBlur>();
            if (blur != nullptr) {
                blur->shutterAngle = 360.0f;
                blur->sampleCount = 10;
                blur->frameBlending = 1.0f;
            }
        }
    }
    if (::UIManager* ui = character->UIManager.Get()) {
        if (UIImage* overlay = ui->CharacterUI.flashPlaceholder.Get()) {
            // Full white is set before the overlay is activated, so it does not show up with an
            // old colour.
            overlay->color = Color(1.0f, 1.0f, 1.0f, 1.0f);
            if (!overlay->Owner().ActiveSelf()) overlay->Owner().SetActive(true);
        }
    }
}
