// A soldier in Attack: whether it fires this frame and its ammunition and reload, where it moves (closing
// in, holding its ground, strafing, the cover cycle), turning toward its target, and the body-twist limits
// that keep it from firing at a target beside or behind it.

#include <cmath>

#include "ai/AIArea.h"
#include "ai/AIAttack.h"
#include "ai/AIController.h"
#include "character/Controller.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "weapons/WeaponsHelper.h"

using namespace platform;
using AIHelper::AttackTypes;

namespace {

// Runs a soldier's fight through flags that its steps share. AttackMovement measures the range,
// sets inAttackZone and notSeeTarget, and settles canAttack through the cover cycle or
// RandomMovementOnMap. UpdateBodyAiming twists the upper body toward the target and raises
// targetOutOfSight when the angle is beyond the limits. AttackBehaviour reads these flags, times
// the attacks, and passes a due shot to AIAttack or starts a melee clip. An empty magazine makes
// it start ReloadTimeout, which ends in Reload. Attacks[0] is the only record used.
constexpr float kReloadDelay = 1.0f;
/// The destination of a chase is set again only when the target has moved this far from it.
constexpr float kChaseReplan = 0.25f;

void SetBoolIfChanged(AnimationStateMachine* machine, std::string_view name, bool value) {
    if (machine != nullptr && machine->GetBool(name) != value) machine->SetBool(name, value);
}

// The layer count is tested before the state is read, so a body without a second layer simply
// reports that it is not in the state.
bool InLayerState(const AnimationStateMachine* machine, int layer, std::string_view state) {
    return machine != nullptr && machine->LayerCount() > layer && machine->CurrentState(layer).IsName(state);
}

}  // namespace

// ---- Firing ----

Controller* AIController::AimTarget() const {
    // Flames and melee use only globalTarget, which movement also steers by; the other kinds
    // prefer closestTarget and fall back to globalTarget.
    const bool meleeOrFire =
        !Attacks.empty() && (Attacks[0].AttackType == AttackTypes::Fire || Attacks[0].AttackType == AttackTypes::Melee);
    if (Controller* closest = closestTarget.Get(); closest != nullptr && !meleeOrFire) return closest;
    return globalTarget.Get();
}

void AIController::AttackBehaviour() {
    if (Attacks.empty()) return;
    AIHelper::EnemyAttack& attack = Attacks[0];
    AnimationStateMachine* machine = anim.Get();
    AIAttack* attacker = aiAttack.Get();
    const bool fire = attack.AttackType == AttackTypes::Fire;

    if (!canAttack) {
        SetBoolIfChanged(machine, "Attack", false);
        SetBoolIfChanged(machine, "Aim", false);
        if (fire && attacker != nullptr) attacker->DisableFireColliders();
        return;
    }
    SetBoolIfChanged(machine, "Aim", true);
    // The interval does not advance while layer 0 is in its attack state, so a long melee swing
    // does not use up the pause after it. With a RateOfAttack of 2 and frames of 0.02 s, about 100
    // frames outside that state make the next attack due.
    if (!InLayerState(machine, 0, "Attack")) rateOfAttack += GetWorld().DeltaTime();
    if (rateOfAttack < attack.RateOfAttack) {
        SetBoolIfChanged(machine, "Attack", false);
        if (fire && attacker != nullptr) attacker->DisableFireColliders();
        return;
    }
    // These returns leave the interval full, so the soldier fires in the first frame after the
    // flags clear. Melee ignores the twist limits but not notSeeTarget.
    if ((targetOutOfSight && attack.AttackType != AttackTypes::Melee) || notSeeTarget) return;
    // Without a target there is nothing to aim at (a death may clear it in the frame it fires).
    if (AimTarget() == nullptr) return;
    rateOfAttack = 0.0f;

    if (attack.AttackType == AttackTypes::Melee) {
        if (attack.MeleeAttackAnimations.empty() || InLayerState(machine, 0, "Attack") ||
            (machine != nullptr && machine->GetBool("Attack")))
            return;
        const auto& clips = attack.MeleeAttackAnimations;
        // The upper bound of the whole-number Range is excluded: three clips give an index from 0
        // to 2.
        const Clip& clip = clips[static_cast<std::size_t>(GetWorld().Rand().Range(0, static_cast<int>(clips.size())))];
        if (!clip) return;
        if (attacker != nullptr && !WeaponsHelper::HasAnimationCollidersEvent(clip.get())) attacker->MeleeAttack(false);
        // The chosen clip is put in place under "_EnemyAttack" before the flag is raised, so that
        // the attack state starts with the right animation.
        if (newController) {
            ClipOverrides.Set("_EnemyAttack", clip);
            ClipOverrides.ApplyTo(*newController);
        }
        if (machine != nullptr) machine->SetBool("Attack", true);
        return;
    }

    // With a magazine, three things block a shot: no ammunition, the reload state and the reload
    // flag. The flag covers the frames before the state is entered, when Reload has already
    // refilled CurrentAmmo.
    const bool loaded = !attack.UseReload || (attack.CurrentAmmo > 0.0f && !InLayerState(machine, 1, "Reload") &&
                                              !(machine != nullptr && machine->GetBool("Reload")));
    if (loaded) {
        if (attacker != nullptr) attacker->Attack(attack);
        if (fire) {
            if (machine != nullptr) machine->SetBool("Attack", true);
        } else if (isHuman && machine != nullptr && machine->LayerCount() > 1) {
            machine->Play("Attack", 1, 0.0f);
        }
        // Running dry in cover ends the firing phase at once, so the reload falls into the hidden
        // phase.
        if (attack.UseReload && attack.CurrentAmmo <= 0.0f && machine != nullptr && machine->GetBool("Covers State"))
            canAttack = false;
    }
    // The handle alone does not say a reload is coming: a stop-all of the soldier's routines leaves it set
    // but dead, so only a routine that still runs counts, and an empty magazine asks again at every
    // interval (not only after a shot, which an empty magazine never fires).
    if (attack.UseReload && attack.CurrentAmmo <= 0.0f && !reloadRoutine.IsRunning())
        reloadRoutine = StartRoutine(ReloadTimeout(), "ReloadTimeout");
}

Routine AIController::ReloadTimeout() {
    // Counted from the empty magazine, the ammunition returns after 1 s and the Reload flag drops
    // 0.5 s later, so the next shot is at least 1.5 s away.
    co_await Seconds(kReloadDelay);
    Reload();
}

void AIController::Reload() {
    reloadRoutine = {};
    AnimationStateMachine* machine = anim.Get();
    if (machine != nullptr) {
        machine->SetBool("Reload", true);
        machine->SetBool("Attack", false);
    }
    // InventoryAmmo serves as the magazine size and is not reduced by the refill.
    if (!Attacks.empty()) Attacks[0].CurrentAmmo = Attacks[0].InventoryAmmo;
    if (AIAttack* attacker = aiAttack.Get()) attacker->StartRoutine(attacker->ReloadTimeout(), "ReloadTimeout");
}

void AIController::PlayAttackSound() {
    if (Attacks.empty() || !Attacks[0].AttackAudio) return;
    SoundSource* source = nullptr;
    if (SceneObject* held = weapon.Get()) source = held->GetComponent<SoundSource>();
    if (source == nullptr) source = audioSource.Get();
    if (source != nullptr) source->PlayOneShot(Attacks[0].AttackAudio);
}

// ---- Moving ----

float AIController::AttackRange() const { return distanceToSee * attackDistancePercent / 100.0f; }

void AIController::AttackMovement() {
    Controller* target = globalTarget.Get();
    if (target == nullptr) return;
    AnimationStateMachine* machine = anim.Get();
    if (runWhileAttacking) SetBoolIfChanged(machine, "Run", true);
    // AttackRange takes a percentage of the sight distance: 50 units at 60 percent give 30.
    const float range = AttackRange();
    const float toTarget = Distance(GetTransform().Position(), target->GetTransform().Position());
    inAttackZone = toTarget < range;
    if (const Controller* aimed = AimTarget()) {
        for (const auto& record : allPlayersInScene) {
            if (!record || record->controller.Get() != aimed) continue;
            // Seeing either the head or the hips is enough; only when both are hidden does the
            // obstacle flag decide. A target without a record leaves the last value in place.
            notSeeTarget = (record->seePlayerHead || record->seePlayerHips) ? false : record->isObstacle;
            break;
        }
    }
    if (!useCovers) {
        RandomMovementOnMap();
        return;
    }
    AIArea* zone = aiArea.Get();
    SceneObject* pointObject = currentCoverPoint != nullptr ? currentCoverPoint->pointTransform.Get() : nullptr;
    if (pointObject == nullptr) {
        if (zone != nullptr) zone->SetSuitableCoverPoint(*this);
        return;
    }
    if (toTarget > range) {
        // Out of range the point is given up, and its link to the soldier has to be cleared before
        // the pointer to it is lost. The next frame asks for a new one.
        currentCoverPoint->aIController = {};
        currentCoverPoint = nullptr;
        return;
    }
    const Vec3 coverPosition = pointObject->GetTransform().Position();
    SetDest(coverPosition);
    const float c = Distance(GetTransform().Position(), coverPosition);
    if (c > 10.0f && zone != nullptr) zone->SetSuitableCoverPoint(*this);
    if (c <= 1.0f) {
        if (!agentIsStopped) StopMovement();
        CoverBehaviour();
        return;
    }
    if (agentIsStopped) StartMovement(machine != nullptr && machine->GetBool("Covers State"));
    if (machine != nullptr) machine->SetFloat("DistanceToTarget", 10.0f);
    const Controller* aimed = AimTarget();
    const float t = aimed != nullptr ? Distance(GetTransform().Position(), aimed->GetTransform().Position()) : 0.0f;
    // With a range of 30, a target at 15 or more makes the soldier head for cover without firing,
    // with the cover state on within 7 units of the point. A nearer target lets it fire while
    // strafing there, unless the cover state is already on within those 7 units. Without an aimed
    // target the distance is 0 and counts as near.
    if (t >= range / 2.0f) {
        canAttack = false;
        SetBoolIfChanged(machine, "Covers State", c <= 7.0f);
        AllSidesMovement(false);
        return;
    }
    if (c > 7.0f) SetBoolIfChanged(machine, "Covers State", false);
    if (machine == nullptr || !machine->GetBool("Covers State")) {
        canAttack = true;
        AllSidesMovement(true);
        RotateToTarget();
    } else {
        canAttack = false;
    }
}

void AIController::CoverBehaviour() {
    AnimationStateMachine* machine = anim.Get();
    if (machine != nullptr && !machine->GetBool("Covers State")) {
        machine->SetBool("Covers State", true);
        canAttack = false;
    }
    timerBehindCover += GetWorld().DeltaTime();
    // One timer serves both phases, and each switch draws the length of the next: 3 or 4 s hidden,
    // 7 to 9 s firing. During the reload state the timer runs on but the switch waits, so it can
    // come in the first frame after the reload.
    if (timerBehindCover > timeBehindCover && !InLayerState(machine, 1, "Reload")) {
        timerBehindCover = 0.0f;
        Random& random = GetWorld().Rand();
        if (canAttack) {
            timeBehindCover = static_cast<float>(random.Range(3, 5));  // whole seconds 3 or 4
            canAttack = false;
            // Going into hiding is used to reload at half a magazine or less: of 30 rounds, 15
            // left reloads and 16 does not.
            if (!Attacks.empty() && Attacks[0].UseReload && Attacks[0].CurrentAmmo <= Attacks[0].InventoryAmmo * 0.5f)
                Reload();
        } else {
            timeBehindCover = static_cast<float>(random.Range(7, 10));  // whole seconds 7 to 9
            canAttack = true;
        }
    }
    if (canAttack) RotateToTarget();
}

void AIController::RandomMovementOnMap() {
    if (!globalTarget) return;
    NavAgent* navAgent = agent.Get();
    // An observer takes this branch whatever the distance: it turns and may fire, but returns
    // before the movement below.
    if (observer || (inAttackZone && !notSeeTarget)) {
        canAttack = true;
        RotateToTarget();
        // With the agent steering the rotation as well, it would work against RotateToTarget.
        if (navAgent != nullptr) navAgent->updateRotation = false;
        if (observer) return;
        // This is the setting, not the method that differs only in its first letter. Deactivating
        // a point on arrival marks it as used up, and the next pass then picks another.
        if (allSidesMovement) {
            SceneObject* point = currentPointToMove.Get();
            if (point == nullptr || !point->ActiveSelf()) {
                SetRandomPoint();
            } else if (Distance(GetTransform().Position(), point->GetTransform().Position()) < 1.0f) {
                point->SetActive(false);
            } else {
                AllSidesMovement(true);
            }
        } else if (!agentIsStopped) {
            StopMovement();
        }
        return;
    }
    MoveToPlayer();
    AllSidesMovement(false);
    if (SceneObject* point = currentPointToMove.Get(); point != nullptr && point->ActiveSelf()) point->SetActive(false);
    // A chasing soldier holds its fire until range and sight are both regained.
    canAttack = false;
}

void AIController::MoveToPlayer() {
    AnimationStateMachine* machine = anim.Get();
    SetBoolIfChanged(machine, "Covers State", false);
    if (agentIsStopped) StartMovement(false);
    const Controller* target = globalTarget.Get();
    NavAgent* navAgent = agent.Get();
    if (target == nullptr || navAgent == nullptr || !navAgent->IsOnNavMesh()) return;
    const Vec3 goal = target->GetTransform().Position();
    if (!navAgent->HasPath() || Distance(navAgent->Destination(), goal) > kChaseReplan) navAgent->SetDestination(goal);
}

void AIController::SetRandomPoint() {
    AnimationStateMachine* machine = anim.Get();
    SceneObject* point = currentPointToMove.Get();
    if (const Controller* target = globalTarget.Get()) {
        const AIArea* zone = aiArea.Get();
        point = AIHelper::RandomNavmeshPoint(GetWorld(), target->GetTransform().Position(), 10, "attack",
                                             zone != nullptr ? zone->navMeshArea : ~0u, point, GetTransform());
        currentPointToMove = point != nullptr ? point->GetHandle() : Handle<SceneObject>{};
    } else if (point == nullptr) {
        point = AIHelper::CreatePointToCheck(GetWorld(), GetTransform().Position(), "attack");
        currentPointToMove = point != nullptr ? point->GetHandle() : Handle<SceneObject>{};
    }
    // No usable point means standing still; while it stays null or inactive, RandomMovementOnMap
    // asks again on its next pass.
    if (point == nullptr || !point->ActiveSelf()) {
        SetBoolIfChanged(machine, "AllSidesMovement", false);
        if (!agentIsStopped) StopMovement();
        return;
    }
    SetDest(point->GetTransform().Position());
}

void AIController::AllSidesMovement(bool enable) {
    AnimationStateMachine* machine = anim.Get();
    NavAgent* navAgent = agent.Get();
    if (enable) {
        if (machine != nullptr && navAgent != nullptr) {
            const SceneObject* eyes = directionObject.Get();
            const Vec3 forward = eyes != nullptr ? eyes->GetTransform().Forward() : GetTransform().Forward();
            AIHelper::AllSidesMovement(Helper::AngleBetween(forward, navAgent->Velocity()), *machine,
                                       GetWorld().DeltaTime());
        }
        if (agentIsStopped) StartMovement(false);
        if (navAgent != nullptr) navAgent->updateRotation = false;
    } else if (navAgent != nullptr) {
        navAgent->updateRotation = true;
    }
    SetBoolIfChanged(machine, "AllSidesMovement", enable);
}

void AIController::RotateToTarget() {
    AnimationStateMachine* machine = anim.Get();
    // A melee swing keeps its direction, so the soldier does not follow a target that steps aside.
    if (IsMelee() && InLayerState(machine, 0, "Attack")) return;
    const Controller* target = AimTarget();
    const SceneObject* eyes = directionObject.Get();
    if (target == nullptr || eyes == nullptr) return;
    Vec3 d = target->GetTransform().Position() - eyes->GetTransform().Position();
    // Height is dropped so that the soldier turns about the vertical only and does not tilt toward
    // a target above or below.
    d.y = 0.0f;
    if (Length(d) < 1e-4f) return;
    const float dt = GetWorld().DeltaTime();
    desiredRotation = LookRotation(d);
    desiredRotationAngle = Helper::AngleBetween(eyes->GetTransform().Forward(), d);
    // The value closes dt * 3 of the remaining gap: at 0.02 s that is 6 percent a frame, so from 0
    // toward 90 the first step is 5.4.
    if (machine != nullptr)
        machine->SetFloat("Angle", Lerp(machine->GetFloat("Angle"), desiredRotationAngle, dt * 3.0f));
    GetTransform().SetRotation(Slerp(GetTransform().Rotation(), desiredRotation, dt * turnSpeed));
}

// ---- Body aiming ----

void AIController::UpdateBodyAiming() {
    const Transform* body = bodyDirectionObject ? &bodyDirectionObject.Get()->GetTransform() : nullptr;
    if (body == nullptr) return;
    const float dt = GetWorld().DeltaTime();
    AnimationStateMachine* machine = anim.Get();
    const AIArea* zone = aiArea.Get();
    const bool melee = IsMelee();
    const Controller* target = AimTarget();
    const bool aiming = zone != nullptr && !zone->allPlayersInScene.empty() && globalTarget &&
                        currentState == AIHelper::EnemyStates::Attack && canAttack && !melee;
    auto pointOf = [&](const Controller& c) {
        // A flame is aimed at the target's own position, the other kinds at its upper body.
        if (!Attacks.empty() && Attacks[0].AttackType == AttackTypes::Fire) return c.GetTransform().Position();
        return AIHelper::UpperBodyPoint(c);
    };
    Vec3 direction;
    if (aiming && target != nullptr) {
        direction = pointOf(*target) - body->Position();
    } else if (target != nullptr && !melee) {
        direction = pointOf(*target) - body->Position();
    } else {
        const SceneObject* eyes = directionObject.Get();
        direction = eyes != nullptr ? eyes->GetTransform().Forward() : GetTransform().Forward();
    }
    if (Length(direction) < 1e-4f) return;
    desiredBodyRotationAngle = Helper::AngleBetween(direction, *body);

    static constexpr std::string_view kBusyStates[] = {
        "Covers Idle State", "Covers Left Rotate", "Covers Movement", "Walk", "Covers Right Rotate", "Attack", "Find",
        "Damage Reaction",   "Grenades Reaction"};
    bool busy = false;
    for (const std::string_view s : kBusyStates) busy = busy || InLayerState(machine, 0, s);
    const bool within = std::abs(desiredBodyRotationAngle.x) <= bodyRotationLimits.x &&
                        std::abs(desiredBodyRotationAngle.y) <= bodyRotationLimits.y;
    // Aiming at a target beyond the limits raises targetOutOfSight, and only this branch lowers
    // it. A soldier that is not aiming, or is busy with the target within the limits, keeps the
    // last value.
    if (aiming && !busy && within) {
        targetOutOfSight = false;
        // The limits ease rather than the angles, and the clamp below turns that into a smooth
        // twist. They open at twice the rate they close: with a limit of 60 and frames of 0.02 s,
        // the first step up from 0 is 2.4 and the first step down from 60 is 1.2.
        currentBodyRotationLimits = Lerp(currentBodyRotationLimits, bodyRotationLimits, dt * 2.0f);
    } else {
        if (aiming && !within) targetOutOfSight = true;
        currentBodyRotationLimits = Lerp(currentBodyRotationLimits, Vec2{0.0f}, dt);
    }
    desiredBodyRotationAngle.x =
        std::clamp(desiredBodyRotationAngle.x, -currentBodyRotationLimits.x, currentBodyRotationLimits.x);
    desiredBodyRotationAngle.y =
        std::clamp(desiredBodyRotationAngle.y, -currentBodyRotationLimits.y, currentBodyRotationLimits.y);

    // The upper body turns toward the aim point about the hips' aiming reference: sideways about the vertical,
    // then up or down about the reference's right axis. The animation pass poses the bone again next frame.
    if (multiplayerBot) return;
    Transform* bone = nullptr;
    if (isHuman && machine != nullptr)
        bone = machine->GetBone(HumanBone::Spine);
    else if (SceneObject* generic = genericAvatarBody.Get())
        bone = &generic->GetTransform();
    if (bone == nullptr) return;
    Vec2 angles = desiredBodyRotationAngle;
    // A humanoid bone gets the full angle in each frame, a generic one only a share of it: 30 at a
    // bodyRotationSpeed of 2 and 0.02 s turns it by 1.2.
    if (!isHuman) angles *= bodyRotationSpeed * dt;
    const Vec3 pivot = body->Position();
    bone->RotateAround(pivot, kVec3Up, -angles.y);
    bone->RotateAround(pivot, body->Right(), -angles.x);
}
