// Soldier set-up and the calm states: patrol routes, pauses, observers, search, starting into an attack,
// blindness, and soldiers outside every zone.

#include <gtest/gtest.h>

#include <set>

#include "ai/MovementBehavior.h"
#include "platform/animation/AnimationOverrides.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/navigation/NavAgent.h"
#include "tests/ai/AIScene.h"

using namespace platform;
using AIHelper::EnemyStates;

namespace ai_test {
namespace {

// Runs soldiers through their calm states and reads back their public fields: route index, stop
// flag, state and agent destination. The tests put soldiers, routes and points into a built zone,
// advance a fixed number of frames or seconds, and often check just before and just after a moment
// to pin its timing. Later fixtures build their own scenes, one for the animation clips of a
// soldier's graph and one for two patrols meeting in a corridor.
class SoldierStatesTest : public AIScene {
protected:
    void SetUp() override {
        AIScene::SetUp();
        BuildZone();
    }
    static int IndexOf(AIController* s) { return s->currentWayPointIndex; }
};

TEST_F(SoldierStatesTest, ARouteOfOnePointEndsThere) {
    AIController* s = AddSoldier({0, 0, 0}, 0.0f, {{0, 0, 8}});
    Step(8.0f);
    EXPECT_TRUE(s->agentIsStopped);
    // The soldier may stop up to about 2 m short of its point, so the second check compares with
    // where it stood, not with the point.
    const Vec3 there = s->GetTransform().Position();
    EXPECT_LT(Distance(there, {0, 0, 8}), 2.1f);
    Step(8.0f);
    EXPECT_LT(Distance(s->GetTransform().Position(), there), 0.3f) << "it stays for good";
}

TEST_F(SoldierStatesTest, TwoClosestPointsAlternate) {
    AIController* s = AddSoldier({0, 0, 0}, 0.0f, {{0, 0, 5}, {0, 0, -5}}, Helper::NextPointAction::ClosestPoint);
    std::vector<int> visited;
    // No route index is -1, so the first point is recorded as a visit too.
    int last = -1;
    // Ends at four visits. A soldier that gets stuck runs out the 30 s with a shorter list, which
    // fails the comparison.
    for (int i = 0; i < 60 * 30 && visited.size() < 4; ++i) {
        Frames(1);
        if (IndexOf(s) != last) visited.push_back(last = IndexOf(s));
    }
    // Measured from a point just reached, that point itself is the closest, so alternating shows
    // that it is passed over.
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(SoldierStatesTest, AWaitTimeIsThePauseBeforeWalkingToThePoint) {
    AIController* s = AddSoldier({0, 0, 0}, 0.0f, {{0, 0, 4}, {0, 0, -4}});
    RouteOf(s)->points[1].waitTime = 3.0f;
    float stoppedFor = 0.0f;
    bool paused = false;
    for (int i = 0; i < 60 * 20; ++i) {
        Frames(1);
        if (s->isMovementPause) paused = true;
        // Counts stopped frames only once a pause has been seen, so standing still before the
        // first walk is not added. The pause flag and the stop must show in the same frame: a
        // pause seen while the agent still moves would end the loop with 0 s counted.
        if (paused && s->agentIsStopped) stoppedFor += 1.0f / 60.0f;
        if (paused && !s->agentIsStopped) break;
    }
    EXPECT_TRUE(paused);
    // A waitTime of 3 s gives a stop of 5 s, so the wait is not the whole of the stop.
    EXPECT_NEAR(stoppedFor, 5.0f, 0.1f);
    // The index has already moved on to point 1, the one whose waitTime was set: the wait belongs
    // to the point ahead, not to the one just reached.
    EXPECT_EQ(IndexOf(s), 1);
    EXPECT_LT(Distance(s->agent.Get()->Destination(), {0, 0, -4}), 0.3f);
}

TEST_F(SoldierStatesTest, AnObserverTurnsAQuarterLeftEveryTenSecondsAndNeverWalks) {
    AIController* s = AddSoldier({3, 0, 3}, 0.0f, {{0, 0, 10}});
    s->observer = true;
    // One frame lets the soldier set its monitoring direction before it is taken as the start.
    Frames(1);
    const Vec3 start = s->currentMonitoringDirection;
    // Just past the first turn at 10 s. Left is negative for AngleBetween, hence -90.
    Step(10.5f);
    EXPECT_NEAR(Helper::AngleBetween(start, s->currentMonitoringDirection), -90.0f, 0.5f);
    // The direction jumps by a quarter while the body turns after it, so the body gets 3 s to
    // catch up.
    Step(3.0f);
    EXPECT_NEAR(Helper::AngleBetween(s->GetTransform().Forward(), s->currentMonitoringDirection), 0.0f, 3.0f);
    // 10.5 + 3 + 7 = 20.5 s, just past the second turn. Two quarters left make a half turn, which
    // is expected as +180, not -180.
    Step(7.0f);
    EXPECT_NEAR(Helper::AngleBetween(start, s->currentMonitoringDirection), 180.0f, 0.5f);
    EXPECT_LT(Distance(s->GetTransform().Position(), {3, 0, 3}), 0.05f);
}

TEST_F(SoldierStatesTest, ASearcherStandsFiveSecondsAtEachPointThenPatrolsAgain) {
    AIController* s = AddSoldier({0, 0, 0}, 0.0f, {{-6, 0, 0}});
    Frames(2);
    std::vector<SceneObject*> points;
    // From the origin the points are 6 m and about 8.5 m away, which settles which is nearest.
    for (const Vec3& p : {Vec3{0, 0, 6}, Vec3{6, 0, 6}}) {
        SceneObject* o = AIHelper::CreatePointToCheck(W(), p, "warning");
        zone->pointsToCheck.push_back(o->GetHandle());
        points.push_back(o);
    }
    // With one soldier in the zone, both points go to it.
    zone->ManagePointsToCheck(nullptr);
    ASSERT_EQ(s->pointsToCheckForThisEnemy.size(), 2u);
    EXPECT_EQ(s->currentPointToMove.Get(), points[0]) << "the nearest first";
    // Walk there (within 3 m), then stand 5 s.
    int frames = 0;
    while (!s->agentIsStopped && frames < 60 * 10) Frames(1), ++frames;
    // The loop also ends after 10 s without arrival, so this tells a stop from a timeout.
    ASSERT_TRUE(s->agentIsStopped);
    Step(4.8f);
    EXPECT_TRUE(s->agentIsStopped);
    EXPECT_EQ(s->currentPointToMove.Get(), points[0]);
    // 4.8 s and then 5.2 s after the stop: the 5 s wait must end between the two checks.
    Step(0.4f);
    EXPECT_FALSE(s->agentIsStopped);
    EXPECT_EQ(s->currentPointToMove.Get(), points[1]);
    Step(12.0f);
    EXPECT_EQ(s->currentState, EnemyStates::Waypoints) << "back on the route once the zone has no points";
    EXPECT_TRUE(zone->pointsToCheck.empty());
    EXPECT_LT(Distance(s->agent.Get()->Destination(), {-6, 0, 0}), 0.3f);
}

TEST_F(SoldierStatesTest, ASoldierStartingWhileItsZoneAttacksAttacksAtOnce) {
    Controller* player = AddPlayer({0, 0, 20});
    UntilInZone();
    // Entered by hand as a known opponent, so the zone has a target to deal without anyone having
    // to notice the player first.
    auto known = std::make_shared<AIHelper::Opponent>();
    known->player = player->Owner().GetHandle();
    known->controller = player->HandleOf<Controller>();
    zone->allKnowPlayersInZone.push_back(known);
    zone->globalAttackState = true;
    AIController* s = AddSoldier({0, 0, 0}, 0.0f, {{0, 0, 8}});
    // Enlisted before the next frame runs, so the soldier already belongs to the attacking zone
    // when that frame updates it.
    zone->Enlist(*s);
    Frames(1);
    EXPECT_EQ(s->currentState, EnemyStates::Attack);
    EXPECT_FLOAT_EQ(s->attentionValue, 2.0f);
    EXPECT_FALSE(s->agentIsStopped);
    EXPECT_EQ(s->globalTarget.Get(), player) << "the zone deals it a target";
}

TEST_F(SoldierStatesTest, BlindnessEndsOnlyWhenItBegan) {
    AIController* patroller = AddSoldier({0, 0, 0});
    AIController* watcher = AddSoldier({5, 0, 0});
    watcher->observer = true;
    // Two seconds with no blindness at all: the steps that end it must not run for soldiers that
    // were never blinded.
    Step(2.0f);
    EXPECT_TRUE(zone->pointsToCheck.empty()) << "no one reports an explosion at its own feet unblinded";
    EXPECT_TRUE(watcher->agentIsStopped);

    // Puts the observer into a search first, the state in which the end of blindness could set it
    // walking.
    zone->SetWarningState(*watcher, nullptr);
    watcher->grenadeEffect = true;
    patroller->grenadeEffect = true;
    Step(1.2f);
    EXPECT_FALSE(patroller->grenadeEffect);
    EXPECT_FALSE(watcher->grenadeEffect);
    EXPECT_TRUE(watcher->agentIsStopped) << "an observer is not set walking when it can see again";
    EXPECT_EQ(patroller->currentState, EnemyStates::Warning) << "the patroller checks where it was blinded";
}

TEST_F(SoldierStatesTest, ASoldierOutsideEveryZoneStandsIdleAndSaysSoOnce) {
    int warnings = 0;
    // Added before the soldier, so a warning given at its creation counts too. The sink holds a
    // reference to the local counter and must be removed before that goes out of scope.
    const int sink = Log::AddSink([&](const LogRecord& r) {
        if (r.message.find("No AI zone") != std::string::npos) ++warnings;
    });
    AIController* s = AddSoldier({200, 0, 200}, 0.0f, {{200, 0, 210}});
    AddPlayer({0, 0, 5});
    // About 120 frames, so a warning repeated each frame would show as far more than one.
    Step(2.0f);
    Log::RemoveSink(sink);
    EXPECT_FALSE(s->aiArea);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(s->currentState, EnemyStates::Waypoints);
}

}  // namespace
}  // namespace ai_test

namespace ai_test {
namespace {

class SoldierClipsTest : public AIScene {};

TEST_F(SoldierClipsTest, TheSoldiersClipsFillItsOwnGraphsSlotsAndEverySearchClipCanBeDrawn) {
    BuildZone();
    SceneObject* o = W().CreateObject("Soldier");
    // Kept inactive until the graph and clips are assigned, so the soldier starts with its slots
    // already filled.
    o->SetActive(false);
    o->AddComponent<AnimationStateMachine>()->graph = W().GetAssets().Load<AnimationGraph>("animation/soldier");
    auto* s = o->AddComponent<AIController>();
    auto clip = [&](const char* name) {
        return W().GetAssets().Load<AnimationClip>(std::string("animation/player/") + name);
    };
    s->IdleAnimation = clip("Idle");
    s->WalkAnimation = clip("Walk_Forward");
    s->FindAnimations = {clip("Crouch_Idle"), clip("Crouch_Aim_Idle"), clip("Jump_Rise")};
    o->SetActive(true);
    Frames(1);
    ASSERT_TRUE(s->newController);
    EXPECT_EQ(s->newController->Get("_EnemyIdle"), s->IdleAnimation);
    EXPECT_EQ(s->newController->Get("_EnemyAttackIdle"), s->IdleAnimation) << "the idle clip stands in";
    EXPECT_EQ(s->newController->Get("_EnemyWalk"), s->WalkAnimation);
    EXPECT_EQ(s->anim.Get()->Overrides(), s->newController) << "the soldier's own copy of the graph";
    std::set<const AnimationClip*> drawn;
    // If the three clips are equally likely, 60 draws miss one of them with a chance of less than
    // one in a billion.
    for (int i = 0; i < 60; ++i) {
        s->GetFindAnimation();
        drawn.insert(s->newController->Get("_EnemyFind").get());
    }
    EXPECT_EQ(drawn.size(), 3u) << "the last search clip is drawn too";
}

}  // namespace
}  // namespace ai_test

namespace ai_test {
namespace {

class CorridorTest : public AIScene {
protected:
    /// A corridor along x of the given clear width from x = -9 to 9, walled on both sides and at the ends.
    void BuildCorridor(float width) {
        const float wall = 0.3f;
        for (float side : {-1.0f, 1.0f}) {
            // Half the wall's thickness is added to the centre so that the width stays clear: for
            // 2.2 m the centre lies at 1.25 m and the inner face at 1.25 - 0.15 = 1.1 m.
            AddWall({0.0f, 1.25f, side * (width + wall) / 2.0f}, {18.0f + 2.0f * wall, 2.5f, wall});
            AddWall({side * (9.0f + wall / 2.0f), 1.25f, 0.0f}, {wall, 2.5f, width + 2.0f * wall});
        }
        // Built after the walls, unlike in the first fixture's SetUp, so that the zone is made
        // with the corridor in place.
        BuildZone(24.0f);
    }
};

// Two patrols meet head-on in a corridor wide enough for both: each goes past the other to the far end.
TEST_F(CorridorTest, SoldiersMeetingInANarrowCorridorPassEachOther) {
    for (const float width : {2.2f, 2.7f}) {
        SCOPED_TRACE(width);
        SetUp();
        BuildCorridor(width);
        // Each soldier starts on its own first point and heads for the other's end, on lines just
        // 0.1 m apart, so they meet near the middle.
        AIController* east = AddSoldier({-7.5f, 0, 0}, 90.0f, {{-7.5f, 0, 0}, {7.5f, 0, 0}});
        AIController* west = AddSoldier({7.5f, 0, 0.1f}, 270.0f, {{7.5f, 0, 0.1f}, {-7.5f, 0, 0.1f}});
        // The closest approach is kept, not the last position, because a patrol that has reached
        // the far end turns back within the 20 s.
        float eastBest = 1e9f, westBest = 1e9f;
        for (int i = 0; i < 60 * 20; ++i) {
            Frames(1);
            eastBest = std::min(eastBest, Distance(east->GetTransform().Position(), {7.5f, 0, 0}));
            westBest = std::min(westBest, Distance(west->GetTransform().Position(), {-7.5f, 0, 0}));
        }
        // Within 2 m of the far end means beyond x = 5.5, well past the meeting place near x = 0.
        EXPECT_LT(eastBest, 2.0f);
        EXPECT_LT(westBest, 2.0f);
    }
}

}  // namespace
}  // namespace ai_test
