/*
 * Drives a chaser through patrol, chase and death with two flags: flwplr, raised by the sight fan,
 * and startflw, raised by a bullet or a blast. Each update casts the fan first, then patrols,
 * chases or gives up according to the flags. Trigger contacts arrive separately and either strike
 * the player character or count a hit, and the death is reported to ingamemanage. The handles to
 * the agent, the audio source and the rules are taken in OnStart and tested before use, so a
 * missing one costs only its part of the behaviour.
 */
#include "level/myenemctr.h"

#include <algorithm>
#include <cmath>

#include "character/Controller.h"
#include "level/ingamemanage.h"
#include "level/shootbul.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {
// Passes null through, so one test covers both a missing player and a missing Controller.
Controller* ControllerOf(SceneObject* player) {
    return player != nullptr ? player->GetComponent<Controller>() : nullptr;
}
}  // namespace

void myenemctr::OnStart() {
    // Must come before the first patrol point is set, because SetDestination goes through ag_ and
    // does nothing while it is empty.
    ag_ = Handle<NavAgent>(GetComponent<NavAgent>());
    ass_ = Handle<SoundSource>(GetComponent<SoundSource>());
    if (!ag_) Log::Error("Chaser", "<color=red>Missing component</color> [NavAgent] on [" + Owner().Name() + "]");
    if (pos.empty() || !pos[0])
        Log::Error("Chaser", "<color=red>Missing patrol points</color> [pos] on [" + Owner().Name() + "]");
    else
        SetDestination(pos[0].Get()->GetTransform().Position());
    ingamemanage* rules = GetWorld().FindFirst<ingamemanage>();
    if (rules == nullptr) Log::Error("Chaser", "<color=red>Missing component</color> [ingamemanage]");
    ingm_ = Handle<ingamemanage>(rules);
    if (NavAgent* agent = ag_.Get()) agent->stoppingDistance = kStoppingDistance;
}

void myenemctr::SetDestination(const Vec3& p) {
    if (NavAgent* agent = ag_.Get()) agent->SetDestination(p);
}

// Spreads the rays evenly about the facing, edge to edge: 5 rays over 1 radian stand at -0.5,
// -0.25, 0, 0.25 and 0.5. Besides reporting a hit, it starts the chase when the player character
// is known.
bool myenemctr::CastVisionFan() {
    const int n = VisionConeResolution;
    if (n <= 0) return false;
    // The step is only defined for two rays or more; a single ray points at the fan's left edge.
    const float step = n > 1 ? VisionAngle / static_cast<float>(n - 1) : 0.0f;
    const float start = -VisionAngle / 2.0f;
    // The table is rebuilt only when the count or the width changes; fanResolution_ starts at -1,
    // so the first cast builds it.
    if (n != fanResolution_ || VisionAngle != fanAngle_) {
        fanResolution_ = n;
        fanAngle_ = VisionAngle;
        fanCos_.resize(static_cast<std::size_t>(n));
        fanSin_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float theta = start + step * static_cast<float>(i);
            fanCos_[static_cast<std::size_t>(i)] = std::cos(theta);
            fanSin_[static_cast<std::size_t>(i)] = std::sin(theta);
        }
    }
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position();
    const Vec3 forward = t.Forward();
    const Vec3 right = t.Right();
    rays_.resize(static_cast<std::size_t>(n));
    rayHits_.assign(static_cast<std::size_t>(n), 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        RayQuery& ray = rays_[i];
        ray.origin = origin;
        // Angle 0 is straight ahead and positive angles turn to the right, in the chaser's own
        // plane, so the fan tilts with it.
        ray.direction = fanCos_[i] * forward + fanSin_[i] * right;
        ray.maxDistance = VisionRange;
    }
    // Every ray is cast, with no early exit: each hit is its own sighting.
    GetWorld().GetSystem<PhysicsWorld>().RaycastBatchAny(rays_, rayHits_, VisionObstructingLayer);
    bool any = false;
    SceneObject* player = mnplr.Get();
    for (int i = 0; i < n; ++i) {
        if (!rayHits_[static_cast<std::size_t>(i)]) continue;
        any = true;
        // With no player character known, a sighting changes nothing.
        if (player == nullptr) continue;
        flwplr = true;
        SetDestination(player->GetTransform().Position());
    }
    return any;
}

// Sends the chaser back to its first patrol point at patrol speed. It clears flwplr only; ending a
// follow after a hit is left to the caller, which clears startflw.
void myenemctr::GiveUp() {
    if (!pos.empty() && pos[0]) SetDestination(pos[0].Get()->GetTransform().Position());
    flwplr = false;
    if (NavAgent* agent = ag_.Get()) {
        agent->speed = kPatrolSpeed;
        agent->acceleration = kChaseAcceleration;
    }
    // Only the scream is stopped; another clip on the same source is left alone.
    if (SoundSource* audio = ass_.Get(); audio != nullptr && audio->clip == screem) {
        audio->Stop();
        audio->clip.reset();
    }
}

void myenemctr::OnUpdate() {
    World& world = GetWorld();
    CastVisionFan();

    // This comes after the fan is cast, so a sighting in the frame that first finds the player
    // character does not start a chase yet.
    if (!mnplr) {
        if (SceneObject* p = world.FindWithTag("Player")) mnplr = p->GetHandle();
    }

    // Patrol
    NavAgent* agent = ag_.Get();
    // A new point is drawn only on arrival and while neither flag is set. The draw may repeat the
    // point just reached.
    if (agent != nullptr && agent->RemainingDistance() <= agent->stoppingDistance && !flwplr && !agent->IsStopped() &&
        !startflw) {
        if (pos.empty()) {
            if (!warnedPatrol_) {
                warnedPatrol_ = true;
                Log::Error("Chaser", "<color=red>Missing patrol points</color> [pos] on [" + Owner().Name() + "]");
            }
        } else {
            const auto& point = pos[static_cast<std::size_t>(world.Rand().Range(0, static_cast<int>(pos.size())))];
            if (SceneObject* p = point.Get()) SetDestination(p->GetTransform().Position());
        }
    }

    SceneObject* player = mnplr.Get();
    // Patrolling works without a player character; everything below needs one.
    if (player == nullptr) return;
    const Vec3 playerPos = player->GetTransform().Position();

    // Chase
    if (flwplr || startflw) {
        SetDestination(playerPos);
        if (agent != nullptr) {
            agent->speed = follospeed;
            agent->acceleration = kChaseAcceleration;
        }
        // Comparing the clip starts the scream once instead of restarting it every frame.
        if (SoundSource* audio = ass_.Get(); audio != nullptr && audio->clip != screem) {
            audio->clip = screem;
            audio->Play();
        }
    }

    // Give up a sighting beyond the distance
    const float distance = Distance(GetTransform().Position(), playerPos);
    // A follow after a hit outlasts this: startflw stays set, and the next frame's chase step sets
    // the target and speed again.
    if (distance > kGiveUpDistance && flwplr) GiveUp();

    // Follow after a hit
    if (startflw) mytime -= world.DeltaTime();
    // Both limits must be passed: once the 8 s are over, a chaser still within 12 m keeps
    // following until the player character gets farther away.
    if (mytime <= 0.0f && distance > kGiveUpDistance && startflw) {
        GiveUp();
        startflw = false;
    }
}

SoundSource* myenemctr::PlayerAudio() const {
    SceneObject* player = mnplr.Get();
    return player != nullptr ? player->GetComponent<SoundSource>() : nullptr;
}

// Plays the grunt, then the pant after 0.75 s, and clears hitplr after another 0.25 s, so a new
// strike can come one second after the last. The rules and the audio source are fetched again
// after the first wait, as either may be gone by then.
Routine myenemctr::StrikeCooldown() {
    ingamemanage* rules = ingm_.Get();
    if (SoundSource* audio = PlayerAudio()) {
        audio->clip = rules != nullptr ? rules->grunt : nullptr;
        audio->volume = 0.7f;
        audio->Play();
    }
    co_await Seconds(0.75f);
    rules = ingm_.Get();
    if (SoundSource* audio = PlayerAudio()) {
        audio->clip = rules != nullptr ? rules->pant : nullptr;
        audio->volume = 0.2f;
        audio->Play();
    }
    co_await Seconds(0.25f);
    hitplr = false;
}

void myenemctr::OnTriggerEnter(Collider& other) {
    SceneObject& entering = other.Owner();

    // Strike: only a player character with its Controller and its audio source (the strike's grunt and
    // pant play on it) is struck; without either, nothing happens and hitplr stays clear.
    if (entering.Name().find("swat") != std::string::npos && !hitplr) {
        // The entering object only supplies the name; the damage goes to mnplr, so a contact
        // before the tag lookup has found it does nothing.
        Controller* player = ControllerOf(mnplr.Get());
        if (player != nullptr && PlayerAudio() != nullptr) {
            // When health is already at zero no cool-down starts, so hitplr stays set and this
            // chaser strikes no more.
            hitplr = true;
            if (player->health > 0.0f) {
                StartRoutine(StrikeCooldown());
                player->Damage(kStrikeDamage);
                SceneObject* screen = GetWorld().FindByName("myscreen");
                AnimationStateMachine* flash =
                    screen != nullptr ? screen->GetComponent<AnimationStateMachine>() : nullptr;
                if (flash != nullptr)
                    flash->Play("myhitanim");
                else
                    Log::Warning("Chaser", "<color=yellow>Missing object</color> [myscreen]");
            }
        }
    }

    // Bullet hit
    if (entering.CompareTag("bul")) {
        ++kilnum;
        // The post-increment credits a bullet at its first chaser only; later chasers see a count
        // above zero.
        if (shootbul* bullet = entering.GetComponent<shootbul>(); bullet != nullptr && bullet->strikes++ == 0)
            if (ingamemanage* rules = ingm_.Get()) ++rules->bulletsThatStruck;
        if (ParticleEmitter* effect = ps.Get()) effect->Play();
        mytime = kFollowAfterHit;
        startflw = true;
        if (kilnum >= kHitsToDie && !killeed_) Die();
    }
}

bool myenemctr::TakeBlast(float damage) {
    // Written as a negation so that a NaN damage is refused too.
    if (killeed_ || !(damage > 0.0f)) return false;
    // Damage 50 counts 2 hits and 60 counts 3, since 2.4 rounds up. The cap keeps the conversion
    // to int in range: even infinite damage gives 40,000 hits.
    kilnum += static_cast<int>(std::ceil(std::min(damage, 1e6f) / kBlastDamagePerHit));
    if (ParticleEmitter* effect = ps.Get()) effect->Play();
    mytime = kFollowAfterHit;
    startflw = true;
    if (kilnum >= kHitsToDie) Die();
    return true;
}

void myenemctr::Die() {
    // Both callers test this flag first, so a chaser adds one kill however many hits follow.
    killeed_ = true;
    ingamemanage* rules = ingm_.Get();
    // Without a player character (or its audio source) only the pant is skipped.
    if (SoundSource* audio = PlayerAudio()) {
        audio->clip = rules != nullptr ? rules->pant : nullptr;
        audio->volume = 0.2f;
        audio->Play();
    }
    if (SceneObject* effect = diedef.Get()) {
        // Detached first, so that the effect outlives the chaser destroyed below.
        effect->GetTransform().SetParent(nullptr, true);
        effect->SetActive(true);
    }
    if (rules != nullptr) ++rules->enemkiled;
    GetWorld().Destroy(&Owner());
}
