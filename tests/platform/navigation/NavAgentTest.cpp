// Agents on small built levels: arrival, remaining distance, coalesced requests, moving targets, turning,
// position switches, warps and ids.
#include <cmath>

#include "platform/core/Log.h"
#include "tests/platform/navigation/NavTestLevel.h"

namespace nav_test {
namespace {

using platform::NavAgent;
using platform::NavPathStatus;

// Puts navigation agents on small built levels, lets the world run, and checks where they go, what
// distance they report and how many path searches they cost. Floors and walls are laid down and
// built into a mesh before agents are added to it. Most tests share a straight corridor along x,
// with walls at z = 1 and z = -1, so expected distances are mostly differences in x. Destinations
// are set on the agent, and the movement follows when the world is stepped or ticked.
struct ArrivalCase {
    float frameRate;
    float stoppingDistance;
    bool autoBraking;
};

// The frame rate becomes the fixture's time step, so 30 gives steps of 1/30 s. This fixture does
// not lay out a level, so its test builds the corridor itself.
class CorridorArrival : public NavLevel, public ::testing::WithParamInterface<ArrivalCase> {
protected:
    CorridorArrival() : NavLevel(1.0f / GetParam().frameRate) {}
};

class Corridor : public NavLevel {
protected:
    void SetUp() override { SetUpLevel(); }
    // Kept apart from SetUp so that tests which reset the world can lay the corridor out again.
    void SetUpLevel() {
        // A world that was just reset holds no objects and needs its surface again; otherwise the
        // one already there is used.
        if (W().ObjectCount() == 0) MakeSurface();
        Floor(-1, -1, 21, 1);
        Wall(-1, 1, 21, 1.2f);
        Wall(-1, -1.2f, 21, -1);
        Build();
    }
};

TEST_P(CorridorArrival, ReachesTheGoalAndStopsWithinTheStoppingDistance) {
    Floor(-1, -1, 21, 1);
    Wall(-1, 1, 21, 1.2f);
    Wall(-1, -1.2f, 21, -1);
    Build();
    NavAgent* a = Agent(Vec3(0, 0, 0));
    a->speed = 4.0f;
    a->acceleration = 20.0f;
    a->stoppingDistance = GetParam().stoppingDistance;
    a->autoBraking = GetParam().autoBraking;
    const Vec3 goal(18, 0, 0);
    ASSERT_TRUE(a->SetDestination(goal));
    // The distance is read before any frame has run, so the path must already be known at this
    // point.
    EXPECT_NEAR(a->RemainingDistance(), 18.0f, 0.2f);
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);

    // At 4 m/s the 18 m take about 4.5 s plus a short run-up, so 12 s leaves ample room even for
    // slowing down early.
    const bool arrived = StepUntil(12.0f, [&] { return a->RemainingDistance() <= a->stoppingDistance + 0.1f; });
    ASSERT_TRUE(arrived) << "left " << a->RemainingDistance();
    Step(1.5f);  // it stays stopped
    const float left = Flat(a->GetTransform().Position(), goal);
    // Without braking the agent may end further from the goal, so the tolerance is 0.4 instead of
    // 0.05.
    EXPECT_LE(left, GetParam().stoppingDistance + (GetParam().autoBraking ? 0.05f : 0.4f));
    // Guards against running through the stopping distance: with 1.0 the agent must rest at least
    // 0.5 from the goal. With 0 this check passes trivially.
    if (GetParam().autoBraking) { EXPECT_GE(left, GetParam().stoppingDistance * 0.5f); }
    EXPECT_LT(glm::length(a->Velocity()), 0.2f);
    // The agent turned its object towards the motion (+x).
    EXPECT_GT(a->GetTransform().Forward().x, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(FrameRatesAndStops, CorridorArrival,
                         ::testing::Values(ArrivalCase{60, 0.0f, true}, ArrivalCase{30, 0.0f, true},
                                           ArrivalCase{60, 0.1f, true}, ArrivalCase{30, 1.0f, true},
                                           ArrivalCase{60, 0.5f, false}, ArrivalCase{30, 0.0f, false}));

TEST_F(Corridor, RemainingDistanceFollowsThePathInTheFrameItIsSet) {
    // An L-shaped detour: a wall across the corridor with a gap at one side makes the path longer.
    NavAgent* a = Agent(Vec3(2, 0, 0));
    Frames(1);
    ASSERT_TRUE(a->IsOnNavMesh());
    ASSERT_TRUE(a->SetDestination(Vec3(12, 0, 0.5f)));
    platform::NavPath path;
    // A direct query between the same two points gives a reference length that does not depend on
    // the agent.
    ASSERT_TRUE(Nav().CalculatePath(a->GetTransform().Position(), Vec3(12, 0, 0.5f), platform::kAllNavAreas, path));
    EXPECT_NEAR(a->RemainingDistance(), path.Length(), 0.05f);
    // The way is straight here: 10 along x and 0.5 along z give about 10.01.
    EXPECT_NEAR(a->RemainingDistance(), glm::distance(Vec3(2, 0, 0), Vec3(12, 0, 0.5f)), 0.2f);
    // The steering target lies ahead on the path, before the agent ever moved.
    EXPECT_GT(a->SteeringTarget().x, 2.5f);
    Step(0.5f);
    const float moved = a->GetTransform().Position().x - 2.0f;
    EXPECT_GT(moved, 0.2f);
    // After walking, the distance must shrink with the agent's position and not stay at the value
    // from the request.
    EXPECT_NEAR(a->RemainingDistance(), glm::distance(a->GetTransform().Position(), Vec3(12, 0, 0.5f)), 0.2f);
}

using NavSteering = NavLevel;

TEST_F(NavSteering, TheSteeringTargetIsTheNextCornerNotTheDestinationBehindAWall) {
    // A wall across a room with a gap at its east end: the way from south to north bends round the gap.
    Floor(-6, -6, 6, 6);
    // The wall ends at x = 3 and the floor at x = 6, so the only way north is through that gap.
    Wall(-6, -0.2f, 3, 0.2f);
    Build();
    NavAgent* a = Agent(Vec3(-3, 0, -4));
    Frames(1);
    ASSERT_TRUE(a->SetDestination(Vec3(-3, 0, 4)));
    const Vec3 steer = a->SteeringTarget();
    // The destination lies at x = -3, so an agent that simply steered at its goal would fail this.
    EXPECT_GT(steer.x, 2.5f) << "the corner at the wall's end comes first";
    EXPECT_LT(steer.z, 1.0f);
}

TEST_F(Corridor, ADestinationInTheAirLeadsToTheFloorBelowIt) {
    // A target in the air, 3.5 m above the floor (a jump seen by a short chaser): the agent heads for the floor under
    // it.
    NavAgent* a = Agent(Vec3(1, 0, 0));
    Frames(1);
    ASSERT_TRUE(a->SetDestination(Vec3(9, 3.5f, 0)));
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    // The distance counts along the floor, 9 - 1 = 8. A straight line up to the requested point
    // would be about 8.7 and fall outside the tolerance.
    EXPECT_NEAR(a->RemainingDistance(), 8.0f, 0.2f);
    EXPECT_NEAR(a->Destination().y, 0.0f, 0.1f);
    // Far above the floor is no floor to walk to.
    platform::LogCapture log;
    // The result of the call is not checked; the failure is read from the path status and the log
    // after a frame.
    a->SetDestination(Vec3(9, 12.0f, 0));
    Frames(1);
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Invalid);
    EXPECT_TRUE(log.Contains("Destination is off the navigation mesh"));
}

TEST_F(Corridor, SeveralRequestsInAFrameCostOneSearchAndTheLastWins) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    Frames(1);
    const long long before = Nav().PathSearches();
    for (float x : {5.0f, 9.0f, 14.0f, 17.0f, 7.0f}) ASSERT_TRUE(a->SetDestination(Vec3(x, 0, 0)));
    // Reading the distance forces the pending search at once, for the last request only: 7 - 1 =
    // 6. The frame that follows must not search again.
    EXPECT_NEAR(a->RemainingDistance(), 6.0f, 0.2f);
    Frames(1);
    EXPECT_EQ(Nav().PathSearches() - before, 1);
    EXPECT_NEAR(a->Destination().x, 7.0f, 0.05f);

    // With nothing read in between, the search happens at the navigation step.
    for (float x : {15.0f, 3.0f, 12.0f}) a->SetDestination(Vec3(x, 0, 0));
    Frames(1);
    // The count still runs from the start of the test, so 2 means that these three requests added
    // one search.
    EXPECT_EQ(Nav().PathSearches() - before, 2);
    EXPECT_NEAR(a->Destination().x, 12.0f, 0.05f);
}

TEST_F(Corridor, AMovingTargetBendsThePathInsteadOfSearchingEachFrame) {
    NavAgent* chaser = Agent(Vec3(1, 0, 0));
    chaser->speed = 3.0f;
    Frames(1);
    const long long before = Nav().PathSearches();
    // The target walks at 2 m/s from x = 8 to x = 18; the chaser asks for it every frame.
    float targetX = 8.0f;
    const int frames = 300;
    for (int i = 0; i < frames; ++i) {
        // With steps of 1/60 s, 300 frames last 5 s, which is just enough for the target to cover
        // the 10 m and stop at x = 18.
        targetX = std::min(18.0f, targetX + 2.0f * frameStep_);
        chaser->SetDestination(Vec3(targetX, 0, 0.3f));
        W().Tick(frameStep_);
    }
    const long long searches = Nav().PathSearches() - before;
    EXPECT_GE(searches, 1);
    // A new search for every request would come to about 300; the limit is 30.
    EXPECT_LT(searches, frames / 10) << "a moving target should adjust the path";
    EXPECT_NEAR(chaser->Destination().x, 18.0f, 0.05f);
    // The chaser starts 7 m behind and gains 1 m/s, so about 2 m are left after 5 s. Three more
    // seconds at 3 m/s close that.
    Step(3.0f);
    EXPECT_LT(Flat(chaser->GetTransform().Position(), Vec3(18, 0, 0.3f)), 0.5f);
}

TEST_F(Corridor, TheObjectTurnsAtTheAngularSpeed) {
    NavAgent* a = Agent(Vec3(1, 0, 0));  // facing +z, sent along +x
    a->angularSpeed = 90.0f;
    a->acceleration = 100.0f;
    a->SetDestination(Vec3(15, 0, 0));
    Step(0.5f);
    const platform::Vec3 f = a->GetTransform().Forward();
    // The angle is measured from +z towards +x, so it starts at 0 and would be 90 when facing the
    // goal.
    const float turned = glm::degrees(std::atan2(f.x, f.z));
    // 90 degrees per second for 0.5 s gives 45 degrees.
    EXPECT_NEAR(turned, 45.0f, 2.0f);
    // The quarter turn is complete after 1 s in total, so by 1.5 s the agent must have stopped
    // turning without overshooting.
    Step(1.0f);
    EXPECT_GT(a->GetTransform().Forward().x, 0.999f);
}

TEST_F(Corridor, WithUpdatePositionOffTheAgentSimulatesAloneAndResumesWithoutAJump) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    a->updatePosition = false;
    a->updateRotation = false;
    a->SetDestination(Vec3(15, 0, 0));
    Step(1.0f);
    EXPECT_NEAR(a->GetTransform().Position().x, 1.0f, 1e-4f) << "the caller owns the transform";
    EXPECT_GT(a->GetTransform().Forward().z, 0.9999f) << "and its rotation";
    // The agent's own simulated position has walked on although its object stayed at x = 1.
    EXPECT_GT(a->NextPosition().x, 2.0f);

    // The caller's body moved to x = 3 on its own; resyncing through the next position keeps the path.
    a->GetTransform().SetPosition(Vec3(3, 0, 0));
    // The transform and the agent are moved to the same point, so no gap is left to jump across
    // when position updates come back on.
    a->SetNextPosition(Vec3(3, 0, 0));
    EXPECT_NEAR(a->NextPosition().x, 3.0f, 0.05f);
    // The path survives the resync: 15 - 3 = 12 is still to go.
    EXPECT_NEAR(a->RemainingDistance(), 12.0f, 0.2f);
    a->updatePosition = true;
    Frames(1);
    const float x = a->GetTransform().Position().x;
    EXPECT_GT(x, 3.0f);
    // The range allows one frame of walking but no leap to another position.
    EXPECT_LT(x, 3.2f) << "turning the switch back on must not jump";
}

TEST_F(Corridor, AnObjectMovedByGameplayCarriesItsAgentAlong) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    Frames(1);
    a->GetTransform().SetPosition(Vec3(2, 0, 0.2f));  // a small nudge: the agent follows along the mesh
    Frames(1);
    // The check reads the agent's own position, since the object's transform was set by hand and
    // would prove nothing.
    EXPECT_NEAR(a->NextPosition().x, 2.0f, 0.05f);
    a->GetTransform().SetPosition(Vec3(16, 0, 0));  // a teleport: the agent is placed there
    Frames(1);
    EXPECT_NEAR(a->NextPosition().x, 16.0f, 0.05f);
    EXPECT_TRUE(a->IsOnNavMesh());
}

TEST_F(Corridor, WarpDropsThePathAndFailsOffTheMesh) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    a->SetDestination(Vec3(15, 0, 0));
    Frames(2);
    ASSERT_TRUE(a->Warp(Vec3(10, 0, 0)));
    EXPECT_NEAR(a->GetTransform().Position().x, 10.0f, 0.05f);
    EXPECT_FALSE(a->HasPath());
    // With the path gone the agent must stay where it was put instead of walking on to x = 15.
    Step(0.5f);
    EXPECT_NEAR(a->GetTransform().Position().x, 10.0f, 0.05f);

    platform::LogCapture log;
    // The floor ends at x = 21 and z = 1, so there is no mesh near this point. The failed warp
    // also takes the agent off the mesh, which is why the next request is refused.
    EXPECT_FALSE(a->Warp(Vec3(50, 0, 40)));
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 0))) << "off the mesh a destination is a no-op";
    // The failed warp and the refused destination together leave a single message.
    EXPECT_EQ(log.Count("not on a navigation mesh"), 1);
    Frames(3);
    EXPECT_EQ(log.Count("not on a navigation mesh"), 1) << "logged once";
}

TEST_F(Corridor, IsStoppedHoldsTheAgentAndKeepsItsPath) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    a->acceleration = 50.0f;
    a->SetDestination(Vec3(15, 0, 0));
    Step(0.5f);
    a->SetStopped(true);
    // Gives the agent time to slow down before its resting place is recorded.
    Step(0.5f);
    const float held = a->GetTransform().Position().x;
    Step(0.5f);
    EXPECT_NEAR(a->GetTransform().Position().x, held, 0.01f);
    EXPECT_TRUE(a->HasPath());
    // No new destination is set: the agent must pick up the path it kept.
    a->SetStopped(false);
    Step(0.5f);
    EXPECT_GT(a->GetTransform().Position().x, held + 0.5f);
}

TEST_F(Corridor, AStaleIdNeverNamesANewAgent) {
    NavAgent* first = Agent(Vec3(1, 0, 0), "First");
    const platform::NavId id = first->Id();
    ASSERT_EQ(Nav().FindAgent(id), first);
    W().Destroy(&first->Owner());
    // The lookup is checked after a frame, once the destroyed object is really gone.
    Frames(1);
    EXPECT_EQ(Nav().FindAgent(id), nullptr);
    NavAgent* second = Agent(Vec3(2, 0, 0), "Second");
    EXPECT_EQ(second->Id().index, id.index) << "the slot is reused";
    // Both ids share the slot index, so the lookup must compare more than the index, or the old id
    // would find the new agent.
    EXPECT_EQ(Nav().FindAgent(id), nullptr);
    EXPECT_EQ(Nav().FindAgent(second->Id()), second);
}

// At any walking speed: the neighbours' push apart never outweighs an agent's own walk.
TEST_F(Corridor, AgentsPassingEachOtherKeepApart) {
    for (const float speed : {3.5f, 1.6f, 1.0f}) {
        SCOPED_TRACE(speed);
        // Each speed starts in an empty world, so agents from the previous round cannot get in the
        // way.
        ResetWorld(platform::WorldSettings{});
        SetUpLevel();
        NavAgent* a = Agent(Vec3(2, 0, 0.1f), "A");
        NavAgent* b = Agent(Vec3(16, 0, -0.1f), "B");
        a->speed = b->speed = speed;
        a->SetDestination(Vec3(16, 0, 0));
        b->SetDestination(Vec3(2, 0, 0));
        float closest = 100.0f;
        // Allows 30 m worth of walking for a 14 m trip, whatever the speed: at 1 m/s that is 1800
        // ticks, at 3.5 m/s 514.
        for (int i = 0; i < static_cast<int>(30.0f / speed * 60.0f); ++i) {
            W().Tick(frameStep_);
            closest = std::min(closest, Flat(a->GetTransform().Position(), b->GetTransform().Position()));
        }
        // Two bodies of radius 0.3 touch at 0.6 between centres; the limit of 0.45 leaves some
        // room for squeezing past.
        EXPECT_GT(closest, 0.45f) << "two agents of radius 0.3 overlapped";
        EXPECT_LT(Flat(a->GetTransform().Position(), Vec3(16, 0, 0)), 0.5f);
        EXPECT_LT(Flat(b->GetTransform().Position(), Vec3(2, 0, 0)), 0.5f);
    }
}

// Two agents that hold each other up where they cannot pass (a lane one body wide): after a moment the later
// one backs away from the other, every time, and the earlier one gets on.
class Lane : public NavLevel {};

TEST_F(Lane, OfTwoAgentsHoldingEachOtherUpTheLaterMakesWay) {
    Floor(-1, -1, 21, 1);
    // The walls leave 0.9 between them, while two bodies of radius 0.3 side by side would need
    // 1.2.
    Wall(-1, 0.45f, 21, 0.65f);
    Wall(-1, -0.65f, 21, -0.45f);
    Build();
    NavAgent* a = Agent(Vec3(2, 0, 0), "A");
    NavAgent* b = Agent(Vec3(16, 0, 0), "B");
    // Which agent counts as the later one goes by its index, so the rest of the test depends on
    // this order.
    ASSERT_GT(b->Id().index, a->Id().index);
    for (NavAgent* agent : {a, b}) agent->speed = 1.6f;
    a->SetDestination(Vec3(18, 0, 0));
    b->SetDestination(Vec3(0, 0, 0));
    float aFurthest = 0.0f, aBackedOff = 0.0f, bNearest = 100.0f, bBackedOff = 0.0f;
    for (int i = 0; i < 12 * 60; ++i) {
        W().Tick(frameStep_);
        const float ax = a->GetTransform().Position().x, bx = b->GetTransform().Position().x;
        aFurthest = std::max(aFurthest, ax);
        // The largest retreat from the best point so far: reaching 8.3 and then standing at 8.1
        // counts as 0.2. For the other agent, which walks towards smaller x, the same is done with
        // the minimum.
        aBackedOff = std::max(aBackedOff, aFurthest - ax);
        bNearest = std::min(bNearest, bx);
        bBackedOff = std::max(bBackedOff, bx - bNearest);
    }
    EXPECT_GT(bBackedOff, 0.5f) << "the later agent makes way";
    EXPECT_LT(aBackedOff, 0.2f) << "the earlier one never does";
    EXPECT_GT(aFurthest, 10.0f) << "the earlier one gets on (held up near x = 8.3 otherwise)";
}

// Sets its agent's destination from its frame update, as gameplay does.
class GoThere final : public platform::Component {
    PLATFORM_COMPONENT(GoThere)
public:
    Vec3 target{0.0f};
    // Asks again in every frame, and needs an agent on the same object.
    void OnUpdate() override { GetComponent<NavAgent>()->SetDestination(target); }
};

TEST_F(Corridor, ADestinationSetInAFrameUpdateIsFollowedInTheSameFrame) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    // Makes the first step large enough to measure: after 1/60 s the speed is about 1.7 m/s, which
    // can move the agent up to 28 mm against the 1 mm checked below.
    a->acceleration = 100.0f;
    a->Owner().AddComponent<GoThere>()->target = Vec3(15, 0, 0);
    W().Tick(frameStep_);
    // Holds only if agents are moved after the frame updates within the same tick; otherwise the
    // first movement would come one tick later.
    EXPECT_GT(a->GetTransform().Position().x, 1.0f + 1e-3f);
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
}

TEST_F(Corridor, TheSameInputGivesTheSameRun) {
    auto run = [this] {
        // Both runs must begin from the same fresh state, since leftovers from the first would
        // change the second.
        ResetWorld(platform::WorldSettings{});
        SetUpLevel();
        NavAgent* a = Agent(Vec3(2, 0, 0.2f), "A");
        NavAgent* b = Agent(Vec3(16, 0, -0.2f), "B");
        a->SetDestination(Vec3(16, 0, 0));
        b->SetDestination(Vec3(2, 0, 0));
        Step(3.0f);
        return std::pair<Vec3, Vec3>(a->GetTransform().Position(), b->GetTransform().Position());
    };
    const auto first = run();
    const auto second = run();
    // Compared exactly, without a tolerance, so even a difference in the last bit between the runs
    // fails.
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

TEST_F(Corridor, AgentsSteerAroundAnObstacleThatDoesNotCarve) {
    platform::SceneObject* post = W().CreateObject("Post");
    // A post a little off the corridor's middle: room to pass on one side.
    post->GetTransform().SetPosition(Vec3(8, 0, -0.2f));
    auto* ob = post->AddComponent<platform::NavObstacle>();
    ob->shape = platform::NavObstacleShape::Capsule;
    ob->radius = 0.25f;
    // Without carving the mesh has no hole, so the planned path leads straight through the post
    // and only steering can take the agent round it.
    ob->carve = false;
    // The post covers z from -0.45 to 0.05. That leaves 0.95 on the +z side and 0.55 on the other,
    // too little for a body 0.6 wide.
    NavAgent* a = Agent(Vec3(2, 0, 0));
    a->speed = 2.0f;
    a->SetDestination(Vec3(14, 0, 0));
    float closest = 100.0f;
    // The squeeze between post and wall is slow going, so allow plenty of time.
    for (int i = 0; i < 20 * 60; ++i) {
        W().Tick(frameStep_);
        closest = std::min(closest, Flat(a->GetTransform().Position(), Vec3(8, 0, -0.2f)));
    }
    EXPECT_FALSE(ob->IsCarving());
    // Touching would be at 0.55, so up to 0.1 of squeezing is accepted.
    EXPECT_GT(closest, 0.45f) << "walked through the obstacle (radii 0.3 + 0.25)";
    EXPECT_LT(Flat(a->GetTransform().Position(), Vec3(14, 0, 0)), 0.3f);
}

TEST_F(Corridor, ComponentsCopyTheirDesignerFields) {
    platform::SceneObject* t = W().CreateTemplate("Soldier");
    auto* a = t->AddComponent<NavAgent>();
    a->speed = 7.0f;
    a->stoppingDistance = 0.4f;
    a->autoTraverseOffMeshLink = false;
    a->areaMask = 1u << 4;
    a->baseOffset = 0.1f;
    auto* ob = t->AddComponent<platform::NavObstacle>();
    ob->carve = true;
    ob->timeToStationary = 1.5f;
    // The values are set on the template only, so whatever the copy shows must have come across
    // when it was instantiated.
    platform::SceneObject* copy = W().Instantiate(*t, Vec3(3, 0, 0), platform::Quat(1, 0, 0, 0));
    const NavAgent* c = copy->GetComponent<NavAgent>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->speed, 7.0f);
    EXPECT_EQ(c->stoppingDistance, 0.4f);
    EXPECT_FALSE(c->autoTraverseOffMeshLink);
    EXPECT_EQ(c->areaMask, 1u << 4);
    EXPECT_EQ(c->baseOffset, 0.1f);
    EXPECT_TRUE(copy->GetComponent<platform::NavObstacle>()->carve);
    EXPECT_EQ(copy->GetComponent<platform::NavObstacle>()->timeToStationary, 1.5f);
    EXPECT_NE(copy->AddComponent("NavLink"), nullptr) << "registered by name";
    // Adding a second agent hands back the existing one, so the copied settings stay in place.
    EXPECT_EQ(copy->AddComponent<NavAgent>(), c) << "one agent per object";
}

}  // namespace
}  // namespace nav_test
