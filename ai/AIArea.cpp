/*
 * Steers a group of AI soldiers as one unit through patrol, search and attack. Soldiers found at
 * start or spawned later pass through Enlist, and OnUpdate then decides frame by frame whether an
 * attack goes on, fades into a search or falls back to patrol. A sighting becomes search points
 * that ManagePointsToCheck deals out, while an attack throws those points away and has
 * ManagePlayersBetweenOpponents deal out targets. The zone's two point lists and the soldiers' own
 * lists describe the same objects and have to change together, just as a cover point's occupant
 * must match that soldier's currentCoverPoint.
 */
#include "ai/AIArea.h"

#include <algorithm>
#include <limits>

#include "ai/AIController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;
using AIHelper::EnemyStates;
using AIHelper::OpponentPtr;

namespace {

/// Drops the first record of the character from the list.
void DropFirst(AIHelper::OpponentList& records, const Handle<Controller>& character) {
    // The return straight after erase matters: erase invalidates the iterator, so the loop must
    // not advance it.
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (*it && (*it)->controller == character) {
            records.erase(it);
            return;
        }
    }
}

// Compares the controller handle and not the record pointer, because the zone and its soldiers
// hold separate records for the same character.
bool HasRecord(const AIHelper::OpponentList& records, const Handle<Controller>& character) {
    for (const auto& r : records)
        if (r && r->controller == character) return true;
    return false;
}

void Erase(std::vector<Handle<SceneObject>>& list, const SceneObject* point) {
    const Handle<SceneObject> h(point);
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

bool Contains(const std::vector<Handle<SceneObject>>& list, const SceneObject* point) {
    const Handle<SceneObject> h(point);
    return std::find(list.begin(), list.end(), h) != list.end();
}

// A deactivated point is how the zone marks a soldier's current destination as finished:
// HasActivePoint then returns false and ManagePointsToCheck sends the soldier to its next point.
void DeactivatePoint(AIController& ai) {
    if (SceneObject* p = ai.currentPointToMove.Get(); p != nullptr && p->ActiveSelf()) p->SetActive(false);
}

bool HasActivePoint(const AIController& ai) {
    const SceneObject* p = ai.currentPointToMove.Get();
    return p != nullptr && p->ActiveSelf();
}

// Enough for finding the nearest of several, since squaring keeps the order of distances and
// spares the square root. An offset of (3, 0, 4) gives 25, so the result must not be compared with
// a plain range.
float SquaredDistance(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return Dot(d, d);
}

}  // namespace

// ---- Start and frame ----

void AIArea::OnStart() {
    // The mask must be set before the two gathering calls below, which both sample the mesh with
    // it. Area 3 gives 1 << 3 = 8. The modulo keeps the shift below the 32 bits of the mask, as a
    // larger shift would be undefined.
    navMeshArea = 1u << (static_cast<unsigned>(defaultArea) % 32u);
    GetAllEnemies();
    GetAllCovers();
    if (!multiplayerMatch) StartRoutine(SpawnRoutine(), "spawning");
}

// The mask is derived again because defaultArea may have changed since OnStart. Soldiers and
// covers are not gathered again here.
void AIArea::Rebuild() {
    BuildNow();
    navMeshArea = 1u << (static_cast<unsigned>(defaultArea) % 32u);
}

// Enlisting the same soldier twice leaves a single entry. The vector may shrink or grow here, so
// this must not be called from inside a loop over allEnemiesInZone.
void AIArea::Enlist(AIController& soldier) {
    allEnemiesInZone.erase(std::remove_if(allEnemiesInZone.begin(), allEnemiesInZone.end(),
                                          [](const Handle<AIController>& h) { return !h; }),
                           allEnemiesInZone.end());
    const Handle<AIController> h = soldier.HandleOf<AIController>();
    if (std::find(allEnemiesInZone.begin(), allEnemiesInZone.end(), h) == allEnemiesInZone.end())
        allEnemiesInZone.push_back(h);
    soldier.aiArea = HandleOf<AIArea>();
}

void AIArea::Discharge(AIController& soldier) {
    if (multiplayerMatch) return;
    // Its search points: the zone would otherwise go on searching for a soldier that never comes.
    std::vector<Handle<SceneObject>> held = std::move(soldier.pointsToCheckForThisEnemy);
    soldier.pointsToCheckForThisEnemy.clear();
    // The point the soldier is walking to may no longer be in its own list, so it is added to the
    // ones to drop. If the handle is empty, DropPoint ignores the null.
    held.push_back(soldier.currentPointToMove);
    soldier.currentPointToMove = {};
    for (const auto& h : held) DropPoint(h.Get());
    if (AIHelper::CoverPoint* point = soldier.currentCoverPoint) {
        // The occupant and the cover's count are touched only while the point still names this
        // soldier. If another soldier holds it by now, clearing it would free a taken place and
        // make the count one too low.
        if (point->aIController.Get() == &soldier) {
            point->aIController = {};
            if (Cover* c = point->parentCover.Get()) --c->countOfEnemiesBehindThisCover;
        }
        soldier.currentCoverPoint = nullptr;
    }
    const Handle<AIController> h = soldier.HandleOf<AIController>();
    // Both lists are walked because a record in allKnowPlayersInZone need not be the same object
    // as the zone's own record of that character. An attacker left behind would make the character
    // look busier than it is when targets are dealt.
    for (const AIHelper::OpponentList* records : {&allKnowPlayersInZone, &allPlayersInScene})
        for (const auto& r : *records)
            if (r) std::erase(r->enemiesWhoAttackPlayer, h);
    std::erase(allEnemiesInZone, h);
}

// A soldier belongs to the zone when a mesh point of the zone's area lies within 1 unit of it.
// Soldiers without health are passed over, so a body is never counted as a member.
void AIArea::GetAllEnemies() {
    Navigation& nav = GetWorld().GetSystem<Navigation>();
    for (AIController* soldier : GetWorld().FindAll<AIController>()) {
        NavHit hit;
        if (soldier->health <= 0.0f) continue;
        if (!nav.SamplePosition(soldier->GetTransform().Position(), 1.0f, navMeshArea, hit)) continue;
        Enlist(*soldier);
    }
}

// Uses the same 1 unit test as for soldiers. Covers are appended without a check for duplicates,
// so this relies on being called once, from OnStart.
void AIArea::GetAllCovers() {
    Navigation& nav = GetWorld().GetSystem<Navigation>();
    for (Cover* cover : GetWorld().FindAll<Cover>()) {
        NavHit hit;
        if (nav.SamplePosition(cover->GetTransform().Position(), 1.0f, navMeshArea, hit))
            allCoversInZone.push_back(cover->HandleOf<Cover>());
    }
}

// The wait for the next frame is what hands control back; without it the endless loop would never
// leave its first frame.
Routine AIArea::SpawnRoutine() {
    for (;;) {
        SpawnStep();
        co_await NextFrame{};
    }
}

void AIArea::SpawnStep() {
    World& world = GetWorld();
    for (Helper::EnemyToSpawn& record : enemiesToSpawn) {
        record.currentTime += world.DeltaTime();
        // The timer keeps its value when a later check refuses the spawn because the count is
        // reached. A place that becomes free after the timeout is therefore filled on the next
        // frame and not after another full wait.
        if (record.currentTime < record.spawnTimeout) continue;
        if (record.spawnConstantly)
            allEnemiesInZone.erase(std::remove_if(allEnemiesInZone.begin(), allEnemiesInZone.end(),
                                                  [](const Handle<AIController>& h) { return !h; }),
                                   allEnemiesInZone.end());
        // The two modes count differently. A constant record compares its count with the soldiers
        // now in the zone, whoever spawned them: with count 5 and 3 soldiers left it adds 2 more,
        // one per timeout. Other records compare with what they have spawned so far, so losses are
        // not replaced.
        const int alive =
            record.spawnConstantly ? static_cast<int>(allEnemiesInZone.size()) : record.spawnedEnemiesCount;
        SceneObject* prefab = record.aiPrefab.Get();
        if (alive >= record.count || prefab == nullptr) continue;
        // Reset before the zone is chosen, so a record without a usable zone tries again after a
        // full timeout and not on each frame.
        record.currentTime = 0.0f;
        const SpawnZone* zone = nullptr;
        if (record.currentSpawnMethodIndex == 0) {
            // An empty list is an empty zone: nothing spawns.
            if (!spawnZones.empty())
                zone = spawnZones[static_cast<std::size_t>(world.Rand().Range(0, static_cast<int>(spawnZones.size())))]
                           .Get();
        } else {
            zone = record.spawnZone.Get();
        }
        if (zone == nullptr) continue;
        const Vec3 position = CharacterHelper::GetRandomPointInRectangleZone(*zone);
        SceneObject* object = world.Instantiate(*prefab, position, Euler(0.0f, zone->Yaw(), 0.0f));
        if (object == nullptr) continue;
        object->SetName(prefab->Name());
        // Counted as soon as the object exists, before its component is looked up. A prefab
        // without an AIController thus still uses up the record's count and cannot spawn without
        // end.
        ++record.spawnedEnemiesCount;
        AIController* soldier = object->GetComponent<AIController>();
        if (soldier == nullptr) {
            Log::Error("AI Area",
                       "<color=red>Missing component</color> [AIController] on the spawned " + prefab->Name());
            continue;
        }
        Enlist(*soldier);
        // The newcomer gets fresh records holding just the character and its controller. Sharing
        // the zone's records would mix its perception flags with those kept by the zone.
        for (const auto& r : allPlayersInScene) {
            if (!r) continue;
            auto copy = std::make_shared<AIHelper::Opponent>();
            copy->player = r->player;
            copy->controller = r->controller;
            soldier->AddOpponentRecord(std::move(copy));
        }
        if (record.movementBehavior) soldier->MovementBehaviour = record.movementBehavior;
    }
}

bool AIArea::InZone(const Controller& controller) const {
    // currentNavMeshArea is compared as a mask, not as an area index: for area 3 the match is 8.
    return controller.onNavMesh && controller.currentNavMeshArea == static_cast<int>(navMeshArea);
}

// The order of the steps carries meaning: presence in the zone is worked out before it is used to
// end or keep up an attack, and the fall back to patrol comes last so that it sees the state the
// earlier steps left.
void AIArea::OnUpdate() {
    const float dt = GetWorld().DeltaTime();
    getCoversTimeout += dt;
    findPlayersTimer += dt;
    // The timer also runs while characters are known and is reset only by a scan. If the list
    // empties later than 2 seconds after the last scan, the next one follows at once; while nobody
    // is found it repeats about every 2 seconds.
    if (findPlayersTimer > 2.0f && allPlayersInScene.empty()) {
        findPlayersTimer = 0.0f;
        FindPlayers();
    }

    hasAnyPlayerInZone = false;
    for (const auto& r : allPlayersInScene)
        if (r)
            if (const Controller* c = r->controller.Get(); c != nullptr && InZone(*c)) hasAnyPlayerInZone = true;

    // With no character in the zone the attack ends without waiting for the timer, provided no
    // search points are left. EndAttack clears the known characters and may create new points,
    // which then keep the zone searching.
    if (!hasAnyPlayerInZone && globalAttackState && pointsToCheck.empty()) EndAttack();

    // In IndependentOpponents mode this whole block is passed over, so neither the timed end of an
    // attack nor the regular cover update happens there.
    if (hasAnyPlayerInZone && globalAttackState && !Independent()) {
        bool perceived = false;
        for (const auto& r : allPlayersInScene) {
            if (!r) continue;
            const Controller* c = r->controller.Get();
            if (c == nullptr || !InZone(*c)) continue;
            // One perceived character is enough to keep the attack alive for the whole zone. With
            // the default of 15 seconds, a glimpse after 14 seconds sets the timer back to zero
            // and the full wait begins again.
            if (r->seePlayerHead || r->seePlayerHips || r->hearPlayer || r->inAttentionZone) perceived = true;
        }
        if (perceived) {
            endAttackTimer = 0.0f;
        } else {
            endAttackTimer += dt;
            if (endAttackTimer > disableAttackStateTime) EndAttack();
        }
        // The timer also grows outside attacks, so covers are usually judged on the first frame of
        // a new attack and then about once a second.
        if (getCoversTimeout > 1.0f) {
            GetSuitableCovers();
            getCoversTimeout = 0.0f;
        }
    }

    bool anySoldier = false;
    for (const auto& h : allEnemiesInZone) anySoldier |= static_cast<bool>(h);
    // A zone whose soldiers are gone has nobody to finish a search or an attack, so both are ended
    // here directly.
    if (!anySoldier && (globalAttackState || !pointsToCheck.empty())) {
        globalAttackState = false;
        ClearPoints();
    }

    // No points and no attack means the search is over: the zone forgets the characters it knew
    // and sends its soldiers back to Waypoints. The break lets one soldier change per frame, so
    // four searching soldiers need four frames. Zones made up of observers alone are left out.
    if (pointsToCheck.empty() && !globalAttackState && !Independent()) {
        bool someWalker = false;
        for (const auto& h : allEnemiesInZone)
            if (const AIController* s = h.Get(); s != nullptr && !s->observer) someWalker = true;
        if (someWalker) {
            allKnowPlayersInZone.clear();
            assignedPointsToCheck.clear();
            for (const auto& h : allEnemiesInZone) {
                AIController* s = h.Get();
                if (s != nullptr && s->currentState != EnemyStates::Waypoints) {
                    s->currentState = EnemyStates::Waypoints;
                    break;
                }
            }
        }
    }
}

// ---- Characters ----

OpponentPtr AIArea::FindOpponent(const Controller& controller) const {
    for (const auto& record : allPlayersInScene)
        if (record && record->controller.Get() == &controller) return record;
    return nullptr;
}

bool AIArea::Knows(const Handle<Controller>& character) const { return HasRecord(allKnowPlayersInZone, character); }

// Safe to repeat for the same character, since each list is checked for an existing record first.
// The zone and each soldier get a record of their own, because perception is stored in the record.
void AIArea::AddPlayerToGlobalList(Controller& controller) {
    const Handle<Controller> h = controller.HandleOf<Controller>();
    auto make = [&] {
        auto r = std::make_shared<AIHelper::Opponent>();
        r->player = controller.Owner().GetHandle();
        r->controller = h;
        return r;
    };
    if (!HasRecord(allPlayersInScene, h)) allPlayersInScene.push_back(make());
    for (const auto& s : allEnemiesInZone)
        if (AIController* soldier = s.Get(); soldier != nullptr && !HasRecord(soldier->allPlayersInScene, h))
            soldier->AddOpponentRecord(make());
}

// The lists are emptied first so that AddPlayerToGlobalList finds no old record and builds new
// ones. Characters without health are not added.
void AIArea::FindPlayers() {
    allPlayersInScene.clear();
    for (const auto& s : allEnemiesInZone)
        if (AIController* soldier = s.Get()) soldier->allPlayersInScene.clear();
    ClearEmptyPlayers();
    for (Controller* c : GetWorld().FindAll<Controller>())
        if (c->health > 0.0f) AddPlayerToGlobalList(*c);
}

// Records of vanished characters are collected before the first one is removed, because
// ClearEmptyPlayer erases from the very lists being walked. The shared pointers in gone keep those
// records alive meanwhile. The same character may be collected from several lists.
void AIArea::ClearEmptyPlayers() {
    AIHelper::OpponentList gone;
    auto collect = [&](const AIHelper::OpponentList& list) {
        for (const auto& r : list)
            if (r && !r->player) gone.push_back(r);
    };
    collect(allPlayersInScene);
    collect(allKnowPlayersInZone);
    for (const auto& s : allEnemiesInZone) {
        if (AIController* soldier = s.Get()) {
            collect(soldier->allPlayersInScene);
            collect(soldier->allPlayersHeardByEnemy);
            collect(soldier->allPlayersSeenByEnemy);
            collect(soldier->allPlayersNearEnemy);
        }
    }
    for (const auto& r : gone) ClearEmptyPlayer(r, true);
}

void AIArea::ClearEmptyPlayer(const OpponentPtr& opponent, bool removeFromGlobalList) {
    if (!opponent) return;
    // Copied first: the record may be one of those erased below.
    const Handle<Controller> character = opponent->controller;
    if (removeFromGlobalList) DropFirst(allPlayersInScene, character);
    DropFirst(allKnowPlayersInZone, character);
    for (const auto& s : allEnemiesInZone) {
        AIController* soldier = s.Get();
        if (soldier == nullptr) continue;
        if (removeFromGlobalList) {
            for (const auto& r : soldier->allPlayersInScene) {
                if (r && r->controller == character) {
                    // Queued and not erased, so the soldier's own list does not change under a
                    // loop that may be running over it.
                    soldier->playersToRemove.push_back(r);
                    break;
                }
            }
        }
        if (soldier->globalTarget == character) soldier->globalTarget = {};
        if (soldier->closestTarget == character) soldier->closestTarget = {};
        DropFirst(soldier->allPlayersSeenByEnemy, character);
        DropFirst(soldier->allPlayersNearEnemy, character);
        DropFirst(soldier->allPlayersHeardByEnemy, character);
        if (soldier->lastOpponentWhoHitThisEnemy && soldier->lastOpponentWhoHitThisEnemy->controller == character)
            soldier->lastOpponentWhoHitThisEnemy.reset();
    }
}

// ---- Targets ----

bool AIArea::Skipped(const AIController& soldier, const AIController* originalAI) const {
    return Independent() && soldier.currentState == EnemyStates::Waypoints && &soldier != originalAI;
}

// Deals targets soldier by soldier. Each takes the nearest character without an attacker; when
// none is left, the one with the fewest attackers. With three soldiers and two characters the
// first two get different targets, and the third joins the character listed first, as both have
// one attacker.
void AIArea::ManagePlayersBetweenOpponents() {
    for (const auto& r : allKnowPlayersInZone)
        if (r) r->enemiesWhoAttackPlayer.clear();
    bool anyKnown = false;
    for (const auto& r : allKnowPlayersInZone) anyKnown |= r && r->player;
    // Nobody is left to attack, so the zone drops into a search instead. This is also how
    // GenerateAttackPoints can end with globalAttackState false again.
    if (!anyKnown) {
        SetWarningStateToAllEnemies();
        GenerateRandomCheckPoints();
        return;
    }
    for (const auto& s : allEnemiesInZone) {
        AIController* soldier = s.Get();
        if (soldier == nullptr) continue;
        // In independent mode soldiers outside Attack keep the target they have, so states must be
        // set before this method is called.
        if (Independent() && soldier->currentState != EnemyStates::Attack) continue;
        soldier->globalTarget = {};
        const Vec3 here = soldier->GetTransform().Position();
        AIHelper::Opponent* pick = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (const auto& r : allKnowPlayersInZone) {
            if (!r || !r->player || !r->enemiesWhoAttackPlayer.empty()) continue;
            const float d = SquaredDistance(here, r->player.Get()->GetTransform().Position());
            if (d < best) {
                best = d;
                pick = r.get();
            }
        }
        if (pick == nullptr) {
            std::size_t fewest = std::numeric_limits<std::size_t>::max();
            for (const auto& r : allKnowPlayersInZone) {
                if (!r || !r->player) continue;
                // The strict comparison keeps the earlier record on a tie, which makes the order
                // of allKnowPlayersInZone decide.
                if (r->enemiesWhoAttackPlayer.size() < fewest) {
                    fewest = r->enemiesWhoAttackPlayer.size();
                    pick = r.get();
                }
            }
        }
        if (pick == nullptr) continue;
        soldier->globalTarget = pick->controller;
        pick->enemiesWhoAttackPlayer.push_back(s);
    }
}

// ---- Search points ----

void AIArea::DropPoint(SceneObject* point) {
    if (point == nullptr) return;
    Erase(pointsToCheck, point);
    Erase(assignedPointsToCheck, point);
    GetWorld().Destroy(point);
}

// A character the zone already knows starts a fresh search, so the points in soldiers' hands are
// thrown away. A new one is added to the known list if it is alive, and the running search goes on
// beside it.
void AIArea::ResetCheckPoints(const OpponentPtr& opponent) {
    if (!opponent) return;
    if (Knows(opponent->controller)) {
        ClearPoints();
        return;
    }
    const Controller* c = opponent->controller.Get();
    if (opponent->player && c != nullptr && c->health > 0.0f) allKnowPlayersInZone.push_back(opponent);
}

// Tries four points around the first one. A failed try is not repeated, so a search around one
// character has between one and five points.
void AIArea::GenerateAdditionalPoints(SceneObject* firstPoint) {
    if (firstPoint == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        SceneObject* p = AIHelper::RandomNavmeshPoint(GetWorld(), firstPoint->GetTransform().Position(), 10, "warning",
                                                      navMeshArea, nullptr, firstPoint->GetTransform());
        if (p != nullptr) pointsToCheck.push_back(p->GetHandle());
    }
}

void AIArea::GenerateCheckPoints(const OpponentPtr& opponent, AIController* originalAI) {
    // A character already gone leaves nothing to search around.
    if (!opponent || !opponent->player) return;
    ResetCheckPoints(opponent);
    SceneObject* first = AIHelper::CreatePointToCheck(
        GetWorld(), opponent->player.Get()->GetTransform().Position() + kVec3Up, "warning");
    if (first == nullptr) return;
    pointsToCheck.push_back(first->GetHandle());
    GenerateAdditionalPoints(first);
    AssignPointsToEnemies(originalAI, first);
}

void AIArea::GenerateCheckPoints(const AIHelper::OpponentList& visiblePlayers, AIController* originalAI) {
    for (const auto& r : visiblePlayers) ResetCheckPoints(r);
    std::vector<SceneObject*> firsts;
    for (const auto& r : visiblePlayers) {
        if (!r || !r->player) continue;
        SceneObject* p =
            AIHelper::CreatePointToCheck(GetWorld(), r->player.Get()->GetTransform().Position() + kVec3Up, "warning");
        if (p == nullptr) continue;
        pointsToCheck.push_back(p->GetHandle());
        firsts.push_back(p);
    }
    if (firsts.empty()) return;
    // Several characters get one extra point each, a single one gets up to four. Three characters
    // make at most 3 + 3 = 6 points, which keeps the total near what a few soldiers can hold.
    if (firsts.size() > 1) {
        for (SceneObject* f : firsts) {
            SceneObject* p = AIHelper::RandomNavmeshPoint(GetWorld(), f->GetTransform().Position(), 10, "warning",
                                                          navMeshArea, nullptr, f->GetTransform());
            if (p != nullptr) pointsToCheck.push_back(p->GetHandle());
        }
    } else {
        GenerateAdditionalPoints(firsts[0]);
    }
    AssignPointsToEnemies(originalAI, firsts[0]);
}

// Walkers are served through ManagePointsToCheck. Observers never receive a point; they are put on
// alert and turned towards firstPoint.
void AIArea::AssignPointsToEnemies(AIController* originalAI, SceneObject* firstPoint) {
    ManagePointsToCheck(originalAI);
    for (const auto& s : allEnemiesInZone) {
        AIController* soldier = s.Get();
        if (soldier == nullptr || !soldier->observer || Skipped(*soldier, originalAI)) continue;
        SetWarningState(*soldier, firstPoint);
    }
}

void AIArea::SetWarningState(AIController& ai, SceneObject* firstPoint) {
    // Soldiers already searching or attacking keep their state and attention value, so a new point
    // can never pull an attacker back to a mere warning.
    if (ai.currentState == EnemyStates::Warning || ai.currentState == EnemyStates::Attack) return;
    ai.currentState = EnemyStates::Warning;
    ai.attentionValue = 1.0f;
    if (ai.observer && firstPoint != nullptr) {
        ai.monitoringTimer = 0.0f;
        Vec3 d = firstPoint->GetTransform().Position() - ai.GetTransform().Position();
        // The height difference is removed so that the observer watches along the ground and does
        // not tilt up or down.
        d.y = 0.0f;
        ai.currentMonitoringDirection = d;
    }
}

// The state changes even when point is null. The point goes into both the soldier's list and the
// zone's assigned list; without the second entry ManagePointsToCheck would give it out again.
void AIArea::SetPointToEnemy(AIController& ai, SceneObject* point) {
    SetWarningState(ai, nullptr);
    if (point == nullptr) return;
    ai.pointsToCheckForThisEnemy.push_back(point->GetHandle());
    assignedPointsToCheck.push_back(point->GetHandle());
}

// Gives each unassigned point to a soldier, then sets idle ones moving. Take walkers A and B in
// Waypoints and five points: the first two go to one walker each by distance, as receiving a point
// switches a walker to Warning. The others go by fewest points held, so A, first in the list, ends
// with three and B with two.
void AIArea::ManagePointsToCheck(AIController* originalAI) {
    std::vector<SceneObject*> doomed;
    for (const auto& ph : pointsToCheck) {
        SceneObject* point = ph.Get();
        if (point == nullptr || Contains(assignedPointsToCheck, point)) continue;
        const Vec3 at = point->GetTransform().Position();
        AIController* chosen = nullptr;
        if (!Independent()) {
            float best = std::numeric_limits<float>::infinity();
            for (const auto& s : allEnemiesInZone) {
                AIController* soldier = s.Get();
                // More than two points means full, so this method never fills a soldier beyond
                // three.
                if (soldier == nullptr || !soldier->UseStates || soldier->currentState != EnemyStates::Waypoints ||
                    soldier->observer || soldier->pointsToCheckForThisEnemy.size() > 2)
                    continue;
                const float d = SquaredDistance(soldier->GetTransform().Position(), at);
                if (d < best) {
                    best = d;
                    chosen = soldier;
                }
            }
        }
        // Reached when no patrolling walker qualifies, or at once in independent mode. Soldiers
        // already in Warning or Attack can be picked here, with the load and not the distance
        // deciding.
        if (chosen == nullptr) {
            std::size_t fewest = std::numeric_limits<std::size_t>::max();
            for (const auto& s : allEnemiesInZone) {
                AIController* soldier = s.Get();
                if (soldier == nullptr || !soldier->UseStates || Skipped(*soldier, originalAI) || soldier->observer ||
                    soldier->pointsToCheckForThisEnemy.size() > 2)
                    continue;
                if (soldier->pointsToCheckForThisEnemy.size() < fewest) {
                    fewest = soldier->pointsToCheckForThisEnemy.size();
                    chosen = soldier;
                }
            }
        }
        if (chosen != nullptr && (chosen != originalAI || chosen->pointsToCheckForThisEnemy.size() <= 2))
            SetPointToEnemy(*chosen, point);
        else
            doomed.push_back(point);
    }
    for (const auto& s : allEnemiesInZone) {
        AIController* soldier = s.Get();
        if (soldier == nullptr || Skipped(*soldier, originalAI)) continue;
        // A soldier on its way to an active point is left alone and visits its new points later.
        // Restarting it would break off its current walk.
        if (!soldier->pointsToCheckForThisEnemy.empty() && !HasActivePoint(*soldier)) {
            soldier->StopStateRoutines();
            soldier->SetNewPointToCheck();
            soldier->StartMovement(false);
        }
    }
    for (SceneObject* p : doomed) DropPoint(p);
}

// Takes back the points given to soldiers and stops their current one. Points not yet given to
// anybody stay in pointsToCheck if their objects still exist.
void AIArea::ClearPoints() {
    std::vector<Handle<SceneObject>> taken;
    for (const auto& s : allEnemiesInZone) {
        AIController* soldier = s.Get();
        if (soldier == nullptr) continue;
        taken.insert(taken.end(), soldier->pointsToCheckForThisEnemy.begin(), soldier->pointsToCheckForThisEnemy.end());
        soldier->pointsToCheckForThisEnemy.clear();
        DeactivatePoint(*soldier);
    }
    for (const auto& h : taken) {
        SceneObject* p = h.Get();
        if (p == nullptr) continue;
        DropPoint(p);
    }
    // Points whose objects are already gone leave the lists too.
    std::erase_if(pointsToCheck, [](const Handle<SceneObject>& h) { return !h; });
    std::erase_if(assignedPointsToCheck, [](const Handle<SceneObject>& h) { return !h; });
}

// ---- Attack ----

void AIArea::GenerateAttackPoints(AIController* originalAI) {
    // Soldiers are put into Attack before targets are dealt, because in independent mode
    // ManagePlayersBetweenOpponents serves attackers alone.
    globalAttackState = true;
    endAttackTimer = 0.0f;
    for (const auto& s : allEnemiesInZone) {
        AIController* soldier = s.Get();
        if (soldier == nullptr || Skipped(*soldier, originalAI)) continue;
        SetAttackState(*soldier);
    }
    // Destroys the objects directly and clears the lists afterwards. Calling DropPoint here would
    // erase from the vector this loop is walking.
    for (const auto& h : pointsToCheck)
        if (SceneObject* p = h.Get()) GetWorld().Destroy(p);
    pointsToCheck.clear();
    assignedPointsToCheck.clear();
    ManagePlayersBetweenOpponents();
}

void AIArea::SetAttackState(AIController& ai) {
    ai.currentState = EnemyStates::Attack;
    ai.attentionValue = 2.2f;
    DeactivatePoint(ai);
    ai.pointsToCheckForThisEnemy.clear();
    ai.StopStateRoutines();
    // Observers hold their position and fight from there, so they get no movement.
    if (!ai.observer) ai.StartMovement(false);
}

void AIArea::EndAttack() {
    // The timer restarts with the attack's end, so the next attack is not ended in its first frame.
    endAttackTimer = 0.0f;
    const AIHelper::OpponentList records = allPlayersInScene;
    // Passing false makes soldiers and zone forget what they knew but keeps the zone's own
    // records, so the characters can be noticed again without a new scan.
    for (const auto& r : records) ClearEmptyPlayer(r, false);
    SetWarningStateToAllEnemies();
    GenerateRandomCheckPoints();
}

// Takes soldiers out of an attack. In independent mode attackers return straight to Waypoints.
// Otherwise the presence of one walker puts the zone on alert, observers included, while a zone of
// observers alone goes back to Waypoints because nobody could walk to a point.
void AIArea::SetWarningStateToAllEnemies() {
    bool someWalker = false;
    for (const auto& h : allEnemiesInZone)
        if (const AIController* s = h.Get(); s != nullptr && !s->observer) someWalker = true;
    for (const auto& h : allEnemiesInZone) {
        AIController* soldier = h.Get();
        if (soldier == nullptr) continue;
        if (Independent() && soldier->currentState != EnemyStates::Attack) continue;
        DeactivatePoint(*soldier);
        // Set inside the loop, so a zone without a live soldier keeps the flag here; OnUpdate
        // clears it in that case.
        globalAttackState = false;
        if (Independent()) {
            soldier->currentState = EnemyStates::Waypoints;
        } else if (someWalker) {
            soldier->currentState = EnemyStates::Warning;
            soldier->attentionValue = 1.1f;
        } else {
            soldier->currentState = EnemyStates::Waypoints;
        }
        soldier->increaseAttentionValueTimer = 0.0f;
        if (soldier->observer) {
            soldier->monitoringTimer = 0.0f;
            if (const SceneObject* eyes = soldier->directionObject.Get())
                soldier->currentMonitoringDirection = eyes->GetTransform().Forward();
        } else if (SceneObject* waypoint = soldier->CurrentWaypoint()) {
            soldier->SetDest(waypoint->GetTransform().Position());
            soldier->StartMovement(false);
        } else {
            soldier->StopMovement();
        }
    }
}

// Creates up to one point near each walker that takes part. It depends on
// SetWarningStateToAllEnemies having run: in independent mode former attackers are in Waypoints by
// then and are passed over, so they go back to patrol without a search.
void AIArea::GenerateRandomCheckPoints() {
    ClearPoints();
    for (const auto& h : allEnemiesInZone) {
        AIController* soldier = h.Get();
        if (soldier == nullptr || soldier->observer) continue;
        if (Independent() && soldier->currentState == EnemyStates::Waypoints) continue;
        SceneObject* p = AIHelper::RandomNavmeshPoint(GetWorld(), soldier->GetTransform().Position(), 10, "warning",
                                                      navMeshArea, nullptr, soldier->GetTransform());
        if (p != nullptr) pointsToCheck.push_back(p->GetHandle());
    }
    if (pointsToCheck.empty()) return;
    AIController* firstWarning = nullptr;
    for (const auto& h : allEnemiesInZone) {
        AIController* soldier = h.Get();
        if (soldier != nullptr && soldier->currentState == EnemyStates::Warning) {
            firstWarning = soldier;
            break;
        }
    }
    AssignPointsToEnemies(firstWarning, pointsToCheck.front().Get());
}

// An explosion alerts each patrolling observer that uses states and is in range, but sends just
// one walker to look, the nearest with room for another point. Range is the soldier's own
// distanceToSee, so a keen-eyed soldier may react where a closer one does not.
void AIArea::CheckExplosion(const Vec3& explosionPosition) {
    if (multiplayerMatch) return;
    SceneObject* point = AIHelper::CreatePointToCheck(GetWorld(), explosionPosition + kVec3Up, "warning");
    if (point == nullptr) return;
    pointsToCheck.push_back(point->GetHandle());
    const Vec3 at = point->GetTransform().Position();
    AIController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& h : allEnemiesInZone) {
        AIController* soldier = h.Get();
        if (soldier == nullptr) continue;
        const float d = Distance(soldier->GetTransform().Position(), at);
        if (d >= soldier->distanceToSee) continue;
        if (soldier->observer) {
            if (soldier->currentState == EnemyStates::Waypoints && soldier->UseStates) SetWarningState(*soldier, point);
        } else if (soldier->currentState == EnemyStates::Waypoints && soldier->pointsToCheckForThisEnemy.size() <= 2 &&
                   d < best) {
            best = d;
            nearest = soldier;
        }
    }
    // In independent mode nobody is sent, even if a nearest walker was found; the point is dropped
    // below.
    if (!Independent() && nearest != nullptr) {
        SetPointToEnemy(*nearest, point);
        if (!nearest->pointsToCheckForThisEnemy.empty() && !HasActivePoint(*nearest)) {
            nearest->StopStateRoutines();
            nearest->SetNewPointToCheck();
            nearest->StartMovement(false);
        }
        return;
    }
    // Nobody went to look: the point would only keep the zone searching.
    DropPoint(point);
}

// ---- Covers ----

void AIArea::GetSuitableCovers() {
    suitableCoverPoints.clear();
    World& world = GetWorld();
    const Layers& layers = world.GetLayers();
    std::uint32_t excluded = 0;
    for (const char* name : {"Enemy", "Grass", "Noise Collider", "Smoke", "Character", "MultiplayerCharacter"}) {
        const int l = layers.NameToLayer(name);
        // An unknown layer name yields a negative number, and shifting by it would be undefined,
        // so it is passed over.
        if (l >= 0) excluded |= 1u << l;
    }
    const LayerMask mask{~excluded};
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    for (const auto& ch : allCoversInZone) {
        Cover* cover = ch.Get();
        if (cover == nullptr) continue;
        // Counted afresh from the occupants, which corrects a count that drifted when a soldier
        // vanished without freeing its place. Evictions below lower it again: two occupants with
        // one evicted leave 1.
        cover->countOfEnemiesBehindThisCover = 0;
        for (const auto& p : cover->points)
            if (p.aIController) ++cover->countOfEnemiesBehindThisCover;
        for (auto& point : cover->points) {
            const SceneObject* standing = point.pointTransform.Get();
            if (standing == nullptr) continue;
            const Vec3 at = standing->GetTransform().Position();
            for (const auto& r : allKnowPlayersInZone) {
                const SceneObject* character = r ? r->player.Get() : nullptr;
                if (character == nullptr) continue;
                const Vec3 from = character->GetTransform().Position();
                const float distance = Distance(from, at);
                // Closer than 10 units a point gives no protection, whatever stands between. The
                // check also keeps distance away from zero for the division in the raycast.
                if (distance < 10.0f) {
                    point.isSuitablePoint = false;
                    break;
                }
                const int n = physics.RaycastNonAlloc(from, (at - from) / distance, coversRaycasts, distance, mask,
                                                      QueryTriggers::Ignore);
                // Nothing was hit between character and point, so the line is open and the point
                // offers no cover.
                if (n == 0) {
                    point.isSuitablePoint = false;
                    break;
                }
                // Hits come nearest first, so the first is the one the character's line meets.
                auto ownsHit = [&](int i) {
                    const SceneObject* o = coversRaycasts[static_cast<std::size_t>(i)].object;
                    return o != nullptr && cover->Owns(o->InstanceId());
                };
                const SceneObject* firstHit = coversRaycasts[0].object;
                const bool taggedCover = firstHit != nullptr && firstHit->CompareTag("Cover");
                // The nearest hit must carry the Cover tag, and this cover must own the first or
                // the second hit. The second is accepted for the case where another tagged object
                // stands in front of this cover.
                point.isSuitablePoint = taggedCover && (ownsHit(0) || (n > 1 && ownsHit(1)));
            }
            if (point.isSuitablePoint) {
                suitableCoverPoints.push_back(&point);
            } else if (AIController* occupant = point.aIController.Get()) {
                --cover->countOfEnemiesBehindThisCover;
                // Both sides of the link are cut, the soldier's pointer and the point's occupant.
                // With only one cut, the place would look taken for good or the soldier would
                // believe it still has cover.
                occupant->currentCoverPoint = nullptr;
                point.aIController = {};
            }
        }
    }
}

// Looks for the best free point and changes nothing. Without a target there is no range to
// measure, so the answer is null.
AIHelper::CoverPoint* AIArea::GetSuitableCoverPoint(AIController& ai) {
    if (suitableCoverPoints.empty()) return nullptr;
    const Controller* target = ai.globalTarget.Get();
    if (target == nullptr) return nullptr;
    const Vec3 here = ai.GetTransform().Position();
    auto countOf = [](const AIHelper::CoverPoint* p) {
        const Cover* c = p->parentCover.Get();
        return c != nullptr ? c->countOfEnemiesBehindThisCover : 0;
    };
    auto distanceOf = [&](const AIHelper::CoverPoint* p) {
        const SceneObject* t = p->pointTransform.Get();
        return t != nullptr ? Distance(here, t->GetTransform().Position()) : std::numeric_limits<float>::infinity();
    };
    // Sorted on a copy, since the shared list serves the other soldiers too. Covers with fewer
    // soldiers come first and distance decides among equals, so an empty cover 20 units away beats
    // one with a single soldier 5 units away. This spreads the group out.
    std::vector<AIHelper::CoverPoint*> order = suitableCoverPoints;
    std::stable_sort(order.begin(), order.end(), [&](const AIHelper::CoverPoint* a, const AIHelper::CoverPoint* b) {
        const int ca = countOf(a), cb = countOf(b);
        if (ca != cb) return ca < cb;
        return distanceOf(a) < distanceOf(b);
    });
    // The percentage turns sight into attack range: a distanceToSee of 40 at 50 percent gives 20,
    // and points farther than that from the target are refused.
    const float range = ai.distanceToSee * ai.attackDistancePercent / 100.0f;
    const Vec3 targetAt = target->GetTransform().Position();
    const float current = ai.currentCoverPoint != nullptr ? distanceOf(ai.currentCoverPoint) : 0.0f;
    for (AIHelper::CoverPoint* p : order) {
        const SceneObject* t = p->pointTransform.Get();
        if (t == nullptr) continue;
        // A soldier already in cover moves only to a point strictly nearer to it than its present
        // one, which also rules out the present point itself.
        if (ai.currentCoverPoint != nullptr && !(distanceOf(p) < current)) continue;
        if (p->aIController) continue;
        if (Distance(t->GetTransform().Position(), targetAt) > range) continue;
        return p;
    }
    return nullptr;
}

void AIArea::SetSuitableCoverPoint(AIController& ai) {
    AIHelper::CoverPoint* point = GetSuitableCoverPoint(ai);
    if (point == nullptr) {
        // Without a suitable point a soldier in cover stays where it is; one without cover keeps
        // moving so that it is not a standing target.
        if (ai.currentCoverPoint == nullptr) ai.RandomMovementOnMap();
        return;
    }
    if (AIHelper::CoverPoint* old = ai.currentCoverPoint) {
        // The old place is released before the new one is taken, so the counts stay right when
        // both points belong to the same cover: down one, up one.
        old->aIController = {};
        if (Cover* c = old->parentCover.Get()) --c->countOfEnemiesBehindThisCover;
        ai.currentCoverPoint = nullptr;
    }
    DeactivatePoint(ai);
    point->aIController = ai.HandleOf<AIController>();
    ai.currentCoverPoint = point;
    if (Cover* c = point->parentCover.Get()) ++c->countOfEnemiesBehindThisCover;
    // A destination is set only for an agent standing on the mesh. The point stays reserved either
    // way.
    if (const NavAgent* agent = ai.agent.Get(); agent != nullptr && agent->IsOnNavMesh())
        if (const SceneObject* t = point->pointTransform.Get()) ai.SetDest(t->GetTransform().Position());
    if (ai.agentIsStopped) {
        const AnimationStateMachine* anim = ai.anim.Get();
        // A missing state machine counts as not being in the cover state.
        ai.StartMovement(anim != nullptr && anim->GetBool("Covers State"));
    }
}
