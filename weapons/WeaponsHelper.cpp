// Shot direction, bullet hits and their continuations, flying bullets, tracers and impact effects. The AI
// soldiers' bullets come through the same hit processing.

#include "weapons/WeaponsHelper.h"

#include <algorithm>
#include <cmath>

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "common/Helper.h"
#include "common/MultiplayerHelper.h"
#include "inventory/InventoryManager.h"
#include "level/shootbul.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/effects/Decal.h"
#include "platform/effects/LineStrip.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "weapons/EffectPool.h"
#include "weapons/FlyingProjectile.h"
#include "weapons/ShotLog.h"
#include "weapons/Surface.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace WeaponsHelper {

namespace {

constexpr float kRayLength = 10000.0f;        // every bullet ray. [Units: m]
constexpr float kMissDistance = 100.0f;       // a shot that hits nothing aims this far ahead. [Units: m]
constexpr float kContinuationMiss = 1000.0f;  // a continuation that hits nothing ends this far on. [Units: m]
constexpr float kSparkSpacing = 0.13f;        // no second spark this close to a live one. [Units: m]
constexpr float kGrazingAngle = 70.0f;        // beyond this from head-on a hit may ricochet. [Units: degrees]
constexpr float kHitForce = 800.0f;           // push on a rigid body per unit of shot direction
constexpr float kMuzzleModeCameraAngle = 60.0f;
// A continuation starts this far past the surface it leaves, so the surface itself is not met again.
constexpr float kSurfaceClearance = 0.001f;

float Jitter(Random& random, float s) { return random.Range(-s, s); }

Transform* CameraOf(const Controller* carrier) {
    if (carrier == nullptr) return nullptr;
    const CameraController* rig = carrier->CameraController.Get();
    if (rig == nullptr) return nullptr;
    Camera* camera = rig->Camera.Get();
    return camera != nullptr ? &camera->GetTransform() : nullptr;
}

Transform* MuzzleOf(const Attack& attack) {
    SceneObject* muzzle = attack.AttackSpawnPoint.Get();
    return muzzle != nullptr ? &muzzle->GetTransform() : nullptr;
}

/// The shooter's damage rule against a soldier and against a character (no shooter: no team to keep).
bool MayDamage(const Controller* shooter, const AIController& target) {
    return shooter == nullptr || MultiplayerHelper::CanDamageInMultiplayer(*shooter, target);
}
bool MayDamage(const Controller* shooter, const Controller& target) {
    return shooter == nullptr || MultiplayerHelper::CanDamageInMultiplayer(*shooter, target);
}

ShotLog* LogOf(World& world) { return world.FindSystem<ShotLog>(); }

/// A flying bullet or a tracer from start to end, as the attack's shooting method draws it.
void DrawContinuation(WeaponController& weapon, const Attack& attack, const Vec3& start, const Vec3& end) {
    if (attack.shootingMethod == ShootingMethod::InstantiateBullet)
        InstantiateBullet(weapon, start, end);
    else if (const SceneObject* trail = attack.bulletTrail.Get())
        CreateTrail(start, end, trail);
}

/// The next hit along a continuation. In ray mode it is processed now (never continuing again); a flying
/// bullet delivers its own hit when it arrives, so it is not processed here as well.
Vec3 ContinueFrom(WeaponController& weapon, const Attack& attack, const Vec3& from, const Vec3& direction) {
    World& world = weapon.GetWorld();
    RaycastHit next;
    const Vec3 origin = from + direction * kSurfaceClearance;
    if (!world.GetSystem<PhysicsWorld>().Raycast(origin, direction, next, kRayLength,
                                                 Helper::LayerMask(world.GetLayers())))
        return from + direction * kContinuationMiss;
    if (attack.shootingMethod == ShootingMethod::Raycast)
        CheckBulletRaycast(next.object, next.point, next.normal, weapon, false, false);
    return next.point;
}

}  // namespace

// ---- Shot direction ----

bool AimShot(WeaponController& script, ShotRay& shot) {
    const Attack* attack = script.CurrentAttack();
    Transform* muzzle = attack != nullptr ? MuzzleOf(*attack) : nullptr;
    if (muzzle == nullptr) return false;
    World& world = script.GetWorld();
    Random& random = world.Rand();
    const float sx = script.currentBulletsScatter.x;
    const float sy = script.currentBulletsScatter.y;

    Controller* carrier = script.Controller.Get();
    const CameraController* rig = carrier != nullptr ? carrier->CameraController.Get() : nullptr;
    Transform* camera = CameraOf(carrier);
    const Vec3 muzzlePosition = muzzle->Position();
    shot.topDown = false;
    shot.ray.maxDistance = kRayLength;

    const CharacterHelper::CameraType view =
        carrier != nullptr ? carrier->TypeOfCamera : CharacterHelper::CameraType::FirstPerson;
    const bool thirdPerson = view == CharacterHelper::CameraType::ThirdPerson;
    const AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr;
    const bool steepCamera = anim != nullptr && anim->HasParameter("CameraAngle") &&
                             std::fabs(anim->GetFloat("CameraAngle")) >= kMuzzleModeCameraAngle;

    // Muzzle mode: the shot leaves along the barrel (no camera, a wall in front, the camera pushed in, third
    // person without aiming, or a camera pitched far up or down).
    const bool muzzleMode = camera == nullptr || script.DetectObject || (rig != nullptr && rig->cameraOcclusion) ||
                            (thirdPerson && !script.isAimEnabled && !carrier->isAlwaysTpAimEnabled) || steepCamera;
    if (muzzleMode) {
        script.attackDirection = muzzle->Forward();
        shot.ray.origin = camera != nullptr ? camera->Position() : muzzlePosition;
        shot.ray.direction = script.attackDirection;
        shot.missForward = script.attackDirection;
        return true;
    }

    // Top-down mode
    if (view == CharacterHelper::CameraType::TopDown || (thirdPerson && carrier->emulateTDModeLikeTP)) {
        shot.topDown = true;
        const CharacterHelper::CameraParameters& parameters = carrier->CameraParameters;
        const float correction = parameters.shootingAngleCorrection;
        const SceneObject* lookAt = rig != nullptr ? rig->BodyLookAt.Get() : nullptr;
        auto lockedScatter = [&] {
            return Vec3{10.0f * Jitter(random, sx), 10.0f * Jitter(random, sy), 20.0f * Jitter(random, sy)};
        };
        if (!parameters.lockCamera || lookAt == nullptr) {
            const Vec3 angles = camera->EulerAngles();
            const Quat turn = Euler(90.0f - correction, angles.y, angles.z);
            if (SceneObject* helper = script.tempCamera.Get())
                helper->GetTransform().SetPositionAndRotation(camera->Position(), turn);
            const Vec3 local =
                kVec3Up + Vec3{2.0f * Jitter(random, sx), 2.0f * Jitter(random, sy), 2.0f * Jitter(random, sy)};
            script.attackDirection = turn * local;
        } else if (!parameters.lookAtCursor) {
            Vec3 d = lookAt->GetTransform().Position() - muzzlePosition;
            d.y = 0.0f;
            const Vec3 axis{d.z, 0.0f, -d.x};
            if (Length(axis) > 1e-6f) d = AngleAxis(-correction, Normalize(axis)) * d;
            script.attackDirection = d + lockedScatter();
        } else if (carrier->bodyLimit) {
            script.attackDirection =
                carrier->GetTransform().TransformDirection(script.lastAttackDirection) + lockedScatter();
        } else {
            const Vec3 d = lookAt->GetTransform().Position() - muzzlePosition;
            script.attackDirection = d + lockedScatter();
            script.lastAttackDirection = carrier->GetTransform().InverseTransformDirection(d);
        }
        shot.ray.origin = muzzlePosition;
        shot.ray.direction = script.attackDirection;
        return true;
    }

    // Camera mode: first person, and third person while aiming. The ray runs along the camera's line of sight,
    // but from level with the muzzle: what lies between a camera behind the shooter and the shooter (a wall the
    // camera is pressed against, someone behind) is not shot at.
    const Vec3 local = kVec3Forward + Vec3{Jitter(random, sx), Jitter(random, sy), 0.0f};
    script.attackDirection = camera->TransformDirection(local);
    const Vec3 sight = Normalize(script.attackDirection);
    shot.ray.origin = camera->Position() + sight * std::max(0.0f, Dot(muzzlePosition - camera->Position(), sight));
    shot.ray.direction = script.attackDirection;
    shot.missForward = camera->Forward();
    return true;
}

bool MissPoint(WeaponController& script, const ShotRay& shot, RaycastHit& raycastHit) {
    if (shot.topDown) return false;  // a top-down shot into nothing draws nothing
    const Attack* attack = script.CurrentAttack();
    const Transform* muzzle = attack != nullptr ? MuzzleOf(*attack) : nullptr;
    if (muzzle == nullptr) return false;
    Random& random = script.GetWorld().Rand();
    raycastHit = RaycastHit{};
    raycastHit.point =
        muzzle->Position() + shot.missForward * kMissDistance +
        Vec3{Jitter(random, script.currentBulletsScatter.x), Jitter(random, script.currentBulletsScatter.y), 0.0f};
    return true;
}

bool UpdateAttackDirection(WeaponController& script, RaycastHit& raycastHit, bool& isHit) {
    isHit = true;
    ShotRay shot;
    if (!AimShot(script, shot)) return false;
    World& world = script.GetWorld();
    const LayerMask mask = Helper::MultiplayerLayerMask(world.GetLayers(), script.isMultiplayerWeapon);
    if (world.GetSystem<PhysicsWorld>().Raycast(shot.ray.origin, shot.ray.direction, raycastHit, shot.ray.maxDistance,
                                                mask))
        return true;
    if (shot.topDown) return false;
    isHit = false;
    return MissPoint(script, shot, raycastHit);
}

// ---- Hits ----

void CheckBulletRaycast(const RaycastHit& raycastHit, WeaponController& weaponController) {
    CheckBulletRaycast(raycastHit.object, raycastHit.point, raycastHit.normal, weaponController, true, true);
}

void CheckBulletRaycast(Collider* collider, const Vec3& point, const Vec3& normal, WeaponController& weaponController) {
    CheckBulletRaycast(collider != nullptr ? &collider->Owner() : nullptr, point, normal, weaponController, true, true);
}

void CheckBulletRaycast(SceneObject* targetGameObject, const Vec3& hitPoint, const Vec3& hitNormal,
                        WeaponController& weaponController, bool isPenetration, bool isRicochet) {
    if (targetGameObject == nullptr) return;
    Attack* attack = weaponController.CurrentAttack();
    if (attack == nullptr) return;
    World& world = weaponController.GetWorld();
    Random& random = world.Rand();
    Controller* shooter = weaponController.Controller.Get();
    const Quat decalRotation = FromToRotation(kVec3Forward, hitNormal);
    ShotLog* log = LogOf(world);

    // Damage by bone
    if (const BodyPartCollider* part = targetGameObject->GetComponent<BodyPartCollider>()) {
        const int damage = static_cast<int>(part->damageMultiplayer * static_cast<float>(attack->weapon_damage));
        const std::string_view kind = part->bodyPart == BodyPartCollider::BodyPart::Head ? "headshot" : "bullet";
        const Vec3 bloodPosition = hitPoint - 0.15f * hitNormal;
        const Quat bloodRotation = LookRotation(hitPoint - 2.0f * hitNormal);
        const std::vector<Picture>* bloodHoles = nullptr;
        bool dealt = false;
        if (AIController* soldier = part->aiController.Get()) {
            if (MayDamage(shooter, *soldier)) {
                std::optional<Helper::ActorID> attacker;
                if (shooter != nullptr) attacker = Helper::ActorID{shooter->Owner().InstanceId(), "instanceID"};
                soldier->Damage(static_cast<float>(damage), kind, attacker);
                soldier->PlayDamageAnimation();
                dealt = true;
                if (const SceneObject* projector = soldier->bloodProjector.Get())
                    CreateBlood(*soldier, projector, bloodPosition, bloodRotation, targetGameObject,
                                soldier->BloodHoles);
                InstantiateAdditionalBloodEffects(soldier->additionalHitEffects, hitPoint, LookRotation(hitNormal),
                                                  nullptr);
                bloodHoles = &soldier->BloodHoles;
            }
        } else if (Controller* character = part->controller.Get()) {
            if (!weaponController.isMultiplayerWeapon && MayDamage(shooter, *character)) {
                character->Damage(static_cast<float>(damage), kind, std::nullopt);
                dealt = true;
            }
            bloodHoles = &character->BloodHoles;
        }
        // The shooter's own blood marks and hit effects, with the textures of whom it hit (none when a soldier
        // could not be hurt).
        if (shooter != nullptr) {
            const InventoryManager* inventory = shooter->inventoryManager.Get();
            if (const SceneObject* projector = inventory != nullptr ? inventory->bloodProjector.Get() : nullptr;
                projector != nullptr && bloodHoles != nullptr)
                CreateBlood(projector, bloodPosition, bloodRotation, targetGameObject, *bloodHoles);
            InstantiateAdditionalBloodEffects(shooter->additionalHitEffects, hitPoint, LookRotation(hitNormal),
                                              nullptr);
        }
        if (log != nullptr)
            log->AddHit(targetGameObject->Name(), static_cast<int>(part->bodyPart),
                        dealt ? static_cast<float>(damage) : 0.0f, false);
    } else if (log != nullptr) {
        log->AddHit(targetGameObject->Name(), -1, 0.0f, false);
    }

    // Rockets and grenades in flight detonate when shot; they join with the projectile code.

    if (attack->weapon_damage < 0) return;

    if (RigidBody* body = targetGameObject->GetComponent<RigidBody>())
        body->AddForceAtPosition(weaponController.attackDirection * kHitForce, hitPoint);

    // Surfaces: sparks, bullet holes, ricochet and penetration
    const Surface* surface = targetGameObject->GetComponent<Surface>();
    if (surface == nullptr || surface->MaterialOf() == nullptr) return;
    const SurfaceParameters& material = *surface->MaterialOf();
    const Vec3 decalPosition = hitPoint + hitNormal * random.Range(0.01f, 0.04f);

    // Sparks that are gone (or returned to the pool) no longer keep new ones away; one pass drops them and
    // looks for a live one near this hit.
    auto& sparks = weaponController.bulletHitsDecals;
    bool nearSpark = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        const SceneObject* o = sparks[i].Get();
        if (o == nullptr || !o->ActiveSelf()) continue;
        if (!nearSpark) nearSpark = Length(o->GetTransform().Position() - decalPosition) <= kSparkSpacing;
        if (kept != i) sparks[kept] = sparks[i];
        ++kept;
    }
    sparks.resize(kept);
    if (!nearSpark) {
        if (surface->Sparks.Get() != nullptr) {
            if (SceneObject* spark = CreateSparks(*surface, decalPosition, decalRotation, targetGameObject)) {
                // The list holds live handles only, so the same object means the same key.
                const Handle<SceneObject> h = spark->GetHandle();
                if (std::none_of(sparks.begin(), sparks.end(),
                                 [&](const Handle<SceneObject>& k) { return k.Key() == h.Key(); }))
                    sparks.push_back(h);
            }
        }
        if (surface->Hit.Get() != nullptr)
            CreateHitPoint(*surface, decalPosition, FromToRotation(kVec3Back, hitNormal), targetGameObject);
    }

    const float headOn = Angle(weaponController.attackDirection, -hitNormal);
    if (headOn > kGrazingAngle && random.Value() > 1.0f - static_cast<float>(material.ricochetChance) / 100.0f) {
        if (isRicochet) BulletRicochet(hitPoint, hitNormal, weaponController, *surface);
        return;
    }
    if (isPenetration) BulletPenetration(*surface, weaponController, hitPoint);
}

void BulletRicochet(const Vec3& hitPoint, const Vec3& hitNormal, WeaponController& weaponController,
                    const Surface& surface) {
    const SurfaceParameters* material = surface.MaterialOf();
    const Attack* attack = weaponController.CurrentAttack();
    if (material == nullptr || attack == nullptr || material->ricochetChance < 1) return;
    const Vec3 direction = Reflect(Normalize(weaponController.attackDirection), hitNormal);
    const Vec3 end = ContinueFrom(weaponController, *attack, hitPoint, direction);
    DrawContinuation(weaponController, *attack, hitPoint, end);
}

void BulletPenetration(const Surface& surface, WeaponController& weaponController, const Vec3& hitPoint) {
    const SurfaceParameters* material = surface.MaterialOf();
    const Attack* attack = weaponController.CurrentAttack();
    if (material == nullptr || attack == nullptr || material->penetrationWidth <= 0.0f) return;
    const float width = material->penetrationWidth * attack->penetrationMultiplier;
    if (width <= 0.0f) return;
    World& world = weaponController.GetWorld();
    const Vec3 direction = Normalize(weaponController.attackDirection);

    // The probe comes back from beyond the surface all the way to the entry point, so a wall thinner than a
    // tenth of the width is found too.
    const float probeLength = 1.1f * width;
    RaycastHit exit;
    if (!world.GetSystem<PhysicsWorld>().Raycast(hitPoint + direction * probeLength, -direction, exit, probeLength,
                                                 Helper::LayerMask(world.GetLayers())))
        return;  // thicker than the bullet can pass: it stops inside
    CheckBulletRaycast(exit.object, exit.point, exit.normal, weaponController, false, false);
    const Vec3 end = ContinueFrom(weaponController, *attack, exit.point, direction);
    DrawContinuation(weaponController, *attack, exit.point, end);
}

// ---- Flying bullets and tracers ----

SceneObject* InstantiateBullet(WeaponController& weaponController, const Vec3& startPoint, const Vec3& targetPoint) {
    const Attack* attack = weaponController.CurrentAttack();
    if (attack == nullptr) return nullptr;
    Controller* carrier = weaponController.Controller.Get();
    Transform* camera = CameraOf(carrier);
    SceneObject* bullet = InstantiateBullet(attack->bulletPrefab.Get(), startPoint, targetPoint, attack->flightSpeed,
                                            static_cast<float>(attack->weapon_damage), weaponController.weaponImage,
                                            camera != nullptr ? &camera->Owner() : nullptr, carrier, nullptr);
    // The hit is processed by the weapon that fired, whatever the carrier holds when the bullet arrives.
    if (bullet != nullptr)
        if (FlyingProjectile* flying = bullet->GetComponent<FlyingProjectile>())
            flying->weapon = MakeHandle(&weaponController);
    return bullet;
}

SceneObject* InstantiateBullet(AIController& aiController, const Vec3& startPoint, const Vec3& targetPoint) {
    if (aiController.Attacks.empty()) return nullptr;
    const AIHelper::EnemyAttack& attack = aiController.Attacks.front();
    SceneObject* firePoint = attack.AttackSpawnPoints.empty() ? nullptr : attack.AttackSpawnPoints.front().Get();
    return InstantiateBullet(attack.bullet.Get(), startPoint, targetPoint, attack.flightSpeed,
                             static_cast<float>(attack.Damage), nullptr, firePoint, nullptr, &aiController);
}

SceneObject* InstantiateBullet(const SceneObject* bulletPrefab, const Vec3& startPoint, const Vec3& targetPoint,
                               float speed, float damage, const Picture& weaponImage, SceneObject* directionObject,
                               Controller* characterOwner, AIController* aiOwner) {
    if (bulletPrefab == nullptr) return nullptr;
    World& world = bulletPrefab->GetWorld();
    const Vec3 toTarget = targetPoint - startPoint;
    InstantiateOptions options;
    options.position = startPoint;
    options.rotation = Length(toTarget) > 1e-6f ? LookRotation(toTarget) : kQuatIdentity;
    SceneObject* bullet = world.Instantiate(*bulletPrefab, options);
    if (bullet == nullptr) return nullptr;
    bullet->SetHideFlags(kHideInHierarchy);
    if (!bullet->ActiveSelf()) bullet->SetActive(true);

    FlyingProjectile* flying = bullet->GetComponent<FlyingProjectile>();
    if (flying == nullptr) flying = bullet->AddComponent<FlyingProjectile>();
    if (flying == nullptr) return bullet;
    // The game's own bullet flies by its script at its own speed, and chasers count it as it enters them: the
    // projectile leaves the flight to it and only tests the path flown for what else it strikes (walls, the
    // body parts of soldiers and characters).
    flying->flightByTemplate = bullet->GetComponent<shootbul>() != nullptr;
    flying->startPosition = startPoint;
    flying->isBullet = true;
    if (weaponImage) flying->WeaponImage = weaponImage;
    if (directionObject != nullptr && !flying->flightByTemplate) flying->directionObject = directionObject->GetHandle();
    flying->Speed = speed;
    flying->TargetPoint = targetPoint + toTarget * 10.0f;
    flying->damage = damage;
    if (characterOwner != nullptr)
        flying->characterOwner = MakeHandle(characterOwner);
    else if (aiOwner != nullptr)
        flying->aiOwner = MakeHandle(aiOwner);
    return bullet;
}

SceneObject* CreateTrail(const Vec3& startPoint, const Vec3& targetPoint, const SceneObject* trailPrefab) {
    if (trailPrefab == nullptr) return nullptr;
    World& world = trailPrefab->GetWorld();
    const Vec3 toTarget = targetPoint - startPoint;
    const Quat facing = Length(toTarget) > 1e-6f ? LookRotation(toTarget) : kQuatIdentity;
    SceneObject* trail = world.GetSystem<EffectPool>().Spawn(*trailPrefab, startPoint, facing);
    if (trail == nullptr) return nullptr;
    if (LineStrip* line = trail->GetComponent<LineStrip>()) {
        if (line->PositionCount() != 2) line->SetPositionCount(2);
        line->SetPosition(0, targetPoint);
        line->SetPosition(1, startPoint);
    } else {
        // A trail tracer is drawn by moving it; it is put at its target at once.
        trail->GetTransform().SetPosition(targetPoint);
    }
    return trail;
}

// ---- Impact effects ----

SceneObject* CreateSparks(const Surface& surface, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    const SceneObject* prefab = surface.Sparks.Get();
    if (prefab == nullptr) return nullptr;
    World& world = prefab->GetWorld();
    SceneObject* sparks = world.GetSystem<EffectPool>().Spawn(*prefab, position, rotation,
                                                              parent != nullptr ? &parent->GetTransform() : nullptr);
    if (parent != nullptr && surface.HitAudio != nullptr) {
        SoundSource* audio = parent->GetComponent<SoundSource>();
        if (audio == nullptr) audio = parent->AddComponent<SoundSource>();
        audio->clip = surface.HitAudio;
        audio->spatialBlend = 1.0f;
        audio->minDistance = 10.0f;
        audio->maxDistance = 100.0f;
        audio->PlayOneShot(surface.HitAudio);
    }
    return sparks;
}

SceneObject* CreateHitPoint(const Surface& surface, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    const SceneObject* prefab = surface.Hit.Get();
    if (prefab == nullptr) return nullptr;
    return prefab->GetWorld().GetSystem<EffectPool>().Spawn(*prefab, position, rotation,
                                                            parent != nullptr ? &parent->GetTransform() : nullptr);
}

SceneObject* CreateBlood(const SceneObject* bloodProjector, const Vec3& position, const Quat& rotation,
                         SceneObject* parent, const std::vector<Picture>& bloodHoles) {
    if (bloodProjector == nullptr || bloodHoles.empty()) return nullptr;
    World& world = bloodProjector->GetWorld();
    SceneObject* blood = world.GetSystem<EffectPool>().Spawn(*bloodProjector, position, rotation,
                                                             parent != nullptr ? &parent->GetTransform() : nullptr);
    if (blood == nullptr) return nullptr;
    // Every texture of the list can be drawn.
    const auto index = static_cast<std::size_t>(world.Rand().Range(0, static_cast<int>(bloodHoles.size())));
    if (const Picture& texture = bloodHoles[index]; texture != nullptr) {
        if (Decal* decal = blood->GetComponent<Decal>(); decal != nullptr && decal->MainTexture() != texture->Name())
            decal->SetMainTexture(texture->Name());
    }
    return blood;
}

SceneObject* CreateBlood(AIController& aiController, const SceneObject* bloodProjector, const Vec3& position,
                         const Quat& rotation, SceneObject* parent, const std::vector<Picture>& bloodHoles) {
    SceneObject* blood = CreateBlood(bloodProjector, position, rotation, parent, bloodHoles);
    if (blood != nullptr) {
        auto& markers = aiController.bloodMarkersOnBody;
        const Handle<SceneObject> h = blood->GetHandle();
        if (std::find(markers.begin(), markers.end(), h) == markers.end()) markers.push_back(h);
    }
    return blood;
}

void InstantiateAdditionalBloodEffects(const std::vector<ObjectRef>& effects, const Vec3& position,
                                       const Quat& rotation, SceneObject* parent) {
    if (effects.empty()) return;
    const SceneObject* first = nullptr;
    for (const ObjectRef& e : effects)
        if ((first = e.Get()) != nullptr) break;
    if (first == nullptr) return;
    World& world = first->GetWorld();
    const auto index = static_cast<std::size_t>(world.Rand().Range(0, static_cast<int>(effects.size())));
    if (const SceneObject* effect = effects[index].Get())
        world.GetSystem<EffectPool>().Spawn(*effect, position, rotation,
                                            parent != nullptr ? &parent->GetTransform() : nullptr);
}

void MinigunBarrelRotation(WeaponController& weaponController) {
    const Attack* attack = weaponController.CurrentAttack();
    if (attack == nullptr || attack->AttackType != TypeOfAttack::Minigun) return;
    SceneObject* barrel = attack->Barrel.Get();
    if (barrel == nullptr) return;
    const Controller* carrier = weaponController.Controller.Get();
    if (carrier != nullptr) {
        const CameraController* rig = carrier->CameraController.Get();
        if (carrier->isPause || (rig != nullptr && rig->cameraPause)) return;
    }
    // Only about the named axis: the barrel spins at the same speed whatever its axis.
    Vec3 axis{0.0f};
    axis[static_cast<int>(attack->barrelRotationAxes)] = 1.0f;
    Transform& t = barrel->GetTransform();
    t.SetLocalRotation(t.LocalRotation() * AngleAxis(weaponController.BarrelRotationSpeed, axis));
}

}  // namespace WeaponsHelper
