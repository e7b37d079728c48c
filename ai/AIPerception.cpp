// A soldier's senses and attention: sight and close range each frame, hearing from its hearing trigger,
// attention raised by what it notices and by hits, decay when nothing has been noticed for a while, and
// the corpse routine of a dead soldier.

#include <algorithm>
#include <limits>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "character/Controller.h"
#include "level/StealthZone.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"

using namespace platform;
using AIHelper::EnemyStates;
using AIHelper::OpponentsDetectionType;

namespace {

// Both handles must still resolve, so a record whose character has been removed counts as not
// alive.
bool Alive(const AIHelper::Opponent& r) {
    const Controller* c = r.controller.Get();
    return r.player && c != nullptr && c->health > 0.0f;
}

// Compares record identity, not the character: two records for the same controller are different
// entries here.
bool Listed(const AIHelper::OpponentList& list, const AIHelper::Opponent* record) {
    for (const auto& r : list)
        if (r.get() == record) return true;
    return false;
}

}  // namespace

// Falls back from bodyDirectionObject to directionObject and then to the soldier itself, so
// callers get a usable transform in each case.
Transform& AIController::Eye() const {
    if (SceneObject* o = bodyDirectionObject.Get()) return o->GetTransform();
    if (SceneObject* o = directionObject.Get()) return o->GetTransform();
    return GetTransform();
}

bool AIController::TargetHidden(const Controller& character) { return StealthZone::IsHidden(character); }

// ---- Scanning ----

void AIController::AddOpponentRecord(AIHelper::OpponentPtr record) {
    allPlayersInScene.push_back(std::move(record));
    const std::size_t n = allPlayersInScene.size();
    // Room for one entry per known record is reserved up front, so that filling these lists during
    // play need not reallocate.
    for (AIHelper::OpponentList* list :
         {&allPlayersSeenByEnemy, &allPlayersHeardByEnemy, &allPlayersNearEnemy, &playersToRemove})
        list->reserve(n);
}

// Rebuilds the seen and near lists on each call from the records in allPlayersInScene. The heard
// list is left alone, since the hearing trigger maintains it. Without a zone, or with no player in
// it, the call returns before clearing, and the lists keep their previous contents.
void AIController::ScanningProcess() {
    AIArea* zone = aiArea.Get();
    if (zone == nullptr || !zone->hasAnyPlayerInZone) return;
    allPlayersSeenByEnemy.clear();
    allPlayersNearEnemy.clear();
    const Controller* closest = nullptr;
    float closestDistance = std::numeric_limits<float>::max();
    const bool sight = opponentsDetectionType == OpponentsDetectionType::Vision ||
                       opponentsDetectionType == OpponentsDetectionType::All;
    const bool touch = opponentsDetectionType == OpponentsDetectionType::CloseRange ||
                       opponentsDetectionType == OpponentsDetectionType::All;
    // Soldiers without sight get a check of the hips only, and only while attacking. This never
    // overlaps with sight, so a record enters the seen list at most once per scan.
    const bool hipsOnlyInAttack = opponentsDetectionType == OpponentsDetectionType::Hearing ||
                                  opponentsDetectionType == OpponentsDetectionType::CloseRange;
    const bool attacking = currentState == EnemyStates::Attack;
    const Vec3 here = GetTransform().Position();
    const Transform& eye = Eye();

    // The size is read again on each turn and the record is held by its own pointer, so the loop
    // does not depend on the list staying unchanged through the zone calls.
    for (std::size_t i = 0; i < allPlayersInScene.size(); ++i) {
        const AIHelper::OpponentPtr record = allPlayersInScene[i];
        if (!record) continue;
        const Controller* character = record->controller.Get();
        if (!record->player || character == nullptr) {
            zone->ClearEmptyPlayer(record, true);
            continue;
        }
        AIHelper::Opponent& r = *record;
        const bool alive = character->health > 0.0f;
        // A dead character, or one outside the zone, loses its sight and range flags but is not
        // removed from the known records.
        if (!alive || !zone->InZone(*character)) {
            r.seePlayerHead = r.seePlayerHips = r.inAttentionZone = false;
        } else {
            const float d = Distance(here, character->GetTransform().Position());
            if (touch) {
                if (d <= detectionDistance) {
                    r.inAttentionZone = true;
                    allPlayersNearEnemy.push_back(record);
                    // Noticing someone holds off the decay: UpdateAttentionTimers allows it again
                    // only after the timer has passed 3 seconds.
                    canReduceAttentionValue = false;
                    increaseAttentionValueTimer = 0.0f;
                } else {
                    r.inAttentionZone = false;
                }
            }
            if (sight) {
                if (d < distanceToSee) {
                    // Under the grenade effect nothing is seen, whatever the distance.
                    if (grenadeEffect) {
                        r.seePlayerHips = r.seePlayerHead = false;
                    } else {
                        // Hips and head are tested separately, but both calls are given the same
                        // seeDirectly, isObstacle and inSight fields, so what the second call
                        // writes there replaces the result of the first.
                        r.seePlayerHips = AIHelper::CheckRaycast(
                            AIHelper::CharacterPoint(*character, character->BodyObjects.Hips, HumanBone::Hips), eye,
                            peripheralHorizontalAngle, centralHorizontalAngle, heightToSee, distanceToSee, attacking,
                            r.seeDirectly, r.isObstacle, visionHits, r.inSight);
                        r.seePlayerHead = AIHelper::CheckRaycast(
                            AIHelper::CharacterPoint(*character, character->BodyObjects.Head, HumanBone::Head), eye,
                            peripheralHorizontalAngle, centralHorizontalAngle, heightToSee, distanceToSee, attacking,
                            r.seeDirectly, r.isObstacle, visionHits, r.inSight);
                    }
                    // A hidden character is noticed by an attacking soldier, or when crouching
                    // closer than 2. Hidden and crouching at 1.5 it is noticed, at 3 it is not.
                    // The hips and head flags stay set even when the character is not listed as
                    // seen.
                    const bool noticed = attacking || !TargetHidden(*character) || (d < 2.0f && character->isCrouch);
                    if ((r.seePlayerHips || r.seePlayerHead) && noticed) {
                        allPlayersSeenByEnemy.push_back(record);
                        canReduceAttentionValue = false;
                        increaseAttentionValueTimer = 0.0f;
                    }
                } else {
                    r.seePlayerHips = r.seePlayerHead = false;
                }
            }
            if (hipsOnlyInAttack && attacking) {
                if (d < distanceToSee) {
                    r.seePlayerHips =
                        !grenadeEffect &&
                        AIHelper::CheckRaycast(
                            AIHelper::CharacterPoint(*character, character->BodyObjects.Hips, HumanBone::Hips), eye,
                            peripheralHorizontalAngle, centralHorizontalAngle, heightToSee, distanceToSee, attacking,
                            r.seeDirectly, r.isObstacle, visionHits, r.inSight);
                    // The decay timer is not reset here, since this branch needs the Attack state,
                    // in which UpdateAttentionTimers lowers nothing.
                    if (r.seePlayerHips) allPlayersSeenByEnemy.push_back(record);
                } else {
                    r.seePlayerHips = false;
                }
            }
            // The nearest living character in the zone is tracked by distance alone, whether or
            // not it was seen.
            if (attacking && d < distanceToSee && d < closestDistance) {
                closestDistance = d;
                closest = character;
            }
        }
        // The zone may hold a separate record for the same character. Copying the flags makes it
        // show the result of whichever soldier scanned last.
        if (const AIHelper::OpponentPtr shared = zone->FindOpponent(*character); shared && shared != record) {
            shared->seePlayerHips = r.seePlayerHips;
            shared->seePlayerHead = r.seePlayerHead;
            shared->hearPlayer = r.hearPlayer;
            shared->inAttentionZone = r.inAttentionZone;
        }
    }

    if (const Controller* target = globalTarget.Get()) {
        const float toTarget = Distance(here, target->GetTransform().Position());
        // With the global target 20 away, another character at 8 becomes closestTarget, while one
        // at 12 clears it. If the nearest is the global target itself the distances are equal, and
        // it is cleared too.
        if (closest != nullptr && closestDistance < 10.0f && closestDistance < toTarget)
            closestTarget = closest->HandleOf<Controller>();
        else
            closestTarget = {};
    }
}

void AIController::ClearEmptyPlayers() {
    for (const auto& gone : playersToRemove) {
        if (!gone) continue;
        for (auto it = allPlayersInScene.begin(); it != allPlayersInScene.end(); ++it) {
            // Records are matched by controller handle, as the two lists may hold different record
            // objects. Each entry removes at most one record, and the loop stops at once because
            // erasing invalidates the iterator.
            if (*it && (*it)->controller == gone->controller) {
                allPlayersInScene.erase(it);
                break;
            }
        }
    }
    playersToRemove.clear();
}

// ---- Hearing ----

void AIController::OnHearingTriggerStay(Collider& other) {
    World& world = GetWorld();
    // Handled before the detection type is tested, so smoke affects soldiers that cannot hear as
    // well. Each call restarts the timeout, which keeps the effect going while the soldier stays
    // in the smoke.
    if (other.Owner().Layer() == world.GetLayers().NameToLayer("Smoke")) {
        grenadeEffect = true;
        grenadeEffectTimeout = 0.0f;
    }
    if (opponentsDetectionType != OpponentsDetectionType::Hearing &&
        opponentsDetectionType != OpponentsDetectionType::All)
        return;
    AIArea* zone = aiArea.Get();
    if (zone == nullptr || !zone->hasAnyPlayerInZone) return;
    // The collider may sit on a child object, so the character is looked up on the root of its
    // hierarchy.
    SceneObject& root = other.Owner().GetTransform().Root().Owner();
    Controller* character = root.GetComponent<Controller>();
    if (character == nullptr) return;
    // Melee and fire colliders do not count as something heard, even when they belong to a
    // character.
    if (other.Owner().CompareTag("Melee Collider") || other.Owner().CompareTag("Fire")) return;
    if (!zone->InZone(*character)) return;
    const AIHelper::OpponentPtr record = zone->FindOpponent(*character);
    if (!record || record->player.Get() != &root) return;
    // For a character already in sight the obstacle test is skipped and hearPlayer keeps its
    // earlier value. Otherwise an obstacle between the soldier's eyes and the hips blocks the
    // sound.
    if (!record->inSight) {
        const Transform* eyes = directionObject ? &directionObject.Get()->GetTransform() : &GetTransform();
        record->isObstacle = AIHelper::IsObstacle(
            AIHelper::CharacterPoint(*character, character->BodyObjects.Hips, HumanBone::Hips).Position(), *eyes,
            visionHits);
        record->hearPlayer = !record->isObstacle;
    }
    if (!record->hearPlayer) return;
    canReduceAttentionValue = false;
    increaseAttentionValueTimer = 0.0f;
    // This runs repeatedly while the collider stays inside and the list survives between calls.
    // Without the Listed test one character would fill it with duplicates, each raising attention
    // again.
    if (character->health > 0.0f && !Listed(allPlayersHeardByEnemy, record.get()))
        allPlayersHeardByEnemy.push_back(record);
}

// One character leaving empties the whole heard list. Others still audible are put back by their
// next OnHearingTriggerStay call.
void AIController::OnHearingTriggerExit(Collider& other) {
    SceneObject& root = other.Owner().GetTransform().Root().Owner();
    const Controller* character = root.GetComponent<Controller>();
    if (character == nullptr) return;
    allPlayersHeardByEnemy.clear();
    if (AIArea* zone = aiArea.Get())
        if (const AIHelper::OpponentPtr record = zone->FindOpponent(*character)) record->hearPlayer = false;
}

// ---- Attention ----

void AIController::CalculateAttentionValueBasedOnVisiblePlayers() {
    if (opponentsDetectionType != OpponentsDetectionType::Vision &&
        opponentsDetectionType != OpponentsDetectionType::All)
        return;
    const Vec3 here = GetTransform().Position();
    // By index: a step may make the zone change what this soldier knows.
    for (std::size_t i = 0; i < allPlayersSeenByEnemy.size(); ++i) {
        const AIHelper::OpponentPtr r = allPlayersSeenByEnemy[i];
        const SceneObject* player = r ? r->player.Get() : nullptr;
        if (player == nullptr) continue;
        const bool seen = r->seePlayerHips || r->seePlayerHead;
        // With a visionDetectionTime of 2, a character within 5 adds dt / 2. Farther away it adds
        // dt / 3 when seeDirectly is set; otherwise hips and head count separately, so both
        // together add dt.
        if (Distance(here, player->GetTransform().Position()) > 5.0f) {
            if (r->seeDirectly) {
                if (seen) CharacterDetection(visionDetectionTime * 1.5f, allPlayersSeenByEnemy, "see");
            } else {
                if (r->seePlayerHips) CharacterDetection(visionDetectionTime, allPlayersSeenByEnemy, "see");
                if (r->seePlayerHead) CharacterDetection(visionDetectionTime, allPlayersSeenByEnemy, "see");
            }
        } else if (seen) {
            CharacterDetection(visionDetectionTime, allPlayersSeenByEnemy, "see");
        }
    }
}

void AIController::CalculateAttentionValueBasedOnAudiblePlayers() {
    if (opponentsDetectionType != OpponentsDetectionType::Hearing &&
        opponentsDetectionType != OpponentsDetectionType::All)
        return;
    // Each listed character makes its own call, so two heard at once raise attention twice as fast
    // as one.
    for (std::size_t i = 0; i < allPlayersHeardByEnemy.size(); ++i)
        CharacterDetection(hearingDetectionTime, allPlayersHeardByEnemy, "hear");
}

void AIController::CalculateAttentionValueBasedOnNearPlayers() {
    if (opponentsDetectionType != OpponentsDetectionType::CloseRange &&
        opponentsDetectionType != OpponentsDetectionType::All)
        return;
    // Distance plays no part here: being inside detectionDistance already put the character on the
    // list.
    for (std::size_t i = 0; i < allPlayersNearEnemy.size(); ++i)
        CharacterDetection(rangeDetectionTime, allPlayersNearEnemy, "near");
}

void AIController::CharacterDetection(float time, const AIHelper::OpponentList& activePlayers, std::string_view type) {
    // A warned soldier notices 20 percent faster: a time of 3 becomes 2.5.
    if (currentState == EnemyStates::Warning) time /= 1.2f;
    IncreaseAttentionValue(time, activePlayers, type);
}

// Turns noticing into action. Attention of about 1 leads to a search and 2 to an attack; what
// happens at each step depends on the soldier's current state and on whether the zone is already
// fighting.
void AIController::IncreaseAttentionValue(float time, const AIHelper::OpponentList& activePlayers,
                                          std::string_view /*type*/) {
    // A soldier in the middle of a link jump gains no attention, so nothing here changes its state
    // before it lands.
    if (const NavAgent* navAgent = agent.Get(); navAgent != nullptr && navAgent->IsOnOffMeshLink()) return;
    AIArea* zone = aiArea.Get();
    if (zone == nullptr) return;
    const float dt = GetWorld().DeltaTime();
    // None of the zone's steps below touches this soldier's per-sense lists, which activePlayers is one of.
    const AIHelper::OpponentList& active = activePlayers;
    // Adds the living characters the zone does not know yet and reports whether there were any, so
    // the caller can act only on real news.
    auto learnUnknown = [&] {
        bool joined = false;
        for (const auto& r : active) {
            if (!r || !Alive(*r) || zone->Knows(r->controller)) continue;
            zone->allKnowPlayersInZone.push_back(r);
            joined = true;
        }
        return joined;
    };
    // Unlike learnUnknown this does not ask whether the character is alive.
    auto someUnknown = [&] {
        for (const auto& r : active)
            if (r && !zone->Knows(r->controller)) return true;
        return false;
    };

    switch (currentState) {
        case EnemyStates::Attack:
            // Opponents are shared out again only when someone new was added, not on each frame of
            // the fight.
            if (learnUnknown()) zone->ManagePlayersBetweenOpponents();
            break;
        case EnemyStates::Warning:
            // A detection time of 0 (or a paused frame) adds nothing instead of an infinite or undefined step.
            if (time <= 0.0f) return;
            // Each call adds dt / time, so with a time of 2 and one noticed character, attention
            // climbs from 1 to 2 in two seconds.
            attentionValue += dt / time;
            if (attentionValue >= 2.0f) {
                attentionValue = 2.0f;
                zone->GenerateAttackPoints(this);
            } else if (attentionValue >= 1.0f && someUnknown()) {
                // Below 2, a new search is started only if some noticed character is still unknown
                // to the zone.
                zone->GenerateCheckPoints(AIHelper::OpponentList(active), this);
            }
            break;
        case EnemyStates::Waypoints:
            if (time <= 0.0f) return;
            // Without states there is no gradual build-up: the first notice goes straight to full
            // attention and an attack.
            if (!UseStates) {
                attentionValue = 2.0f;
                learnUnknown();
                zone->GenerateAttackPoints(this);
                break;
            }
            canReduceAttentionValue = false;
            attentionValue += dt / time;
            increaseAttentionValueTimer = 0.0f;
            if (attentionValue > 1.0f) {
                // If the zone is already fighting, the soldier skips the search and joins the
                // attack.
                if (zone->globalAttackState) {
                    attentionValue = 2.0f;
                    learnUnknown();
                    zone->GenerateAttackPoints(this);
                } else {
                    // The overshoot is cut off so that the warning phase starts at exactly 1, the
                    // same value that decay in Warning returns to.
                    attentionValue = 1.0f;
                    zone->GenerateCheckPoints(AIHelper::OpponentList(active), this);
                    // The soldier that noticed searches too, whether or not a point fell to it.
                    zone->SetWarningState(*this, nullptr);
                }
            }
            break;
        case EnemyStates::FindAfterAttack: break;
    }
}

// Attention may fall only after more than 3 seconds without a reset of the timer by the senses or
// a hit.
void AIController::UpdateAttentionTimers(float dt) {
    if (observer) monitoringTimer += dt;
    increaseAttentionValueTimer += dt;
    if (increaseAttentionValueTimer > 3.0f) canReduceAttentionValue = true;
    if (!canReduceAttentionValue) return;
    if (currentState == EnemyStates::Waypoints) {
        // On patrol attention fades toward 0, and only while all three sense lists are empty. Each
        // frame removes the share dt of what is left, so after a second roughly a third remains.
        if (attentionValue > 0.0f && allPlayersSeenByEnemy.empty() && allPlayersHeardByEnemy.empty() &&
            allPlayersNearEnemy.empty())
            attentionValue = Lerp(attentionValue, 0.0f, dt);
    } else if (currentState == EnemyStates::Warning && attentionValue > 1.0f) {
        // A warned soldier fades toward 1 and not below. While the zone is fighting with a player
        // present, the value is held.
        const AIArea* zone = aiArea.Get();
        if (zone == nullptr || !(zone->globalAttackState && zone->hasAnyPlayerInZone))
            attentionValue = Lerp(attentionValue, 1.0f, dt);
    }
}

// ---- Hits ----

void AIController::CalculateAttentionValueBasedOnDamageTaken(Controller& player) {
    // Only stores who hit; ManageValuesWhenGetDamage works out the consequences. The record is new
    // each time, so later checks go by its controller handle and not by its pointer. A newer hit
    // replaces the earlier one.
    auto record = std::make_shared<AIHelper::Opponent>();
    record->player = player.Owner().GetHandle();
    record->controller = player.HandleOf<Controller>();
    lastOpponentWhoHitThisEnemy = std::move(record);
    damageTakenFromPlayer = true;
}

// Meant for repeated calls: attention rises by a share of dt each time for as long as
// damageTakenFromPlayer stays set.
void AIController::ManageValuesWhenGetDamage(const AIHelper::OpponentPtr& opponent) {
    AIArea* zone = aiArea.Get();
    const Controller* character = opponent ? opponent->controller.Get() : nullptr;
    // A hit by a character that is gone (or stands elsewhere) is forgotten.
    if (zone == nullptr || character == nullptr || !opponent->player || !zone->InZone(*character)) {
        lastOpponentWhoHitThisEnemy.reset();
        damageTakenFromPlayer = false;
        return;
    }
    if (!damageTakenFromPlayer) return;
    const AIHelper::OpponentPtr hit = opponent;  // kept: the steps below may clear the soldier's field
    const float dt = GetWorld().DeltaTime();
    increaseAttentionValueTimer = 0.0f;
    canReduceAttentionValue = false;
    // The goals lie above the thresholds of 1 and 2 because a blend only approaches its goal. With
    // a dt of 0.02 each call covers 12 percent of the gap, so patrol goes from 0 past 1 in nine
    // calls, and Warning from 1 past 2 in nine as well.
    if (UseStates)
        attentionValue = Lerp(attentionValue, currentState != EnemyStates::Waypoints ? 2.5f : 1.5f, dt * 6.0f);
    const bool alive = character->health > 0.0f;
    // An attacker that has died since the hit is not added to the zone's known players.
    auto learn = [&] {
        if (alive && !zone->Knows(hit->controller)) zone->allKnowPlayersInZone.push_back(hit);
    };

    switch (currentState) {
        case EnemyStates::Attack:
            if (alive && !zone->Knows(hit->controller)) {
                learn();
                zone->ManagePlayersBetweenOpponents();
            }
            break;
        case EnemyStates::Waypoints:
            if (!UseStates) {
                attentionValue = 2.0f;
                learn();
                zone->GenerateAttackPoints(this);
            } else if (attentionValue >= 1.0f) {
                // Clearing the flag ends the handling of this hit, so it causes one reaction and
                // not one per call.
                damageTakenFromPlayer = false;
                if (!zone->globalAttackState) {
                    zone->GenerateCheckPoints(hit, this);
                    zone->SetWarningState(*this, nullptr);
                } else {
                    attentionValue = 2.0f;
                    learn();
                    zone->GenerateAttackPoints(this);
                }
            }
            break;
        case EnemyStates::Warning:
            // At 2 the soldier attacks; between 1 and 2 it starts a search only for an attacker
            // the zone does not know.
            if (attentionValue >= 2.0f)
                zone->GenerateAttackPoints(this);
            else if (attentionValue >= 1.0f && !zone->Knows(hit->controller))
                zone->GenerateCheckPoints(hit, this);
            break;
        case EnemyStates::FindAfterAttack: break;
    }
}

// ---- Corpse ----

Routine AIController::SomeoneSeeCorps() {
    // Runs on the dead soldier and tests its zone once per frame until someone on patrol notices
    // the body, then ends. It also ends when the zone is gone.
    for (;;) {
        AIArea* zone = aiArea.Get();
        if (zone == nullptr) co_return;
        const Vec3 body = GetTransform().Position();
        for (const auto& h : zone->allEnemiesInZone) {
            AIController* s = h.Get();
            // Soldiers already warned or fighting do not react to the body.
            if (s == nullptr || s == this || s->currentState != EnemyStates::Waypoints) continue;
            const float d = Distance(s->GetTransform().Position(), body);
            // A detection time of 0 switches the matching sense off for finding bodies, for sight
            // as well as for close range.
            const bool looks = (s->opponentsDetectionType == OpponentsDetectionType::Vision ||
                                s->opponentsDetectionType == OpponentsDetectionType::All) &&
                               s->visionDetectionTime > 0.0f;
            const bool feels = (s->opponentsDetectionType == OpponentsDetectionType::CloseRange ||
                                s->opponentsDetectionType == OpponentsDetectionType::All) &&
                               s->rangeDetectionTime > 0.0f;
            const Transform* eyes = s->directionObject ? &s->directionObject.Get()->GetTransform() : &s->GetTransform();
            // The body is seen only within the soldier's sight range, as any character would be.
            const bool spotted =
                looks && d < s->distanceToSee &&
                AIHelper::CheckRaycast(GetTransform(), *eyes, s->peripheralHorizontalAngle, s->centralHorizontalAngle,
                                       s->heightToSee, s->distanceToSee, s->visionHits);
            if (spotted || (feels && d < s->detectionDistance)) {
                zone->ManagePlayersBetweenOpponents();
                // Returning straight after the call means the body is reported once, and the loop
                // does not go on over a list the zone may have changed.
                co_return;
            }
        }
        // The zone handle is resolved again after the wait, as the zone may have gone in the
        // meantime.
        co_await NextFrame{};
    }
}
