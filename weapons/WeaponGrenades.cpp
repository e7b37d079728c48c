// Rockets, launcher grenades and hand grenades: the shot, the throw with its release, the start velocity of a
// throw by view, and the arc preview.

#include <algorithm>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/HelperGeometry.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/FlyingProjectile.h"
#include "weapons/ProjectileHelper.h"
#include "weapons/WeaponController.h"

using namespace platform;
using WeaponsHelper::TypeOfAttack;
using CameraType = CharacterHelper::CameraType;

namespace {

// Fifty points at 0.05 s apart cover times 0 to 2.45 s, so a longer flight is drawn only up to
// there.
constexpr int kArcPoints = 50;
constexpr float kArcStep = 0.05f;       // seconds between two points of the arc
constexpr float kArcTouch = 0.1f;       // metres around an arc point that end it
constexpr float kTopDownReach = 10.0f;  // a locked top-down throw lands after this distance's worth of flight

// Null when the carrier has no camera rig or the rig has no camera; callers must test for it and
// pick their own fallback direction. The pointer is borrowed from the camera and is not meant to
// be stored.
const Transform* CameraTransform(const Controller& carrier) {
    const CameraController* rig = carrier.CameraController.Get();
    const Camera* camera = rig != nullptr ? rig->Camera.Get() : nullptr;
    return camera != nullptr ? &camera->GetTransform() : nullptr;
}

// Only the first clip counts. An empty list or a null first entry gives the fallback, so the throw
// still has a waiting time when no animation is set up.
float ClipLength(const std::vector<WeaponsHelper::Clip>& clips, float fallback) {
    if (!clips.empty() && clips.front() != nullptr) return clips.front()->Length();
    return fallback;
}

// The sound comes from `on`, while `context` only supplies the name in the warning. They differ
// for a thrown grenade, where the copy plays the sound.
void PlayAttackAudio(SceneObject& on, const WeaponsHelper::Attack& attack, const SceneObject& context, bool warn) {
    if (attack.AttackAudio == nullptr) {
        if (warn)
            Log::Warning("Weapon",
                         "<color=yellow>Missing component</color> [AttackAudio]. Add it, otherwise the sound "
                         "of shooting won't be played. [" +
                             context.Name() + "]");
        return;
    }
    // A missing source is added on the first shot and found again by later ones, so repeated calls
    // do not pile up components.
    SoundSource* audio = on.GetComponent<SoundSource>();
    if (audio == nullptr) audio = on.AddComponent<SoundSource>();
    if (audio != nullptr) audio->PlayOneShot(attack.AttackAudio);
}

/// A projectile that can be shot down needs its collider to move with it: a kinematic body carries it.
void CarryColliders(SceneObject& projectile) {
    // An existing body keeps its own settings; callers that need it kinematic have to set that
    // themselves afterwards.
    if (projectile.GetComponent<RigidBody>() != nullptr) return;
    if (projectile.GetComponentsInChildren<Collider>().empty()) return;
    if (RigidBody* body = projectile.AddComponent<RigidBody>()) {
        body->isKinematic = true;
        body->useGravity = false;
    }
}

}  // namespace

namespace WeaponsHelper {

// Gives the velocity for both the real launch and the arc preview, so the two agree in every view
// except the unaimed hand throw near the end, where `preview` matters. A missing carrier or attack
// yields zero velocity.
Vec3 GrenadeStartVelocity(const WeaponController& weapon, const Vec3& startPosition, bool preview) {
    const ::Controller* carrier = weapon.Controller.Get();
    const Attack* attack = weapon.CurrentAttack();
    if (carrier == nullptr || attack == nullptr) return Vec3(0.0f);
    const float speed = attack->flightSpeed;
    // Signed vertical gravity, negative when it pulls down. Zero makes the path a straight line,
    // both in the solver below and in the preview.
    const float g = attack->applyGravity ? weapon.GetWorld().GetSystem<PhysicsWorld>().Gravity().y : 0.0f;
    const Transform* camera = CameraTransform(*carrier);
    const Vec3 cameraForward = camera != nullptr ? camera->Forward() : carrier->GetTransform().Forward();
    const CameraType view = carrier->TypeOfCamera;

    if (view == CameraType::TopDown || (view == CameraType::ThirdPerson && carrier->emulateTDModeLikeTP)) {
        if (carrier->CameraParameters.lockCamera) {
            const CameraController* rig = carrier->CameraController.Get();
            const SceneObject* lookAt = rig != nullptr ? rig->BodyLookAt.Get() : nullptr;
            Vec3 target = lookAt != nullptr ? lookAt->GetTransform().Position() : carrier->GetTransform().Position();
            if (lookAt != nullptr && !carrier->CameraParameters.lookAtCursor) {
                // The ground under the cursor point, or that point at the character's height.
                RaycastHit ground;
                World& world = weapon.GetWorld();
                // The ray starts at the look-at point itself and goes straight down, so a cursor
                // point hovering above the floor becomes a landing spot on it. With lookAtCursor
                // set this step is skipped and the point is used as it is.
                if (world.GetSystem<PhysicsWorld>().Raycast(target, kVec3Down, ground, kUnlimited,
                                                            Helper::LayerMask(world.GetLayers())))
                    target = ground.point;
                else
                    target.y = carrier->GetTransform().Position().y;
            }
            // The flight time is fixed by speed alone, not by distance: at flightSpeed 20 it is 10
            // / 20 = 0.5 s. A target 5 m away and one 15 m away are both reached in that time, so
            // the farther throw starts faster.
            return ProjectileHelper::ComputeVelocityToHitTargetAtTime(startPosition, target, g, kTopDownReach / speed);
        }
        // For a camera looking down, its up vector points towards the top of the screen, roughly
        // along the ground, so an unlocked throw goes up-screen.
        return (camera != nullptr ? camera->Up() : kVec3Up) * speed;
    }
    if (view == CameraType::FirstPerson) return cameraForward * speed;
    // An unaimed hand grenade leaves along the character's facing, which may differ from where the
    // camera looks. The preview skips this case and follows the camera.
    if (!preview && attack->AttackType == TypeOfAttack::Grenade &&
        carrier->movementType != CharacterHelper::MovementType::AllDirections && !weapon.isAimEnabled)
        return carrier->GetTransform().Forward() * speed;
    return cameraForward * speed;
}

// Meant to be called every frame, also with `enable` false, because each call moves the fade by
// one step of DeltaTime. A single call with false would only dim the line slightly.
void ShowGrenadeTrajectory(bool enable, const Transform& startPoint, LineStrip* lineRenderer,
                           const ::Controller& /*controller*/, const WeaponController& weaponController,
                           const Transform* /*characterTransform*/) {
    if (lineRenderer == nullptr) return;
    const float dt = weaponController.GetWorld().DeltaTime();
    if (!enable) {
        if (!lineRenderer->Enabled()) return;
        // Each call removes a share of the alpha that is left. At 60 frames per second that is 7 /
        // 60, about 12 percent, so the value nears zero without landing on it.
        lineRenderer->startColor.a = Lerp(lineRenderer->startColor.a, 0.0f, 7.0f * dt);
        lineRenderer->endColor.a = Lerp(lineRenderer->endColor.a, 0.0f, 7.0f * dt);
        // The cut-off ends the endless fade: from full alpha at 60 frames per second it is reached
        // after about 56 calls. Testing the end colour is enough, as the start alpha is driven to
        // zero in both branches.
        if (lineRenderer->endColor == Color(1.0f, 1.0f, 1.0f, 0.0f) || lineRenderer->endColor.a < 1e-3f)
            lineRenderer->SetEnabled(false);
        return;
    }
    const Attack* attack = weaponController.CurrentAttack();
    if (attack == nullptr) return;
    if (!lineRenderer->Enabled()) lineRenderer->SetEnabled(true);
    // The line is clear at the hand and grows solid towards the landing end, fading in from
    // whatever alpha the last fade-out left.
    lineRenderer->startColor = Color(1.0f, 1.0f, 1.0f, Lerp(lineRenderer->startColor.a, 0.0f, 5.0f * dt));
    lineRenderer->endColor = Color(1.0f, 1.0f, 1.0f, Lerp(lineRenderer->endColor.a, 1.0f, 5.0f * dt));

    const SceneObject* muzzle = attack->AttackSpawnPoint.Get();
    // Must match the origin used by the real launch: LaunchGrenade solves from the weapon's
    // position, RocketAttack from the muzzle. Otherwise a locked top-down throw would get another
    // velocity than the one shown. The line itself is still drawn from startPoint.
    const Vec3 solveFrom = attack->AttackType == TypeOfAttack::Grenade || muzzle == nullptr
                               ? weaponController.GetTransform().Position()
                               : muzzle->GetTransform().Position();
    const Vec3 v = GrenadeStartVelocity(weaponController, solveFrom, true);
    const float g = attack->applyGravity ? weaponController.GetWorld().GetSystem<PhysicsWorld>().Gravity().y : 0.0f;
    if (lineRenderer->PositionCount() != kArcPoints) lineRenderer->SetPositionCount(kArcPoints);
    World& world = weaponController.GetWorld();
    auto& physics = world.GetSystem<PhysicsWorld>();
    const LayerMask mask = Helper::LayerMask(world.GetLayers());
    const Vec3 from = startPoint.Position();
    for (int i = 0; i < kArcPoints; ++i) {
        // Point 0 is the start itself and point 10 is the position half a second after launch.
        const Vec3 point = ProjectileHelper::ComputePositionAtTimeAhead(from, v, g, kArcStep * static_cast<float>(i));
        lineRenderer->SetPosition(i, point);
        if (physics.CheckSphere(point, kArcTouch, mask)) {
            // A start that already touches something leaves points 1 to 49 as they were, rather
            // than collapsing the whole line into one spot.
            if (i == 0) break;
            // The count stays at 50, so the unused tail is stacked on the contact point. With a
            // hit at point 12, points 12 to 49 coincide and nothing is drawn beyond the obstacle.
            for (int j = i; j < kArcPoints; ++j) lineRenderer->SetPosition(j, point);
            break;
        }
    }
}

}  // namespace WeaponsHelper

// Checks the parts a shot needs: the magazine in every case, the spawn point only with needMuzzle.
// The error is logged once per weapon, since a held trigger would repeat it; if both parts are
// missing, the magazine is named.
bool WeaponController::LaunchGear(const WeaponsHelper::Attack& attack, bool needMuzzle) {
    if ((needMuzzle && attack.AttackSpawnPoint.Get() == nullptr) || attack.magazine.Get() == nullptr) {
        if (!loggedUnbuilt_) {
            loggedUnbuilt_ = true;
            Log::Error("Weapon", "<color=red>Missing component</color> [" +
                                     std::string(attack.magazine.Get() == nullptr ? "magazine" : "AttackSpawnPoint") +
                                     "] on [" + Owner().Name() + "]: the weapon cannot fire.");
        }
        return false;
    }
    return true;
}

// Fires both rockets and launcher grenades: the projectile is obtained, given the fields common to
// both, then those of its kind. Call it only with a round left, because curAmmo is lowered here
// but not tested.
void WeaponController::RocketAttack() {
    WeaponsHelper::Attack* attack = CurrentAttack();
    ::Controller* carrier = Controller.Get();
    if (attack == nullptr || carrier == nullptr) return;
    // The timer has to exceed the interval, so a timer equal to RateOfAttack still refuses.
    // Multiplayer weapons skip this wait but not the reload check.
    if ((!isMultiplayerWeapon && rateOfAttackTimer <= attack->RateOfAttack) || isReloadEnabled) return;
    const bool rockets = attack->AttackType == TypeOfAttack::Rockets;
    SceneObject* loaded = nullptr;
    // A rocket already sitting in the launcher is fired first; handles whose object is gone are
    // passed over. Only when none is left does the shot need the magazine and the spawn point.
    if (rockets)
        for (const auto& m : attack->TempMagazine)
            if ((loaded = m.Get()) != nullptr) break;
    if (loaded == nullptr && !LaunchGear(*attack, true)) return;

    // Cleared only after the checks, so a refused press stays set while an accepted one gives a
    // single shot.
    uiButtonAttack = false;
    World& world = GetWorld();
    AnimationStateMachine* anim = carrier->anim.Get();
    if (anim != nullptr) {
        anim->SetBool("Attack", true);
        anim->CrossFade("Attack", 0.0f, 1);
    }
    PlayAttackAudio(Owner(), *attack, Owner(), true);

    const SceneObject* muzzle = attack->AttackSpawnPoint.Get();
    // A loaded rocket bypasses LaunchGear, so the spawn point can be null here and the weapon's
    // own transform stands in.
    const Transform& from = muzzle != nullptr ? muzzle->GetTransform() : GetTransform();
    SceneObject* projectile = nullptr;
    if (loaded != nullptr) {
        loaded->GetTransform().SetParent(nullptr, true);
        projectile = loaded;
    } else {
        projectile = world.Instantiate(*attack->magazine.Get(), from.Position(), from.Rotation());
    }
    // Leaving here costs no ammunition and does not restart the timer, though the animation and
    // sound have already begun.
    if (projectile == nullptr) return;
    if (!projectile->ActiveSelf()) projectile->SetActive(true);
    CarryColliders(*projectile);
    FlyingProjectile* flying = projectile->AddComponent<FlyingProjectile>();
    if (flying == nullptr) return;
    flying->startPosition = carrier->GetTransform().Position();
    flying->isMultiplayerWeapon = isMultiplayerWeapon;
    flying->ApplyForce = true;
    flying->WeaponImage = weaponImage;
    flying->Speed = attack->flightSpeed;
    flying->damage = static_cast<float>(attack->weapon_damage);
    flying->characterOwner = Controller;
    flying->weapon = MakeHandle(this);
    flying->explosion = attack->Explosion;
    flying->ownerName = carrier->Owner().Name();

    if (rockets) {
        flying->isRocket = true;
        RaycastHit target;
        bool isHit = false;
        if (WeaponsHelper::UpdateAttackDirection(*this, target, isHit) && isHit && target.Hit()) {
            const Vec3 p = target.point;
            // The target is pushed far past the hit along the same line: with the muzzle at 0 and
            // a hit at 5 m, it lies at 55 m. Without a hit TargetPoint keeps its default.
            flying->TargetPoint = p + (p - from.Position()) * 10.0f;
        }
        if (const Transform* camera = CameraTransform(*carrier)) flying->directionObject = camera->Owner().GetHandle();
        // Drops every handle, not just the fired one, so the next shot instantiates from the
        // magazine unless the list is refilled.
        attack->TempMagazine.clear();
        for (const auto& effect : attack->attackEffects)
            if (SceneObject* e = effect.Get())
                for (ParticleEmitter* emitter : e->GetComponentsInChildren<ParticleEmitter>())
                    if (!emitter->IsPlaying()) emitter->Play();
    } else {
        flying->isGrenade = true;
        flying->ExplodeWhenTouchGround = attack->ExplodeWhenTouchGround;
        flying->GrenadeExplosionTime = attack->GrenadeExplosionTime;
        flying->applyGravity = attack->applyGravity;
        // Only the projectile's root is searched, so colliders on its children do not prevent the
        // small sphere from being added.
        if (projectile->GetComponent<BoxCollider>() == nullptr &&
            projectile->GetComponent<SphereCollider>() == nullptr &&
            projectile->GetComponent<MeshCollider>() == nullptr) {
            if (SphereCollider* sphere = projectile->AddComponent<SphereCollider>()) sphere->radius = 0.05f;
        }
        for (Collider* c : projectile->GetComponentsInChildren<Collider>()) c->isTrigger = false;
        flying->m_CurrentVelocity = WeaponsHelper::GrenadeStartVelocity(*this, from.Position(), false);
        // Looked up again because CarryColliders adds no body to a projectile without colliders,
        // and the sphere may have been added since. Kinematic and without engine gravity, the body
        // is not moved by the physics step; the start velocity goes to m_CurrentVelocity instead.
        RigidBody* body = projectile->GetComponent<RigidBody>();
        if (body == nullptr) body = projectile->AddComponent<RigidBody>();
        if (body != nullptr) {
            body->SetUseGravity(false);
            body->SetKinematic(true);
        }
        if (!flying->ExplodeWhenTouchGround) flying->StartRoutine(flying->GrenadeFlying(), "GrenadeFlying");
    }
    attack->curAmmo -= 1.0f;
    rateOfAttackTimer = 0.0f;
}

// Begins a throw: animation, release routine and the inventory's part. The grenade leaves the hand
// and ammunition drops only in LaunchGrenade, but the attack timer restarts already here.
void WeaponController::ThrowGrenade(bool fullBody) {
    WeaponsHelper::Attack* attack = CurrentAttack();
    ::Controller* carrier = Controller.Get();
    if (attack == nullptr || carrier == nullptr) return;
    if (!isMultiplayerWeapon && rateOfAttackTimer <= attack->RateOfAttack) return;
    if (flyRoutine_.IsRunning()) return;  // one grenade in the air per throw
    AnimationStateMachine* anim = carrier->anim.Get();
    rateOfAttackTimer = 0.0f;
    if (!fullBody) uiButtonAttack = false;
    if (anim != nullptr) {
        anim->SetBool("Attack", true);
        if (fullBody) {
            anim->CrossFade("Grenade_Throw", 0.0f, 0);
        } else {
            anim->CrossFade("Attack", 0.0f, 1);
            anim->CrossFade("Attack", 0.0f, 2);
        }
    }
    flyRoutine_ = StartRoutine(FlyGrenade(fullBody), "FlyGrenade");
    // Started on the inventory rather than on this weapon, whose object LaunchGrenade deactivates
    // at the release.
    if (InventoryManager* inventory = WeaponManager.Get()) inventory->StartRoutine(inventory->TakeGrenade(fullBody));
}

// Delays the release until the throw clip has played: a first clip of 1.2 s launches after 1.2 s,
// and without a clip RateOfAttack is the delay. The attack is not used after the wait;
// LaunchGrenade fetches and checks the current one itself.
Routine WeaponController::FlyGrenade(bool fullBody) {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    const float rate = attack != nullptr ? attack->RateOfAttack : 0.0f;
    const float wait = attack == nullptr ? 0.0f : ClipLength(fullBody ? attack->tpAttacks : attack->fpAttacks, rate);
    co_await Seconds(wait);
    LaunchGrenade();
}

bool WeaponController::GrenadePending() const { return flyRoutine_.IsRunning(); }

void WeaponController::LaunchGrenade() {
    // Stopped before any check, so a release made ahead of the wait is not followed by a second
    // one, and a refused launch also ends the pending state.
    flyRoutine_.Stop();
    WeaponsHelper::Attack* attack = CurrentAttack();
    ::Controller* carrier = Controller.Get();
    if (attack == nullptr || carrier == nullptr || attack->curAmmo <= 0.0f) return;
    World& world = GetWorld();
    Transform& self = GetTransform();

    // The copy is made inactive and stripped before it wakes, so no weapon set-up runs on it.
    InstantiateOptions options;
    // Sharing the parent lets the local pose copied below put the grenade exactly where the held
    // one is.
    options.parent = self.Parent();
    options.inactive = true;
    options.name = Owner().Name();
    SceneObject* grenade = world.Instantiate(Owner(), options);
    if (grenade == nullptr) return;
    grenade->GetTransform().SetLocalPose(self.LocalPosition(), self.LocalRotation());
    // Both components must be gone before SetActive, or the copy would wake as a second weapon
    // with its own arc line.
    if (WeaponController* copy = grenade->GetComponent<WeaponController>()) world.RemoveComponentNow(copy);
    if (LineStrip* line = grenade->GetComponent<LineStrip>()) world.RemoveComponentNow(line);
    // Carried grenades hold a trigger box; a thrown one must land on the floor.
    for (Collider* c : grenade->GetComponentsInChildren<Collider>(true)) c->isTrigger = false;
    RigidBody* body = grenade->GetComponent<RigidBody>();
    if (body == nullptr) body = grenade->AddComponent<RigidBody>();
    if (body != nullptr) {
        // Set even on a body that already existed, unlike in CarryColliders, so a carried
        // grenade's own physics settings cannot take over the flight.
        body->isKinematic = true;
        body->useGravity = false;
    }

    FlyingProjectile* flying = grenade->AddComponent<FlyingProjectile>();
    if (flying != nullptr) {
        flying->startPosition = carrier->GetTransform().Position();
        flying->isGrenade = true;
        flying->isMultiplayerWeapon = isMultiplayerWeapon;
        flying->WeaponImage = weaponImage;
        flying->FlashExplosion = attack->flashExplosion;
        flying->ApplyForce = attack->applyForce;
        flying->stickOnObject = attack->StickToObject;
        flying->applyGravity = attack->applyGravity;
        flying->m_CurrentVelocity = WeaponsHelper::GrenadeStartVelocity(*this, self.Position(), false);
        flying->ExplodeWhenTouchGround = attack->ExplodeWhenTouchGround;
        flying->Speed = attack->flightSpeed;
        flying->GrenadeExplosionTime = attack->GrenadeExplosionTime;
        flying->damage = static_cast<float>(attack->weapon_damage);
        flying->characterOwner = Controller;
        flying->weapon = MakeHandle(this);
        flying->explosion = attack->Explosion;
        flying->ownerName = carrier->Owner().Name();
    }
    // Activated only once the flight fields are filled, so whatever wakes on the copy finds them
    // complete. It is then detached, so it no longer follows the hand.
    grenade->SetActive(true);
    grenade->GetTransform().SetParent(nullptr, true);
    // Played from the grenade because the weapon's own object is switched off below. A missing
    // clip is passed over without a warning.
    if (attack->AttackAudio != nullptr) PlayAttackAudio(*grenade, *attack, Owner(), false);
    if (flying != nullptr && !flying->ExplodeWhenTouchGround)
        flying->StartRoutine(flying->GrenadeFlying(), "GrenadeFlying");

    // A thrown grenade is gone from the hand and from the reserve, so ammunition added later never brings it
    // back.
    attack->curAmmo -= 1.0f;
    // The reserve stops at zero: 3 becomes 2, and 0 stays 0.
    attack->inventoryAmmo = std::max(0.0f, attack->inventoryAmmo - 1.0f);
    canDrawGrenadesPath = false;
    // Comes last, since the copy, its pose and the start velocity are all read from this object.
    Owner().SetActive(false);
}
