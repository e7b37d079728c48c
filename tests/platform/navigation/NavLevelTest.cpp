// Levels: sampling, a maze rebuilt after a wall is added, links between floors, carved obstacles, and bad
// input that must be reported without a crash.
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "tests/platform/navigation/NavTestLevel.h"

namespace nav_test {
namespace {

using platform::NavAgent;
using platform::NavBuildStatus;
using platform::NavHit;
using platform::NavPathStatus;

// ---- Sampling ----

class OpenFloor : public NavLevel {
protected:
    // The area has to be set before Build() for the mesh to carry it; the mask tests below rely on
    // the floor being area 3.
    void SetUp() override {
        surface_->defaultArea = 3;
        Floor(0, 0, 10, 10);
        Build();
    }
};

// The cases straddle the limit on both axes. At x = 11.5 the mesh edge is 1.8 away, a hit; at x =
// 11.9 it is 2.2 away, a miss, although the unshrunk floor edge at x = 10 would be within 2.
TEST_F(OpenFloor, SamplingFindsPointsWithinTheDistanceAndNotBeyond) {
    struct Case {
        Vec3 point;
        float maxDistance;
        bool hit;
    };
    // The mesh is the floor shrunk by the agent radius (0.3): its edge lies at x = 9.7.
    const Case cases[] = {
        {{5, 1.9f, 5}, 2.0f, true},  {{5, 2.1f, 5}, 2.0f, false},  {{5, -1.5f, 5}, 2.0f, true},
        {{11.5f, 0, 5}, 2.0f, true}, {{11.9f, 0, 5}, 2.0f, false}, {{5, 0.5f, 5}, 0.4f, false},
        {{5, 0.05f, 5}, 0.1f, true},
    };
    for (const Case& c : cases) {
        NavHit hit;
        EXPECT_EQ(Nav().SamplePosition(c.point, c.maxDistance, platform::kAllNavAreas, hit), c.hit)
            << "at (" << c.point.x << ", " << c.point.y << ", " << c.point.z << ") within " << c.maxDistance
            << ": found " << hit.distance << " away";
        if (!c.hit) continue;
        EXPECT_LE(hit.distance, c.maxDistance);
        EXPECT_NEAR(glm::distance(hit.position, c.point), hit.distance, 1e-4f);
        // The mesh height comes from voxels 0.1 high, so it may sit slightly off the true floor at
        // y = 0.
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
        // The mask holds the area as a bit while area holds its index: area 3 gives 1 << 3, which
        // is 8.
        EXPECT_EQ(hit.mask, 1u << 3);
        EXPECT_EQ(hit.area, 3);
    }
}

TEST_F(OpenFloor, DebugTrianglesCoverTheWalkableFloorAndNothingElse) {
    std::vector<Vec3> tris;
    surface_->DebugTriangles(tris);
    ASSERT_FALSE(tris.empty());
    ASSERT_EQ(tris.size() % 3, 0u);
    float area = 0.0f;
    for (std::size_t i = 0; i < tris.size(); i += 3) {
        // Half the length of the cross product of two edges is the triangle's area, whichever way
        // the triangle is wound.
        area += 0.5f * glm::length(glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]));
        for (std::size_t k = i; k < i + 3; ++k) {
            EXPECT_NEAR(tris[k].y, 0.0f, 0.15f);
            // The ideal inset is 0.3; the bounds of 0.2 and 9.8 leave one 0.1 cell of slack for
            // rounding to the grid.
            EXPECT_TRUE(tris[k].x >= 0.2f && tris[k].x <= 9.8f && tris[k].z >= 0.2f && tris[k].z <= 9.8f)
                << tris[k].x << ", " << tris[k].z;
        }
    }
    // The floor shrunk by the agent radius (0.3) on every side, to within a voxel along the edges.
    EXPECT_NEAR(area, 9.4f * 9.4f, 4.0f * 9.4f * 0.15f);

    // The vector is emptied as well, so the check below cannot be upset by triangles left over
    // from the first call.
    surface_->Clear();
    tris.clear();
    surface_->DebugTriangles(tris);
    EXPECT_TRUE(tris.empty());
}

TEST_F(OpenFloor, SamplingHonoursTheAreaMask) {
    NavHit hit;
    // The whole floor is area 3, so a mask with just that bit cleared leaves nothing to find, even
    // directly under the point.
    EXPECT_FALSE(Nav().SamplePosition(Vec3(5, 0, 5), 2.0f, ~(1u << 3), hit));
    EXPECT_TRUE(Nav().SamplePosition(Vec3(5, 0, 5), 2.0f, 1u << 3, hit));
}

TEST_F(OpenFloor, NonFiniteOrOutOfRangeInputIsRejectedWithALogLine) {
    // Values near the float limit would overflow Detour's tile arithmetic: refused like NaN.
    NavAgent* a = nullptr;
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f}) {
        SCOPED_TRACE(bad);
        // A new capture for each bad value keeps the count below from including lines of an
        // earlier pass.
        platform::LogCapture log;
        NavHit hit;
        EXPECT_FALSE(Nav().SamplePosition(Vec3(bad, 0, 0), 2.0f, platform::kAllNavAreas, hit));
        EXPECT_FALSE(Nav().SamplePosition(Vec3(5, 0, 5), std::fabs(bad), platform::kAllNavAreas, hit));
        platform::NavPath path;
        EXPECT_FALSE(Nav().CalculatePath(Vec3(1, 0, 1), Vec3(bad, 0, 0), platform::kAllNavAreas, path));
        EXPECT_EQ(path.status, NavPathStatus::Invalid);
        // The agent made in the last pass outlives the loop and is used again for the broken
        // settings below.
        a = Agent(Vec3(2, 0, 2));
        EXPECT_FALSE(a->SetDestination(Vec3(0, bad, 0)));
        a->SetNextPosition(Vec3(bad, 0, 0));
        EXPECT_FALSE(a->Warp(Vec3(0, 0, bad)));
        // One error for each refused call: two samples, one path query, SetDestination,
        // SetNextPosition and Warp make six.
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 6) << log.Dump();
        Frames(2);
        EXPECT_TRUE(a->IsOnNavMesh());
    }

    // Broken designer values: one line, and the agent keeps to the mesh.
    platform::LogCapture log;
    a->speed = std::numeric_limits<float>::quiet_NaN();
    a->baseOffset = std::numeric_limits<float>::infinity();
    a->SetDestination(Vec3(8, 0, 8));
    Step(0.5f);
    // Two settings are broken and many frames run, yet a single line is expected, so the report
    // must not repeat per setting or per frame.
    EXPECT_EQ(log.Count("Setting is not a finite number"), 1);
    EXPECT_TRUE(platform::IsFinite(a->GetTransform().Position()));
    EXPECT_TRUE(a->IsOnNavMesh());
}

TEST_F(OpenFloor, ADestinationOffTheMeshGivesAnInvalidPathLoggedOnce) {
    NavAgent* a = Agent(Vec3(2, 0, 2));
    platform::LogCapture log;
    // An unreachable but finite destination is accepted and returns true; the failure shows in
    // PathStatus(). A non-finite one is refused with false, as in the test above.
    ASSERT_TRUE(a->SetDestination(Vec3(40, 0, 40)));
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Invalid);
    EXPECT_FALSE(a->HasPath());
    EXPECT_EQ(a->RemainingDistance(), 0.0f);
    // A different destination, also off the mesh, checks that the message is held back across
    // requests and not merely across frames.
    a->SetDestination(Vec3(41, 0, 40));
    Step(0.5f);
    EXPECT_EQ(log.Count("Destination is off the navigation mesh"), 1) << log.Dump();
    EXPECT_LT(Flat(a->GetTransform().Position(), Vec3(2, 0, 2)), 0.05f);
    // A good destination afterwards works as usual.
    a->SetDestination(Vec3(8, 0, 8));
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
}

// ---- A maze rebuilt at run time ----

class Maze : public NavLevel {
protected:
    // The outer walls stand just outside the 12 x 12 floor, and the dividing wall stops at z = 9.
    // The gap from z = 9 to 12 is therefore the one way between the halves.
    void SetUp() override {
        Floor(0, 0, 12, 12);
        Wall(-0.2f, -0.2f, 12.2f, 0);  // outer walls
        Wall(-0.2f, 12, 12.2f, 12.2f);
        Wall(-0.2f, 0, 0, 12);
        Wall(12, 0, 12.2f, 12);
        Wall(5.9f, 0, 6.1f, 9);  // the dividing wall, with a 3 m gap at the far end
        Build();
    }
};

TEST_F(Maze, AWallAddedAtRunTimeRebuildsOnlyItsTilesAndClosesTheGap) {
    NavAgent* a = Agent(Vec3(3, 0, 2));
    a->SetDestination(Vec3(9, 0, 2));
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    // The goal is 6 m away in a straight line, but the detour round the wall's end near z = 9.3
    // comes to about 16 m, so 14 separates the two clearly.
    EXPECT_GT(a->RemainingDistance(), 14.0f) << "the path goes round through the gap";
    Step(1.0f);

    // Copied by value, so the build below cannot alter the figures it is compared with.
    const platform::NavBuildReport before = surface_->LastBuild();
    // The returned id is kept because RemoveTriangles() needs it to take this one box out again.
    const int plug = Wall(5.9f, 9, 6.1f, 12);  // close the gap
    const platform::NavBuildReport& after = surface_->BuildNow();
    EXPECT_EQ(after.status, NavBuildStatus::Built);
    EXPECT_FALSE(after.full);
    EXPECT_GT(after.tilesRebuilt, 0);
    EXPECT_LT(after.tilesRebuilt, before.tilesTotal / 2);

    // In the same frame the agent's path and a fresh query both know the gap is shut.
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Partial);
    platform::NavPath path;
    ASSERT_TRUE(Nav().CalculatePath(Vec3(3, 0, 2), Vec3(9, 0, 2), platform::kAllNavAreas, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // A partial path still succeeds and has corners; its last one lies on the start's side of the
    // dividing wall at x = 6.
    EXPECT_LT(path.corners.back().x, 6.0f);

    Step(8.0f);
    const Vec3 p = a->GetTransform().Position();
    EXPECT_LT(p.x, 6.0f) << "the agent cannot pass the closed gap";
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Partial);

    // Opening it again brings the complete path back.
    ASSERT_TRUE(surface_->RemoveTriangles(plug));
    surface_->BuildNow();
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
}

TEST_F(Maze, RemainingDistanceStaysTheLengthOfTheRestOfThePathWhileWalking) {
    NavAgent* a = Agent(Vec3(3, 0, 2));
    const Vec3 goal(9, 0, 2);
    a->SetDestination(goal);
    platform::NavPath rest;
    for (int check = 0; check < 8; ++check) {
        Step(0.6f);
        // A fresh query from the agent's present position gives an independent length to compare
        // with. It shortens as the agent walks, so a stale RemainingDistance() would drift away
        // from it.
        ASSERT_TRUE(Nav().CalculatePath(a->GetTransform().Position(), goal, platform::kAllNavAreas, rest));
        EXPECT_NEAR(a->RemainingDistance(), rest.Length(), 0.15f) << "after " << 0.6f * (check + 1) << " s";
    }
}

TEST_F(Maze, ChangedSettingsRebuildEverythingAndAgentsCarryOn) {
    NavAgent* a = Agent(Vec3(3, 0, 2));
    a->SetDestination(Vec3(9, 0, 2));
    Step(1.0f);
    // The radius decides how far the mesh is shrunk from walls everywhere, so tiles with unchanged
    // geometry are out of date too and the rebuild has to be full.
    surface_->agentRadius = 0.4f;
    const platform::NavBuildReport& r = surface_->BuildNow();
    EXPECT_TRUE(r.full);
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    EXPECT_TRUE(StepUntil(15.0f, [&] { return Flat(a->GetTransform().Position(), Vec3(9, 0, 2)) < 0.1f; }));
}

TEST_F(Maze, AnUnchangedRebuildTouchesNoTile) {
    const long long before = surface_->TotalTilesRebuilt();
    const platform::NavBuildReport& r = surface_->BuildNow();
    EXPECT_EQ(r.tilesRebuilt, 0);
    EXPECT_EQ(surface_->TotalTilesRebuilt(), before);
    // The report still describes the mesh that was kept: nothing was rebuilt, but the polygon
    // count is not zero.
    EXPECT_GT(r.polygons, 0);
}

// ---- Off-mesh links between two floors ----

class TwoFloors : public NavLevel {
protected:
    // The floors are 2 m apart, so the link is the sole connection. Its ends lie 0.5 inside the
    // floor edges, which keeps them on the mesh after it is shrunk by 0.3: x = 5.5 against 5.7,
    // and 8.5 against 8.3.
    void SetUp() override {
        Floor(0, -2, 6, 2);         // lower floor
        Floor(8, -2, 14, 2, 1.5f);  // upper floor, 1.5 m up across a gap
        platform::SceneObject* o = W().CreateObject("Ledge");
        link_ = o->AddComponent<platform::NavLink>();
        link_->start = Vec3(5.5f, 0, 0);
        link_->end = Vec3(8.5f, 1.5f, 0);
        link_->bidirectional = true;
        Build();
    }
    platform::NavLink* link_ = nullptr;
};

TEST_F(TwoFloors, AnAgentCrossesTheLinkByItself) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    a->SetDestination(Vec3(12, 1.5f, 0));
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    bool sawLink = false;
    const bool arrived = StepUntil(15.0f, [&] {
        // Being on the link is a passing state, so it is gathered on each check; asking after
        // arrival would find it already over.
        sawLink = sawLink || a->IsOnOffMeshLink();
        return Flat(a->GetTransform().Position(), Vec3(12, 1.5f, 0)) < 0.1f;
    });
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(sawLink);
    // Flat() ignores height, so arriving in x and z says nothing about the floor; this check shows
    // that the agent is on the upper one.
    EXPECT_NEAR(a->GetTransform().Position().y, 1.5f, 0.15f);
}

TEST_F(TwoFloors, WithoutAutoTraverseTheAgentWaitsOnTheLinkUntilCompleted) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    a->autoTraverseOffMeshLink = false;
    a->SetDestination(Vec3(12, 1.5f, 0));
    ASSERT_TRUE(StepUntil(10.0f, [&] { return a->IsOnOffMeshLink(); }));
    // Taken as a copy, because the link's end is still needed after CompleteOffMeshLink() has
    // taken the agent off the link.
    const platform::NavLinkData link = a->CurrentOffMeshLink();
    EXPECT_LT(glm::distance(link.start, Vec3(5.5f, 0, 0)), 1e-3f) << "the link's own points";
    EXPECT_LT(glm::distance(link.end, Vec3(8.5f, 1.5f, 0)), 1e-3f);
    EXPECT_TRUE(a->IsOnNavMesh());

    // While waiting, gameplay moves the object (a jump); the agent stays on the link.
    Step(0.5f);
    EXPECT_TRUE(a->IsOnOffMeshLink());
    a->GetTransform().SetPosition(Vec3(7, 1.0f, 0));
    Frames(1);
    // With automatic crossing off, the agent must leave the object where gameplay put it; a frame
    // that pulled it back to the link's start would break a scripted jump.
    EXPECT_NEAR(a->GetTransform().Position().x, 7.0f, 1e-4f);

    // The object is moved to the far end before the link is completed, so the agent carries on
    // from there with 12 - 8.5 = 3.5 m to go.
    a->GetTransform().SetPosition(link.end);
    a->CompleteOffMeshLink();
    EXPECT_FALSE(a->IsOnOffMeshLink());
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    EXPECT_NEAR(a->RemainingDistance(), glm::distance(link.end, Vec3(12, 1.5f, 0)), 0.2f);
    EXPECT_TRUE(StepUntil(8.0f, [&] { return Flat(a->GetTransform().Position(), Vec3(12, 1.5f, 0)) < 0.1f; }));
}

TEST_F(TwoFloors, CrossingABidirectionalLinkBackwardsReportsItsPointsInTheWayTravelled) {
    NavAgent* a = Agent(Vec3(12, 1.5f, 0));
    a->autoTraverseOffMeshLink = false;
    a->SetDestination(Vec3(1, 0, 0));
    ASSERT_TRUE(StepUntil(10.0f, [&] { return a->IsOnOffMeshLink(); }));
    const platform::NavLinkData link = a->CurrentOffMeshLink();
    // The link was authored from the lower floor to the upper one. Travelling down, start is the
    // upper point, so code that moves from start to end works in both directions.
    EXPECT_LT(glm::distance(link.start, Vec3(8.5f, 1.5f, 0)), 1e-3f);
    EXPECT_LT(glm::distance(link.end, Vec3(5.5f, 0, 0)), 1e-3f);
    EXPECT_EQ(a->SteeringTarget(), link.end);
}

TEST_F(TwoFloors, RemovingTheLinkCutsThePath) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    W().Destroy(&link_->Owner());
    // One frame is enough for the removal to take effect; no BuildNow() is called.
    Frames(1);
    a->SetDestination(Vec3(12, 1.5f, 0));
    EXPECT_NE(a->PathStatus(), NavPathStatus::Complete);
}

// ---- Carved obstacles ----

class BlockedCorridor : public NavLevel {
protected:
    // The corridor is 2 m wide between its walls, and the agent radius narrows the mesh to about z
    // = -0.7 to 0.7.
    void SetUp() override {
        Floor(-1, -1, 21, 1);
        Wall(-1, 1, 21, 1.2f);
        Wall(-1, -1.2f, 21, -1);
        Build();
    }
    platform::NavObstacle* Block(bool carveOnlyStationary) {
        platform::SceneObject* o = W().CreateObject("Crate");
        o->GetTransform().SetPosition(Vec3(10, 0, 0));
        auto* ob = o->AddComponent<platform::NavObstacle>();
        ob->shape = platform::NavObstacleShape::Box;
        // At 2.4 m the box is wider than the corridor, so there is no way past it. The centre at y
        // = 1 stands its 2 m height on the floor, and its near face is at x = 9.5.
        ob->size = Vec3(1.0f, 2.0f, 2.4f);
        ob->center = Vec3(0, 1, 0);
        ob->carve = true;
        ob->carveOnlyStationary = carveOnlyStationary;
        return ob;
    }
};

TEST_F(BlockedCorridor, ACarvingObstacleMakesThePathPartialAndTheAgentStopsBeforeIt) {
    NavAgent* a = Agent(Vec3(1, 0, 0));
    a->SetDestination(Vec3(18, 0, 0));
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    platform::NavObstacle* ob = Block(false);
    // The obstacle takes effect on the mesh during a frame, so IsCarving() and the path are read
    // after one has run.
    Frames(1);
    EXPECT_TRUE(ob->IsCarving());
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Partial);
    Step(8.0f);
    EXPECT_LT(a->GetTransform().Position().x, 9.5f);

    // Taking it away reopens the corridor.
    W().Destroy(&ob->Owner());
    Frames(1);
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    EXPECT_TRUE(StepUntil(8.0f, [&] { return Flat(a->GetTransform().Position(), Vec3(18, 0, 0)) < 0.1f; }));
}

TEST_F(BlockedCorridor, CarveOnlyStationaryWaitsUntilTheObstacleStandsStill) {
    platform::NavObstacle* ob = Block(true);
    ob->timeToStationary = 0.5f;
    ob->moveThreshold = 0.1f;
    // Moving 0.05 m every frame: well past the threshold within a few frames.
    for (int i = 0; i < 60; ++i) {
        // The position climbs from x = 10 to 10.95 and jumps back every 20 frames, so it never
        // rests. Sixty frames last 1 s, twice timeToStationary, which shows that elapsed time
        // alone does not start the carving.
        ob->GetTransform().SetPosition(Vec3(10 + 0.05f * static_cast<float>(i % 20), 0, 0));
        W().Tick(frameStep_);
        ASSERT_FALSE(ob->IsCarving()) << "frame " << i;
    }
    // The obstacle has now stood still for 0.3 s of the required 0.5 s; the next 0.4 s bring it to
    // 0.7 s.
    Step(0.3f);
    EXPECT_FALSE(ob->IsCarving());
    Step(0.4f);
    EXPECT_TRUE(ob->IsCarving());
    platform::NavPath path;
    Nav().CalculatePath(Vec3(1, 0, 0), Vec3(18, 0, 0), platform::kAllNavAreas, path);
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // Moving again uncarves at once.
    ob->GetTransform().SetPosition(Vec3(12, 0, 0));
    Frames(1);
    EXPECT_FALSE(ob->IsCarving());
    Nav().CalculatePath(Vec3(1, 0, 0), Vec3(18, 0, 0), platform::kAllNavAreas, path);
    // The crate still fills the corridor at x = 12, but it has to stand still again before it
    // carves, so the path is open meanwhile.
    EXPECT_EQ(path.status, NavPathStatus::Complete);
}

TEST_F(BlockedCorridor, AnObstacleSurvivesARebuildOfItsTiles) {
    platform::NavObstacle* ob = Block(false);
    Frames(1);
    ASSERT_TRUE(ob->IsCarving());
    Wall(15, 0.8f, 15.2f, 1);    // a small change in another tile
    // This stub reaches 0.2 m into the corridor and would leave room to pass, so the partial path
    // below must come from the obstacle, cut again into the rebuilt tile.
    Wall(9.8f, 0.8f, 10.2f, 1);  // and one under the obstacle
    surface_->BuildNow();
    Frames(1);
    platform::NavPath path;
    Nav().CalculatePath(Vec3(1, 0, 0), Vec3(18, 0, 0), platform::kAllNavAreas, path);
    EXPECT_EQ(path.status, NavPathStatus::Partial);
}

// ---- Agent types ----

TEST_F(NavLevel, EachAgentTypeWalksItsOwnSurface) {
    Floor(0, 0, 8, 8);
    Build();
    // A second surface for big agents, over a different floor.
    platform::SceneObject* o = W().CreateObject("BigLevel");
    // Kept inactive while it is set up, so the switch to active sees the final settings and the
    // box. That switch also builds the mesh, as Status() shows without a call to BuildNow().
    o->SetActive(false);
    auto* big = o->AddComponent<platform::NavSurface>();
    big->agentTypeId = 1;
    big->defaultArea = 5;
    big->agentRadius = 0.8f;
    big->cellSize = 0.2f;
    big->AddBox(Vec3(24, -0.25f, 4), Vec3(4, 0.25f, 4));
    o->SetActive(true);
    ASSERT_EQ(big->Status(), NavBuildStatus::Built);

    NavAgent* small = Agent(Vec3(2, 0, 2), "Small");
    NavAgent* large = Agent(Vec3(22, 0, 2), "Large");
    // The type is assigned after the component was added, so the agent has to find its matching
    // surface by the end of the next frame.
    large->agentTypeId = 1;
    large->radius = 0.8f;
    NavAgent* lost = Agent(Vec3(22, 0, 2), "Lost");  // type 0 on the big floor: no mesh for it there
    Frames(1);
    EXPECT_TRUE(small->IsOnNavMesh());
    EXPECT_TRUE(large->IsOnNavMesh());
    EXPECT_FALSE(lost->IsOnNavMesh());
    EXPECT_EQ(large->Surface(), big);
    large->SetDestination(Vec3(26, 0, 6));
    EXPECT_EQ(large->PathStatus(), NavPathStatus::Complete);

    NavHit hit;
    EXPECT_TRUE(Nav().SamplePosition(Vec3(24, 0, 4), 1.0f, platform::kAllNavAreas, hit));
    EXPECT_EQ(hit.mask, 1u << 5);
    // The last argument limits the query to one agent type. The same point that was found without
    // it is missed for type 0, whose own floor ends at x = 8.
    EXPECT_FALSE(Nav().SamplePosition(Vec3(24, 0, 4), 1.0f, platform::kAllNavAreas, hit, 0));
    platform::NavPath path;
    EXPECT_FALSE(Nav().CalculatePath(Vec3(22, 0, 2), Vec3(26, 0, 6), platform::kAllNavAreas, path, 0));
    EXPECT_TRUE(Nav().CalculatePath(Vec3(22, 0, 2), Vec3(26, 0, 6), platform::kAllNavAreas, path, 1));
}

// ---- Surfaces without geometry, disabled surfaces ----

TEST_F(NavLevel, AnEmptySurfaceIsReportedAndNothingBreaks) {
    platform::LogCapture log;
    EXPECT_EQ(surface_->BuildNow().status, NavBuildStatus::Empty);
    EXPECT_EQ(log.Count("No geometry"), 1);
    surface_->BuildNow();
    EXPECT_EQ(log.Count("No geometry"), 1) << "logged once";

    // Degenerate and broken triangles are dropped with a line.
    const Vec3 line[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0)};
    // The first triple is a triangle with no area, the second names vertex 9 of three, and the
    // last index has no partners. All are dropped under a single log line.
    const int idx[7] = {0, 1, 2, 0, 1, 9, 1};
    surface_->AddTriangles(line, idx);
    EXPECT_EQ(log.Count("Bad triangles dropped"), 1);
    EXPECT_EQ(surface_->BuildNow().status, NavBuildStatus::Empty);

    NavAgent* a = Agent(Vec3(0, 0, 0));
    EXPECT_FALSE(a->IsOnNavMesh());
    // Without a mesh under the agent the request itself is refused, unlike a destination off the
    // mesh given to an agent that stands on one.
    EXPECT_FALSE(a->SetDestination(Vec3(1, 0, 0)));
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Invalid);
    EXPECT_EQ(a->RemainingDistance(), 0.0f);
    NavHit hit;
    EXPECT_FALSE(Nav().SamplePosition(Vec3(0, 0, 0), 2.0f, platform::kAllNavAreas, hit));
    Step(0.2f);
}

TEST_F(NavLevel, ARebuildWithNoGeometryLeavesAgentsOffTheMesh) {
    Floor(0, 0, 8, 8);
    Build();
    surface_->SetEnabled(true);
    NavAgent* a = Agent(Vec3(2, 0, 2));
    a->SetDestination(Vec3(6, 0, 6));
    Step(0.2f);
    ASSERT_TRUE(a->IsOnNavMesh());
    // Clearing the triangles changes the input; the build that follows finds nothing and takes the
    // old mesh away from the agent.
    surface_->ClearTriangles();
    EXPECT_EQ(surface_->BuildNow().status, NavBuildStatus::Empty);
    Step(0.2f);
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Invalid);
    // Geometry back: the agent rejoins and walks on to its destination.
    Floor(0, 0, 8, 8);
    Build();
    Step(0.1f);
    EXPECT_TRUE(a->IsOnNavMesh());
    // SetDestination() is not called again, so the agent must have kept its goal through the time
    // without a mesh.
    EXPECT_TRUE(StepUntil(6.0f, [&] { return Flat(a->GetTransform().Position(), Vec3(6, 0, 6)) < 0.1f; }));
}

TEST_F(NavLevel, DisablingTheSurfaceTakesItsAgentsOffTheMesh) {
    Floor(0, 0, 8, 8);
    Build();
    NavAgent* a = Agent(Vec3(2, 0, 2));
    ASSERT_TRUE(a->IsOnNavMesh());
    surface_->SetEnabled(false);
    // Read without a frame in between: switching the surface off or on reaches its agents at once.
    EXPECT_FALSE(a->IsOnNavMesh());
    NavHit hit;
    EXPECT_FALSE(Nav().SamplePosition(Vec3(2, 0, 2), 1.0f, platform::kAllNavAreas, hit));
    surface_->SetEnabled(true);
    EXPECT_TRUE(a->IsOnNavMesh());
    // The running total equals the tiles of one full build, so switching the surface back on
    // rebuilt nothing.
    EXPECT_EQ(surface_->TotalTilesRebuilt(), surface_->LastBuild().tilesTotal) << "the mesh was kept";
}

}  // namespace
}  // namespace nav_test
