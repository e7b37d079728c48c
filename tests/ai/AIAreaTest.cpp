// The zone: spawning, target dealing, search points, explosions, covers and the end of an attack.

#include <gtest/gtest.h>

#include "ai/Cover.h"
#include "level/SpawnZone.h"
#include "platform/navigation/NavAgent.h"
#include "tests/ai/AIScene.h"

using namespace platform;
using AIHelper::EnemyStates;

namespace ai_test {
namespace {

// Gives each test a scene with a zone in it. The tests fill the zone's public lists by hand, then
// call its methods or run the world for some frames, and read the outcome from the zone, the
// soldiers and the covers.
class AIAreaTest : public AIScene {
protected:
    void SetUp() override {
        AIScene::SetUp();
        BuildZone();
    }
    /// A record the zone knows, shared as the soldiers' perception would share it.
    AIHelper::OpponentPtr Know(Controller* c) {
        auto r = std::make_shared<AIHelper::Opponent>();
        r->player = c->Owner().GetHandle();
        r->controller = c->HandleOf<Controller>();
        // The zone and the test share one record, so a test can read from the returned pointer
        // what the zone changed in it.
        zone->allKnowPlayersInZone.push_back(r);
        return r;
    }
    int LivePoints() const {
        int n = 0;
        // A handle tests false once its object is destroyed, so stale entries left in the list are
        // not counted.
        for (const auto& h : zone->pointsToCheck) n += h ? 1 : 0;
        return n;
    }
};

TEST_F(AIAreaTest, SpawnConstantlyKeepsTheLimitAndRefillsAtOnce) {
    SceneObject* prefab = W().CreateTemplate("Trooper");
    prefab->AddComponent<AIController>();
    SceneObject* area = W().CreateObject("Spawn");
    area->GetTransform().SetLocalScale({4, 1, 4});
    auto* spawn = area->AddComponent<SpawnZone>();
    Helper::EnemyToSpawn record;
    record.aiPrefab = prefab->GetHandle();
    record.count = 3;
    record.spawnTimeout = 0.5f;
    record.spawnConstantly = true;
    zone->enemiesToSpawn.push_back(record);
    zone->spawnZones.push_back(spawn->HandleOf<SpawnZone>());
    // Six times spawnTimeout, twice what three spawns at that spacing need.
    Step(3.0f);
    ASSERT_EQ(zone->allEnemiesInZone.size(), 3u);
    for (const auto& h : zone->allEnemiesInZone) {
        ASSERT_TRUE(h);
        EXPECT_EQ(h.Get()->aiArea.Get(), zone);
        EXPECT_EQ(h.Get()->Owner().Name(), "Trooper");
    }
    // Four more spawnTimeouts, time enough for extra soldiers to appear if the limit did not hold.
    Step(2.0f);
    EXPECT_EQ(zone->allEnemiesInZone.size(), 3u) << "nothing spawns at the limit";
    W().Destroy(&zone->allEnemiesInZone[1].Get()->Owner());
    Frames(2);
    // The destroyed soldier may leave an empty handle in the list, so live handles are counted
    // instead of taking the list's size.
    std::size_t alive = 0;
    for (const auto& h : zone->allEnemiesInZone) alive += h ? 1 : 0;
    EXPECT_EQ(alive, 3u) << "the free place is filled as soon as the soldier is gone";
    // The count covers all spawns and does not fall with a loss: three at first and one
    // replacement.
    EXPECT_EQ(zone->enemiesToSpawn[0].spawnedEnemiesCount, 4);
}

TEST_F(AIAreaTest, SpawningIntoNoZoneCreatesNothing) {
    SceneObject* prefab = W().CreateTemplate("Trooper");
    prefab->AddComponent<AIController>();
    Helper::EnemyToSpawn record;
    record.aiPrefab = prefab->GetHandle();
    record.count = 2;
    zone->enemiesToSpawn.push_back(record);  // method 0 with no spawn zones listed
    // The record has a prefab and a count, so the missing spawn zone is what is left to stop it.
    Step(1.0f);
    EXPECT_TRUE(zone->allEnemiesInZone.empty());
}

TEST_F(AIAreaTest, TargetsGoToTheNearestUnattackedCharacterFirst) {
    AIController* a = AddSoldier({0, 0, 0});
    AIController* b = AddSoldier({1, 0, 0});
    Controller* nearBoth = AddPlayer({2, 0, 0});
    Controller* far = AddPlayer({20, 0, 0});
    Frames(1);
    Know(nearBoth);
    Know(far);
    zone->ManagePlayersBetweenOpponents();
    EXPECT_EQ(a->globalTarget.Get(), nearBoth);
    // This soldier is 1 m from the near character and 19 m from the far one, so being unattacked
    // outranks being close.
    EXPECT_EQ(b->globalTarget.Get(), far) << "the second soldier takes the character nobody attacks yet";
    // A third soldier doubles up on the character with the fewest attackers (the earlier one on ties).
    AIController* c = AddSoldier({19, 0, 0});
    // No frame runs between adding this soldier and dealing the targets, so it is enlisted by
    // hand.
    zone->Enlist(*c);
    zone->ManagePlayersBetweenOpponents();
    // Each character has one attacker by now. This soldier stands 1 m from the far one and 17 m
    // from the near one, yet the tie goes to the record that was added first, whatever the
    // distance.
    EXPECT_EQ(c->globalTarget.Get(), nearBoth);
    EXPECT_EQ(zone->allKnowPlayersInZone[0]->enemiesWhoAttackPlayer.size(), 2u);
}

TEST_F(AIAreaTest, SearchPointsAreDealtAndReleased) {
    AIController* a = AddSoldier({0, 0, 0});
    AIController* b = AddSoldier({6, 0, 0});
    Controller* player = AddPlayer({3, 0, 10});
    Frames(2);
    // Made without Know, so the zone has not heard of the character until GenerateCheckPoints; the
    // Knows check below depends on that.
    auto record = std::make_shared<AIHelper::Opponent>();
    record->player = player->Owner().GetHandle();
    record->controller = player->HandleOf<Controller>();
    zone->GenerateCheckPoints(record, a);
    EXPECT_EQ(LivePoints(), 5) << "one at the character and four around it";
    EXPECT_TRUE(zone->Knows(record->controller));
    EXPECT_EQ(a->pointsToCheckForThisEnemy.size() + b->pointsToCheckForThisEnemy.size(), 5u);
    // With five points in all, at most three here leave at least two for the other soldier.
    EXPECT_LE(a->pointsToCheckForThisEnemy.size(), 3u);
    for (AIController* s : {a, b}) {
        EXPECT_EQ(s->currentState, EnemyStates::Warning);
        ASSERT_TRUE(s->currentPointToMove);
        EXPECT_FALSE(s->agentIsStopped);
    }
    // The character seen again: the search restarts with fresh points.
    const Handle<SceneObject> old = a->currentPointToMove;
    zone->GenerateCheckPoints(record, a);
    Frames(1);
    EXPECT_FALSE(old) << "points held by soldiers are cleared before new ones are made";
    EXPECT_EQ(LivePoints(), 5);

    // Must empty both sides: the soldiers' own lists and the zone's record of who took which
    // point.
    zone->ClearPoints();
    Frames(1);
    EXPECT_TRUE(a->pointsToCheckForThisEnemy.empty());
    EXPECT_TRUE(b->pointsToCheckForThisEnemy.empty());
    EXPECT_EQ(LivePoints(), 0);
    EXPECT_TRUE(zone->assignedPointsToCheck.empty());
}

TEST_F(AIAreaTest, ExplosionsAlertByMode) {
    AIController* patroller = AddSoldier({0, 0, 0});
    AIController* watcher = AddSoldier({4, 0, 0});
    watcher->observer = true;
    Frames(2);

    zone->communicationBetweenAIs = AIHelper::CommunicationBetweenAIs::IndependentOpponents;
    // The blast is about 5.4 m from both soldiers, so distance does not explain why only the
    // observer reacts.
    zone->CheckExplosion({2, 0, 5});
    Frames(1);
    EXPECT_EQ(watcher->currentState, EnemyStates::Warning) << "observers look in every mode";
    EXPECT_EQ(patroller->currentState, EnemyStates::Waypoints);
    EXPECT_EQ(LivePoints(), 0) << "nobody walks there, so the point is gone at once";

    zone->communicationBetweenAIs = AIHelper::CommunicationBetweenAIs::CommunicateWithEachOther;
    patroller->distanceToSee = 3.0f;  // too far to have noticed
    zone->CheckExplosion({2, 0, 5});
    Frames(1);
    EXPECT_EQ(LivePoints(), 0) << "a point nobody took does not keep the zone searching";

    // The same blast at 5.4 m is now within range; only the distance differs from the case above.
    patroller->distanceToSee = 30.0f;
    zone->CheckExplosion({2, 0, 5});
    // No frame has run since the call, so the soldier must be alerted and given its point inside
    // CheckExplosion itself.
    EXPECT_EQ(patroller->currentState, EnemyStates::Warning);
    ASSERT_EQ(patroller->pointsToCheckForThisEnemy.size(), 1u);
    EXPECT_TRUE(patroller->currentPointToMove);
}

TEST_F(AIAreaTest, CoverPointsHiddenFromKnownCharactersAndNotTooClose) {
    auto makeCover = [&](const Vec3& at) {
        SceneObject* o = W().CreateObject("Crate");
        // Inactive until its collider size and cover points are set, so that the crate comes alive
        // with its data in place.
        o->SetActive(false);
        // Half of the 1.5 m height, so the box stands on the ground.
        o->GetTransform().SetPosition(at + Vec3(0, 0.75f, 0));
        o->AddComponent<BoxCollider>()->size = Vec3(2, 1.5f, 0.5f);
        SceneObject* spot = W().CreateObject("Spot");
        // One metre behind the crate on the -z side; the character will stand on the +z side, with
        // the crate in between.
        spot->GetTransform().SetPosition(at + Vec3(0, 0.5f, -1));
        auto* cover = o->AddComponent<Cover>();
        AIHelper::CoverPoint p;
        p.pointTransform = spot->GetHandle();
        cover->points.push_back(p);
        o->SetActive(true);
        return cover;
    };
    Cover* nearCover = makeCover({0, 0, 0});
    Cover* farCover = makeCover({8, 0, 0});
    AIController* busy = AddSoldier({1, 0, -3});
    AIController* soldier = AddSoldier({0, 0, -4});
    Controller* player = AddPlayer({4, 0, 12});
    UntilInZone();
    ASSERT_EQ(zone->allCoversInZone.size(), 2u);
    zone->globalAttackState = true;  // an attacking zone keeps what it knows
    Know(player);
    soldier->globalTarget = player->HandleOf<Controller>();
    busy->globalTarget = soldier->globalTarget;
    nearCover->points[0].aIController = busy->HandleOf<AIController>();
    // Occupancy is held on both sides, the point naming the soldier and the soldier keeping the
    // point's address. That address goes into the points vector, which must not grow afterwards.
    busy->currentCoverPoint = &nearCover->points[0];
    zone->GetSuitableCovers();
    EXPECT_TRUE(nearCover->points[0].isSuitablePoint);
    EXPECT_TRUE(farCover->points[0].isSuitablePoint);
    // The test does not set this count; it has to come from the occupied point.
    EXPECT_EQ(nearCover->countOfEnemiesBehindThisCover, 1);
    // The near spot is 3 m from the soldier and the far one about 8.5 m, so the number of soldiers
    // behind a cover outranks distance.
    EXPECT_EQ(zone->GetSuitableCoverPoint(*soldier), &farCover->points[0]) << "the emptier cover first";

    // A known character within 10 m of a point makes it unsuitable, and its occupant loses it.
    player->GetTransform().SetPosition({0, 0, 6});
    Frames(1);
    zone->GetSuitableCovers();
    EXPECT_FALSE(nearCover->points[0].isSuitablePoint);
    EXPECT_FALSE(nearCover->points[0].aIController);
    EXPECT_EQ(busy->currentCoverPoint, nullptr);
    EXPECT_EQ(nearCover->countOfEnemiesBehindThisCover, 0);
}

TEST_F(AIAreaTest, EndOfAttackRestartsItsTimer) {
    AIController* soldier = AddSoldier({0, 0, 0});
    Controller* player = AddPlayer({0, 0, -20});  // behind the soldier: never perceived
    // Held where it stands: an attacking soldier would otherwise run at its target and see it.
    soldier->walkForwardSpeed = soldier->runForwardSpeed = soldier->runLateralSpeed = soldier->runBackwardSpeed = 0.0f;
    UntilInZone();
    ASSERT_TRUE(zone->hasAnyPlayerInZone);
    Know(player);
    zone->GenerateAttackPoints(soldier);
    EXPECT_EQ(soldier->currentState, EnemyStates::Attack);
    // Half a second past the time limit, with the character unseen throughout.
    Step(zone->disableAttackStateTime + 0.5f);
    EXPECT_FALSE(zone->globalAttackState);
    // The soldier drops to Warning and does not go straight back to its waypoints.
    EXPECT_EQ(soldier->currentState, EnemyStates::Warning);
    // A new attack (a hit from an unseen character) is not ended in its first frames.
    Know(player);
    zone->GenerateAttackPoints(soldier);
    // A timer still holding the time of the first attack would end this one within these few
    // frames.
    Frames(5);
    EXPECT_TRUE(zone->globalAttackState);
    EXPECT_EQ(soldier->currentState, EnemyStates::Attack);
}

// What a dead soldier held goes back to its zone in both modes, so the zone can return to calm; only
// soldiers that communicate go and look at the body.
TEST_F(AIAreaTest, ADeadSoldierGivesBackWhatItHeldAndLeavesTheZone) {
    for (const auto mode : {AIHelper::CommunicationBetweenAIs::CommunicateWithEachOther,
                            AIHelper::CommunicationBetweenAIs::IndependentOpponents}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The framework runs SetUp once per test, so it is called again here to give each mode its
        // own scene and zone.
        SetUp();
        zone->communicationBetweenAIs = mode;
        AIController* dying = AddSoldier({0, 0, 0});
        dying->DeathAnimation = W().GetAssets().Load<AnimationClip>("animation/player/Idle");  // the body stays
        AIController* comrade = AddSoldier({20, 0, 20}, 45.0f);                                // far off, looking away
        Controller* player = AddPlayer({-20, 0, -20});
        Frames(2);
        const AIHelper::OpponentPtr record = Know(player);
        // From here on the soldier is given one of each thing it can hold: a place among a
        // character's attackers, two search points and a cover point. Each has to be released by
        // its death.
        record->enemiesWhoAttackPlayer.push_back(dying->HandleOf<AIController>());
        std::vector<Handle<SceneObject>> points;
        for (const Vec3& p : {Vec3{2, 0, 4}, Vec3{-2, 0, 4}}) {
            SceneObject* point = AIHelper::CreatePointToCheck(W(), p, "warning");
            // The test keeps its own handles, because the zone's list is expected to be empty by
            // the time they are checked.
            points.push_back(point->GetHandle());
            zone->pointsToCheck.push_back(points.back());
            zone->SetPointToEnemy(*dying, point);
        }
        dying->SetNewPointToCheck();
        ASSERT_TRUE(dying->currentPointToMove);
        SceneObject* crate = W().CreateObject("Crate");
        auto* cover = crate->AddComponent<Cover>();
        cover->points.emplace_back();
        // The link from the point back to its cover, whose count must fall to 0 along with the
        // point's release.
        cover->points[0].parentCover = cover->HandleOf<Cover>();
        cover->points[0].aIController = dying->HandleOf<AIController>();
        cover->countOfEnemiesBehindThisCover = 1;
        dying->currentCoverPoint = &cover->points[0];

        dying->Death("bullet", std::nullopt);
        Frames(1);
        EXPECT_TRUE(zone->pointsToCheck.empty());
        EXPECT_TRUE(zone->assignedPointsToCheck.empty());
        for (const auto& p : points) EXPECT_FALSE(p) << "its search points are destroyed";
        EXPECT_FALSE(cover->points[0].aIController);
        EXPECT_EQ(cover->countOfEnemiesBehindThisCover, 0);
        EXPECT_TRUE(record->enemiesWhoAttackPlayer.empty());
        // The entry itself must go; an empty handle left behind would make the size 2.
        ASSERT_EQ(zone->allEnemiesInZone.size(), 1u);
        EXPECT_EQ(zone->allEnemiesInZone[0].Get(), comrade);
        // The body stays in the scene because of the death animation, but its controller must stop
        // running.
        EXPECT_FALSE(dying->Enabled());

        // A comrade coming past the body.
        comrade->GetTransform().SetPosition({0, 0, 6});
        // From z = 6, a turn of 180 degrees faces the comrade towards the body at the origin.
        comrade->GetTransform().SetEulerAngles({0, 180, 0});
        Frames(3);
        // The body is equally visible in both modes, so the communication mode alone decides
        // whether the comrade reacts.
        EXPECT_EQ(comrade->currentState, mode == AIHelper::CommunicationBetweenAIs::CommunicateWithEachOther
                                             ? EnemyStates::Warning
                                             : EnemyStates::Waypoints);
    }
}

}  // namespace
}  // namespace ai_test
