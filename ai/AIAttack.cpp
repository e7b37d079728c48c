// A soldier's attacks carried out: bullets, rockets, flame and melee volumes, and the attack's timers.

#include "ai/AIAttack.h"

#include "ai/AIController.h"
#include "ai/AIHelper.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/EffectPool.h"
#include "weapons/FlyingProjectile.h"
#include "weapons/ShotLog.h"
#include "weapons/WeaponsHelper.h"

using namespace platform;

namespace {

// Carries out one soldier's attacks. Attack picks the routine by the record's kind: bullets become
// a ray or a bullet object per muzzle, rockets become launched copies, and a flame is a lasting
// burst that DisableFireColliders has to end. Melee goes through MeleeAttack or the MeleeColliders
// animation event, and OnUpdate closes the volumes that MeleeAttack opened. OnStart has to run
// first, since it finds the sound source and switches the damage volumes off. The ammunition of a
// shot is taken off the record here.
const std::string kSource = "Enemy";
constexpr float kMuzzleFlashTime = 0.17f;
constexpr float kMeleeAutoOff = 1.0f;

// Both writes happen only on a change, so a repeated call on a volume that is already off touches
// nothing.
void SwitchOff(BoxCollider& volume) {
    if (!volume.isTrigger) volume.isTrigger = true;
    if (volume.Enabled()) volume.SetEnabled(false);
}

// The walk starts at the object itself, so the root counts as part of its own tree. For a hand
// under an arm under the soldier it compares hand, arm and soldier, and returns true at the third
// step.
bool InTree(const SceneObject& object, const SceneObject& root) {
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent())
        if (&t->Owner() == &root) return true;
    return false;
}

}  // namespace

void AIAttack::OnStart() {
    SoundSource* source = Owner().GetComponent<SoundSource>();
    if (source == nullptr) source = Owner().AddComponent<SoundSource>();
    if (source != nullptr) _audio = source->HandleOf<SoundSource>();
    if (AIHelper::EnemyAttack* attack = Record()) {
        for (const auto& h : attack->DamageColliders) {
            BoxCollider* volume = h.Get();
            if (volume == nullptr) continue;
            // The object is activated but its collider disabled: from here on SetEnabled alone
            // opens and closes the volume, which would have no effect on an inactive object.
            volume->Owner().SetActive(true);
            volume->isTrigger = true;
            volume->SetEnabled(false);
        }
    }
}

void AIAttack::OnUpdate() {
    AIHelper::EnemyAttack* attack = Record();
    if (attack == nullptr) return;
    // The clock runs on by itself and MeleeAttack sets it back to zero. The flag, cleared on the
    // first frame past 1 s, makes the switch-off happen once per strike. The animation event does
    // not raise the flag, so volumes it opened need an event to close them.
    disableCollidersTimeout += GetWorld().DeltaTime();
    if (disableCollidersTimeout > kMeleeAutoOff && disableColliders) {
        disableColliders = false;
        for (const auto& h : attack->DamageColliders)
            if (BoxCollider* volume = h.Get()) SwitchOff(*volume);
    }
}

AIHelper::EnemyAttack* AIAttack::Record() const {
    AIController* soldier = aiController.Get();
    return soldier != nullptr && !soldier->Attacks.empty() ? &soldier->Attacks.front() : nullptr;
}

std::optional<Vec3> AIAttack::AimPoint() const {
    const AIController* soldier = aiController.Get();
    if (soldier == nullptr) return std::nullopt;
    // The same order as AIController::AimTarget uses for bullets and rockets, so the target that
    // permitted the shot is also the one aimed at.
    const Controller* target = soldier->closestTarget.Get();
    if (target == nullptr) target = soldier->globalTarget.Get();
    if (target == nullptr) return std::nullopt;
    return AIHelper::UpperBodyPoint(*target);
}

Vec3 AIAttack::Scattered(const Vec3& aim, float scatter) {
    Random& random = GetWorld().Rand();
    // Two independent draws shift the point along world X and Y while Z stays as it was. With a
    // scatter of 0.5 an aim of (10, 1.5, 20) ends between 9.5 and 10.5 in X and between 1 and 2 in
    // Y.
    const float s1 = random.Range(-scatter, scatter);
    const float s2 = random.Range(-scatter, scatter);
    return aim + Vec3{s1, s2, 0.0f};
}

void AIAttack::Attack(AIHelper::EnemyAttack& attack) {
    switch (attack.AttackType) {
        case AIHelper::AttackTypes::Bullets: BulletsAttack(attack); break;
        case AIHelper::AttackTypes::Rockets: RocketsAttack(attack); break;
        case AIHelper::AttackTypes::Fire: FireAttack(attack); break;
        case AIHelper::AttackTypes::Melee: break;
    }
}

void AIAttack::BulletsAttack(AIHelper::EnemyAttack& attack) {
    AIController* soldier = aiController.Get();
    if (soldier == nullptr) return;
    World& world = GetWorld();
    if (SoundSource* source = _audio.Get(); source != nullptr && attack.AttackAudio)
        source->PlayOneShot(attack.AttackAudio);
    if (attack.AttackSpawnPoints.empty()) {
        Log::Error(kSource,
                   "<color=red>Missing components</color> [AttackSpawnPoint]. Add it, otherwise the enemy won't "
                   "shoot. (" +
                       Owner().Name() + ")");
        return;
    }
    // A cleared target (a death in this frame) fires nothing: there is nothing to aim at.
    const std::optional<Vec3> aim = AimPoint();
    if (!aim) return;
    // One round pays for the whole attack however many muzzles fire, and it is taken only once
    // there are spawn points and a target. Three muzzles with 10 rounds left leave 9.
    if (attack.UseReload) attack.CurrentAmmo -= 1.0f;

    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    const Layers& layers = world.GetLayers();
    // The inverted mask lets the ray meet every layer but these three, so grass and smoke do not
    // stop a bullet.
    const LayerMask mask{~layers.GetMask({"Grass", "Noise Collider", "Smoke"}).value};
    ShotLog* log = world.FindSystem<ShotLog>();
    for (const auto& spawn : attack.AttackSpawnPoints) {
        SceneObject* point = spawn.Get();
        if (point == nullptr) {
            Log::Error(kSource,
                       "<color=red>Missing components [AttackSpawnPoint]</Color>. Add it, otherwise the "
                       "enemy won't shoot. (" +
                           Owner().Name() + ")");
            continue;
        }
        Transform& muzzle = point->GetTransform();
        if (const SceneObject* flash = attack.muzzleFlash.Get())
            world.GetSystem<EffectPool>().Spawn(*flash, muzzle.Position(), muzzle.Rotation(), &muzzle,
                                                kMuzzleFlashTime);
        // Drawn again for each muzzle, so barrels that fire together spread.
        const Vec3 target = Scattered(*aim, attack.Scatter);
        const Vec3 from = muzzle.Position();
        if (attack.shootingMethod == WeaponsHelper::ShootingMethod::InstantiateBullet) {
            WeaponsHelper::InstantiateBullet(*soldier, from, target);
            continue;
        }
        const Vec3 toTarget = target - from;
        const float distance = Length(toTarget);
        // A target on top of the muzzle gives no direction, and the division below would run on a
        // length near zero.
        if (distance < 1e-4f) continue;
        const Vec3 direction = toTarget / distance;
        // The ray ends at the scattered point, so nothing behind it is hit. The results go into
        // the member array of five entries, which the next muzzle overwrites.
        const int count = physics.RaycastNonAlloc(from, direction, hits_, distance, mask);
        if (log != nullptr) log->Begin(Owner().Name(), point->Name(), 0);
        for (int i = 0; i < count; ++i) {
            const RaycastHit& hit = hits_[static_cast<std::size_t>(i)];
            // The soldier's own colliders can lie in front of the muzzle and would swallow the
            // shot, hence the InTree test.
            if (hit.object == nullptr || hit.object->Name() == "Noise Collider" || InTree(*hit.object, Owner()))
                continue;
            if (const SceneObject* trail = attack.bulletTrail.Get()) WeaponsHelper::CreateTrail(from, hit.point, trail);
            if (log != nullptr) {
                const BodyPartCollider* part = hit.object->GetComponent<BodyPartCollider>();
                // An object without a BodyPartCollider, such as a wall, is logged as part -1 with
                // damage 0.
                log->AddHit(hit.object->Name(), part != nullptr ? static_cast<int>(part->bodyPart) : -1,
                            part != nullptr ? static_cast<float>(attack.Damage) : 0.0f, false);
            }
            AIHelper::CheckBulletRaycast(*soldier, hit, direction);
            // One ray affects one object: entries after the first accepted hit are ignored.
            break;
        }
    }
}

void AIAttack::RocketsAttack(AIHelper::EnemyAttack& attack) {
    AIController* soldier = aiController.Get();
    if (soldier == nullptr) return;
    World& world = GetWorld();
    if (SoundSource* source = _audio.Get(); source != nullptr && attack.AttackAudio)
        source->PlayOneShot(attack.AttackAudio);
    if (attack.AttackSpawnPoints.empty()) return;
    const SceneObject* rocket = attack.rocket.Get();
    if (rocket == nullptr) {
        if (!loggedNoRocket_)
            Log::Error(kSource, "<color=red>Missing component</color> [rocket] of " + Owner().Name() +
                                    ": its rocket attack launches nothing");
        loggedNoRocket_ = true;
        return;
    }
    const std::optional<Vec3> aim = AimPoint();
    if (!aim) return;
    if (attack.UseReload) attack.CurrentAmmo -= 1.0f;
    for (const auto& spawn : attack.AttackSpawnPoints) {
        const SceneObject* point = spawn.Get();
        if (point == nullptr) continue;
        const Transform& muzzle = point->GetTransform();
        SceneObject* copy = world.Instantiate(*rocket, muzzle.Position(), muzzle.Rotation());
        if (copy == nullptr) continue;
        // The template may be inactive, and its copy would then start inactive too.
        if (!copy->ActiveSelf()) copy->SetActive(true);
        FlyingProjectile* flying = copy->GetOrAddComponent<FlyingProjectile>();
        if (flying == nullptr) continue;
        flying->startPosition = soldier->GetTransform().Position();
        flying->isRocket = true;
        flying->ApplyForce = true;
        flying->Speed = attack.flightSpeed;
        flying->ownerName = soldier->nickname;
        flying->aiOwner = soldier->HandleOf<AIController>();
        flying->damage = static_cast<float>(attack.Damage);
        // Without an explosion in the record the component keeps the value it already has.
        if (SceneObject* explosion = attack.explosion.Get()) flying->explosion = explosion->GetHandle();
        flying->TargetPoint = Scattered(*aim, attack.Scatter);
    }
}

void AIAttack::FireAttack(AIHelper::EnemyAttack& attack) {
    World& world = GetWorld();
    // The flag starts the sound once per burst although this method is called again while the
    // flame burns; DisableFireColliders clears it.
    if (!attackAudioPlay) {
        if (SoundSource* source = _audio.Get(); source != nullptr && attack.AttackAudio) {
            source->clip = attack.AttackAudio;
            source->Play();
        }
        attackAudioPlay = true;
    }
    if (attack.AttackSpawnPoints.empty()) return;
    // Flame ammunition is counted in seconds of burning: called in every frame, a CurrentAmmo of 5
    // lasts for 5 s.
    if (attack.UseReload) attack.CurrentAmmo -= world.DeltaTime();
    // One flame per muzzle for the whole burst; it is removed when the flame goes out.
    if (flames_.size() < attack.AttackSpawnPoints.size()) flames_.resize(attack.AttackSpawnPoints.size());
    for (std::size_t i = 0; i < attack.AttackSpawnPoints.size(); ++i) {
        SceneObject* point = attack.AttackSpawnPoints[i].Get();
        if (point == nullptr) continue;
        if (const SceneObject* fire = attack.fire.Get(); fire != nullptr && !flames_[i]) {
            Transform& muzzle = point->GetTransform();
            InstantiateOptions options;
            options.position = muzzle.Position();
            options.rotation = muzzle.Rotation();
            options.parent = &muzzle;
            if (SceneObject* copy = world.Instantiate(*fire, options)) {
                copy->SetHideFlags(kHideInHierarchy);
                if (!copy->ActiveSelf()) copy->SetActive(true);
                flames_[i] = copy->GetHandle();
            }
        }
        // Volumes and muzzles are matched by index. With three muzzles and two volumes the third
        // flame is only visual, and volumes past the last muzzle are not opened here.
        if (i < attack.DamageColliders.size())
            if (BoxCollider* volume = attack.DamageColliders[i].Get(); volume != nullptr && !volume->Enabled())
                volume->SetEnabled(true);
    }
}

// AttackBehaviour can call this in frame after frame while the soldier may not fire, so a repeated
// call has to find nothing left to do.
void AIAttack::DisableFireColliders() {
    if (SoundSource* source = _audio.Get(); source != nullptr && source->IsPlaying()) source->Stop();
    attackAudioPlay = false;
    for (auto& flame : flames_) {
        if (SceneObject* f = flame.Get()) GetWorld().Destroy(f);
        // The emptied handle is what lets FireAttack create a new flame for the next burst.
        flame = {};
    }
    if (AIHelper::EnemyAttack* attack = Record())
        for (const auto& h : attack->DamageColliders)
            if (BoxCollider* volume = h.Get()) SwitchOff(*volume);
}

// AttackBehaviour uses this for clips that carry no collider event: it opens the volumes itself
// and arms the timer by which OnUpdate closes them.
void AIAttack::MeleeAttack(bool visualiseOnly) {
    if (visualiseOnly) return;
    MeleeColliders("on");
    disableColliders = true;
    disableCollidersTimeout = 0.0f;
}

void AIAttack::MeleeColliders(std::string_view status) {
    AIHelper::EnemyAttack* attack = Record();
    if (attack == nullptr) return;
    const bool on = status == "on";
    for (const auto& h : attack->DamageColliders)
        if (BoxCollider* volume = h.Get()) volume->SetEnabled(on);
}

Routine AIAttack::ReloadTimeout() {
    co_await Seconds(0.5f);
    // The soldier is looked up after the wait and not before, since it may have been destroyed in
    // the meantime.
    if (AIController* soldier = aiController.Get())
        if (AnimationStateMachine* machine = soldier->anim.Get()) machine->SetBool("Reload", false);
}

Routine AIAttack::FlashGrenadeEffectDuration() {
    co_await Seconds(7.0f);
    if (AIController* soldier = aiController.Get()) soldier->EndGrenadeEffect();
    flashGrenadeEffectTimeout = {};
}
