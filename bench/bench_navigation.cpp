// Navigation in a 40 x 40 maze of 1 m cells: path queries, 50 agents chasing one moving target and 50
// patrolling, and mesh builds. Each of ours runs next to the plain Recast/Detour baseline of the same run;
// the last line gives ours over the baseline.

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/MazeWalls.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshTiles.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/Navigation.h"

namespace {

using platform::Vec3;

// Times the platform's navigation against plain library calls on one maze. TheScene builds the
// world and mesh on first use, and the query and crowd benchmarks of both sides run on that mesh.
// Fixed generator seeds give both crowds the same starting cells. Since world and surface are
// shared, a benchmark has to take out the agents or walls it added before the next one starts. The
// reporter in main collects seconds per iteration by function name, some bodies leave figures in
// g_counters, and main turns both into the summary after the runs.
constexpr int kCells = 40;  // cells per side, 1 m each
constexpr int kAgents = 50;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTargetSpeed = 3.0f;  // m/s, a running player

using bench::Box;

struct Maze {
    std::vector<Box> walls = bench::MazeWalls(kCells);
    // The floor's centre is at y -0.25 with a half height of 0.25, so its top is at y 0, the
    // height used for the cell centres.
    Box floor{Vec3(kCells * 0.5f, -0.25f, kCells * 0.5f), Vec3(kCells * 0.5f, 0.25f, kCells * 0.5f)};
};

void AppendBox(const Box& b, std::vector<float>& verts, std::vector<int>& tris) {
    // Indices count from the vertices already in the list: after one box there are 24 floats, so
    // the next box starts at vertex 8.
    const int base = static_cast<int>(verts.size() / 3);
    // Bits 0, 1 and 2 of the corner number choose the positive x, y and z side. Corner 5 is
    // therefore +x, -y, +z, and the index table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        verts.push_back(b.center.x + ((i & 1) ? b.half.x : -b.half.x));
        verts.push_back(b.center.y + ((i & 2) ? b.half.y : -b.half.y));
        verts.push_back(b.center.z + ((i & 4) ? b.half.z : -b.half.z));
    }
    // Wound so that each face's normal points out (Recast marks upward faces walkable).
    static constexpr int kIdx[36] = {0, 3, 1, 0, 2, 3, 4, 7, 6, 4, 5, 7, 0, 5, 4, 0, 1, 5,
                                     2, 7, 3, 2, 6, 7, 0, 6, 2, 0, 4, 6, 1, 7, 5, 1, 3, 7};
    for (int i : kIdx) tris.push_back(base + i);
}

// ---- The scene shared by all benchmarks ----

struct Scene {
    Maze maze;
    std::unique_ptr<platform::World> world;
    // Belongs to its object in the world; the scene only keeps the pointer.
    platform::NavSurface* surface = nullptr;
    std::vector<std::pair<Vec3, Vec3>> queries;  // start, end pairs with paths near 33 m
    std::vector<Vec3> cells;                     // every cell centre
    std::vector<Vec3> targetRoute;               // the chased target's walk
    float meanQueryLength = 0.0f;

    Scene() {
        platform::Log::SetMinimumLevel(platform::LogLevel::Error);
        world = std::make_unique<platform::World>();
        platform::SceneObject* level = world->CreateObject("Maze");
        // The object stays inactive while the surface gets its settings. With buildOnEnable off,
        // the mesh comes from the BuildNow call below, after the floor and walls have been added.
        level->SetActive(false);
        surface = level->AddComponent<platform::NavSurface>();
        surface->buildOnEnable = false;
        surface->agentRadius = 0.2f;
        surface->agentHeight = 1.8f;
        surface->cellSize = 0.1f;
        surface->cellHeight = 0.1f;
        surface->tileSize = 50;  // 5 m tiles: 8 x 8 over the maze
        level->SetActive(true);
        surface->AddBox(maze.floor.center, maze.floor.half);
        for (const Box& w : maze.walls) surface->AddBox(w.center, w.half);
        surface->BuildNow();

        for (int x = 0; x < kCells; ++x)
            for (int z = 0; z < kCells; ++z) cells.emplace_back(x + 0.5f, 0.0f, z + 0.5f);
        std::mt19937 rng(11);
        platform::NavPath path;
        float total = 0.0f;
        // Draws random pairs of cells until 64 have a complete path of 30 to 36 m, so that the
        // timed queries are of similar length. The loop has no other exit: a changed maze or
        // length window must still offer such pairs.
        while (queries.size() < 64) {
            const Vec3 a = cells[rng() % cells.size()], b = cells[rng() % cells.size()];
            if (!Nav().CalculatePath(a, b, platform::kAllNavAreas, path) ||
                path.status != platform::NavPathStatus::Complete)
                continue;
            const float len = path.Length();
            if (len < 30.0f || len > 36.0f) continue;
            queries.emplace_back(a, b);
            total += len;
        }
        meanQueryLength = total / static_cast<float>(queries.size());
        // The route runs from the centre of cell (20, 20) to that of the corner cell (39, 39). It
        // must have at least one corner, because MovingTarget reads the first one.
        Nav().CalculatePath(Vec3(20.5f, 0, 20.5f), Vec3(39.5f, 0, 39.5f), platform::kAllNavAreas, path);
        targetRoute = path.corners;
    }
    platform::Navigation& Nav() { return world->GetSystem<platform::Navigation>(); }
    dtNavMesh* Mesh() { return surface->Mesh()->Mesh(); }
};

// Built on the first call and kept until the program ends. Benchmarks call it ahead of their timed
// loop, so the set-up is not measured. The summary in main calls it too, so the scene exists even
// if a filter selects no benchmark.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// A point walking the target route back and forth at kTargetSpeed.
struct MovingTarget {
    // Not owned: the route must outlive the target and stay unchanged while it walks.
    const std::vector<Vec3>* route;
    // Index of the segment's lower corner in both directions; segment 2 lies between corners 2 and
    // 3.
    std::size_t segment = 0;
    // Metres covered from the end the target is leaving, so on the way back it counts from the
    // upper corner.
    float along = 0.0f;
    int direction = 1;
    Vec3 position;
    explicit MovingTarget(const std::vector<Vec3>& r) : route(&r), position(r.front()) {}
    void Advance(float dt) {
        // At 3 m/s and 1/60 s this is 0.05 m. What a segment cannot take carries over to the next:
        // with 0.02 m left on the current one, 0.03 m goes into the following one. A route of a
        // single corner skips the loop and the target stays put.
        float left = kTargetSpeed * dt;
        while (left > 0.0f && route->size() > 1) {
            const std::size_t next = segment + (direction > 0 ? 1 : 0);
            const std::size_t from = segment + (direction > 0 ? 0 : 1);
            const Vec3 a = (*route)[from], b = (*route)[next];
            const float len = glm::distance(a, b);
            if (along + left < len) {
                along += left;
                left = 0.0f;
                position = a + (b - a) * (along / std::max(len, 1e-6f));
                break;
            }
            left -= len - along;
            along = 0.0f;
            // At either end only the direction flips and the segment stays, so the same segment is
            // walked back. With 4 corners the last segment is 2, where 2 + 2 >= 4 holds. Elsewhere
            // the index moves by one; adding the unsigned form of -1 wraps round to a subtraction.
            if (direction > 0 && segment + 2 >= route->size())
                direction = -1;
            else if (direction < 0 && segment == 0)
                direction = 1;
            else
                segment += direction > 0 ? 1 : static_cast<std::size_t>(-1);
        }
    }
};

std::map<std::string, double> g_seconds;  // per-iteration real time of each benchmark
// Filled by benchmark bodies, which the library may call several times while it settles on an
// iteration count, so the last call's value remains. A key that was never written reads as 0 in
// the summary.
std::map<std::string, double> g_counters;

// ---- Path queries ----

void BM_PathQuery_Detour(benchmark::State& state) {
    Scene& s = TheScene();
    // The query object and the result buffers are made once, outside the timed loop, so an
    // iteration pays for the searches and not for this set-up.
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    q->init(s.Mesh(), 8192);
    dtQueryFilter filter;
    // Half extents of the box in which an end point is snapped to the mesh: 1 m to each side and 2
    // m up and down.
    const float ext[3] = {1.0f, 2.0f, 1.0f};
    std::vector<dtPolyRef> polys(1024);
    std::vector<float> straight(1024 * 3);
    std::vector<unsigned char> flags(1024);
    std::vector<dtPolyRef> refs(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        // Cycles through the 64 pairs, so the result is an average over them and not the cost of
        // one path.
        const auto& [a, b] = s.queries[i++ % s.queries.size()];
        dtPolyRef sr = 0, er = 0;
        float sp[3], ep[3];
        q->findNearestPoly(&a.x, ext, &filter, &sr, sp);
        q->findNearestPoly(&b.x, ext, &filter, &er, ep);
        int n = 0, m = 0;
        // The search yields a corridor of n polygons, and the straight path call then pulls it
        // tight into m corners. Both are needed to match CalculatePath, which goes from raw points
        // to corners.
        q->findPath(sr, er, sp, ep, &filter, polys.data(), &n, 1024);
        q->findStraightPath(sp, ep, polys.data(), n, straight.data(), flags.data(), refs.data(), &m, 1024, 0);
        benchmark::DoNotOptimize(m);
    }
    dtFreeNavMeshQuery(q);
    state.counters["path_m"] = s.meanQueryLength;
}
BENCHMARK(BM_PathQuery_Detour)->Unit(benchmark::kMicrosecond);

void BM_PathQuery_Ours(benchmark::State& state) {
    Scene& s = TheScene();
    // One path object serves every iteration, as the Detour benchmark reuses its buffers.
    platform::NavPath path;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [a, b] = s.queries[i++ % s.queries.size()];
        s.Nav().CalculatePath(a, b, platform::kAllNavAreas, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["path_m"] = s.meanQueryLength;
}
BENCHMARK(BM_PathQuery_Ours)->Unit(benchmark::kMicrosecond);

// ---- Crowds ----

dtCrowdAgentParams PlainParams() {
    // Zeroing leaves the avoidance type and filter type at 0. These select the avoidance slot that
    // PlainCrowd adjusts and the filter that Request searches with.
    dtCrowdAgentParams p{};
    p.radius = 0.2f;
    p.height = 1.8f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    // With a radius of 0.2 m, neighbours count within 2.4 m and the path is optimized over 6 m.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    return p;
}

// Owns the crowd and the query and frees both in its destructor, so it is used as a local and not
// copied.
struct PlainCrowd {
    dtCrowd* crowd = dtAllocCrowd();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    std::vector<int> ids;
    PlainCrowd(Scene& s, std::mt19937& rng) {
        crowd->init(platform::NavMeshTiles::kMaxCrowdAgents, 1.0f, s.Mesh());
        query->init(s.Mesh(), 2048);
        // The same avoidance settings as ours.
        dtObstacleAvoidanceParams ap = *crowd->getObstacleAvoidanceParams(0);
        ap.velBias = 0.5f;
        ap.adaptiveDivs = 5;
        ap.adaptiveRings = 2;
        ap.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &ap);
        const dtCrowdAgentParams p = PlainParams();
        for (int i = 0; i < kAgents; ++i) {
            // One draw per agent, just as OurAgents does, so the same seed puts both crowds on the
            // same cells and leaves the generator in the same state for the first patrol goals.
            const Vec3 c = s.cells[rng() % s.cells.size()];
            ids.push_back(crowd->addAgent(&c.x, &p));
        }
    }
    ~PlainCrowd() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }
    // The crowd takes a target as a polygon and a point on it, so the position is snapped to the
    // mesh first. If no polygon is near, ref stays 0 and the agent keeps the target it had.
    void Request(int id, const Vec3& target) {
        dtPolyRef ref = 0;
        float near[3];
        query->findNearestPoly(&target.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, near);
        if (ref != 0) crowd->requestMoveTarget(id, ref, near);
    }
};

void BM_Chase_PlainCrowd(benchmark::State& state) {
    Scene& s = TheScene();
    std::mt19937 rng(3);
    PlainCrowd plain(s, rng);
    MovingTarget target(s.targetRoute);
    // One iteration is one frame for all 50 agents, the same unit as in BM_Chase_Ours. The
    // nearest-polygon lookups count as part of it.
    for (auto _ : state) {
        target.Advance(kFrame);
        for (int id : plain.ids) plain.Request(id, target.position);  // a new request every frame
        plain.crowd->update(kFrame, nullptr);
    }
}
BENCHMARK(BM_Chase_PlainCrowd)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_Patrol_PlainCrowd(benchmark::State& state) {
    Scene& s = TheScene();
    std::mt19937 rng(3);
    PlainCrowd plain(s, rng);
    // Runs parallel to plain.ids: goals[i] is the current goal of agent ids[i].
    std::vector<Vec3> goals(plain.ids.size());
    for (std::size_t i = 0; i < plain.ids.size(); ++i) {
        goals[i] = s.cells[rng() % s.cells.size()];
        plain.Request(plain.ids[i], goals[i]);
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < plain.ids.size(); ++i) {
            const dtCrowdAgent* ag = plain.crowd->getAgent(plain.ids[i]);
            // Horizontal distance only, with the same 0.3 m that OurAgents sets as stopping
            // distance, so both patrols count an arrival at the same range.
            if (dtVdist2D(ag->npos, &goals[i].x) < 0.3f) {
                goals[i] = s.cells[rng() % s.cells.size()];
                plain.Request(plain.ids[i], goals[i]);
            }
        }
        plain.crowd->update(kFrame, nullptr);
    }
}
BENCHMARK(BM_Patrol_PlainCrowd)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Puts 50 agents into the shared world for its own lifetime. The destructor removes their objects,
// so a later benchmark does not tick agents left over from this one.
struct OurAgents {
    Scene& scene;
    std::vector<platform::NavAgent*> agents;
    OurAgents(Scene& s, std::mt19937& rng) : scene(s) {
        for (int i = 0; i < kAgents; ++i) {
            platform::SceneObject* o = s.world->CreateObject("Agent");
            o->GetTransform().SetPosition(s.cells[rng() % s.cells.size()]);
            auto* a = o->AddComponent<platform::NavAgent>();
            a->radius = 0.2f;
            a->height = 1.8f;
            a->stoppingDistance = 0.3f;
            agents.push_back(a);
        }
        // One frame ahead of the timed loop, so that the first frame of the new agents is not
        // measured.
        s.world->Tick(kFrame);
    }
    ~OurAgents() {
        // Destroys the owning objects, not just the components; the pointers in agents must not be
        // used afterwards.
        for (auto* a : agents) scene.world->Destroy(&a->Owner());
        scene.world->Tick(kFrame);
    }
};

void BM_Chase_Ours(benchmark::State& state) {
    Scene& s = TheScene();
    std::mt19937 rng(3);
    OurAgents ours(s, rng);
    MovingTarget target(s.targetRoute);
    // PathSearches is a running total for the shared world, so only the difference belongs to this
    // run. It is read after the agents' first frame: 120 more searches over 600 frames give 0.20
    // per frame.
    const long long searchesBefore = s.Nav().PathSearches();
    long long frames = 0;
    for (auto _ : state) {
        target.Advance(kFrame);
        for (auto* a : ours.agents) a->SetDestination(target.position);  // as chasers do, every frame
        s.world->Tick(kFrame);
        ++frames;
    }
    g_counters["chase_searches_per_frame"] =
        static_cast<double>(s.Nav().PathSearches() - searchesBefore) / static_cast<double>(std::max(1LL, frames));
    state.counters["searches_per_frame"] = g_counters["chase_searches_per_frame"];
}
BENCHMARK(BM_Chase_Ours)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_Patrol_Ours(benchmark::State& state) {
    Scene& s = TheScene();
    std::mt19937 rng(3);
    OurAgents ours(s, rng);
    for (auto* a : ours.agents) a->SetDestination(s.cells[rng() % s.cells.size()]);
    for (auto _ : state) {
        // An agent within its 0.3 m stopping distance gets a new random cell before the tick, so
        // the crowd keeps moving for as long as the timing runs.
        for (auto* a : ours.agents)
            if (a->RemainingDistance() <= a->stoppingDistance) a->SetDestination(s.cells[rng() % s.cells.size()]);
        s.world->Tick(kFrame);
    }
}
BENCHMARK(BM_Patrol_Ours)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// ---- Builds ----

// One Recast build of the whole maze as a single tile with watershed regions (the classic pipeline).
void BM_Build_PlainSingleTile(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<float> verts;
    std::vector<int> tris;
    AppendBox(s.maze.floor, verts, tris);
    for (const Box& w : s.maze.walls) AppendBox(w, verts, tris);
    // Three floats make a vertex and three indices a triangle, so each box adds 8 vertices and 12
    // triangles. The lists are filled before the timed loop and only read inside it.
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);
    for (auto _ : state) {
        // False turns off the context's logging and timers, which would otherwise add to the
        // measured time.
        rcContext ctx(false);
        rcConfig cfg{};
        cfg.cs = 0.1f;
        cfg.ch = 0.1f;
        cfg.walkableSlopeAngle = 45.0f;
        // Heights and radii are in cells of 0.1 m: 18 is a height of 1.8 m, 4 a climb of 0.4 m and
        // 2 a radius of 0.2 m. Height and radius match the shared surface's agent and must change
        // along with cs and ch.
        cfg.walkableHeight = 18;
        cfg.walkableClimb = 4;
        cfg.walkableRadius = 2;
        cfg.maxEdgeLen = 120;
        cfg.maxSimplificationError = 1.3f;
        // Region sizes are areas in cells: 64 is 0.64 square metres and 400 is 4.
        cfg.minRegionArea = 64;
        cfg.mergeRegionArea = 400;
        cfg.maxVertsPerPoly = 6;
        cfg.detailSampleDist = 0.6f;
        cfg.detailSampleMaxError = 0.1f;
        rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
        rcHeightfield* hf = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
        std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
        rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb);
        // The filters correct walkable flags in the solid heightfield, so they must run before the
        // compact one is built from it.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
        rcFreeHeightField(hf);
        // Erosion moves the walkable border 0.2 m away from the walls. It has to precede the
        // distance field and regions, or the polygons would reach up to the walls.
        rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
        // The watershed partition in rcBuildRegions reads this field, so it must be built first.
        rcBuildDistanceField(&ctx, *chf);
        rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
        rcContourSet* cset = rcAllocContourSet();
        rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
        benchmark::DoNotOptimize(pmesh->npolys);
        state.counters["polys"] = pmesh->npolys;
        // Freed inside the loop, so the cost of releasing the results is part of the time.
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
}
// Tens of seconds on a maze this size (polygon merging in one huge tile): run on request only.
const bool g_singleTile = [] {
    // Runs during static initialization, so the benchmark is registered before main starts the
    // runs. Only the first character is tested. When it is not registered, the summary shows 0 ms
    // for it.
    const char* v = std::getenv("NAV_BENCH_SINGLE_TILE");
    if (v != nullptr && v[0] == '1')
        benchmark::RegisterBenchmark("BM_Build_PlainSingleTile", BM_Build_PlainSingleTile)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

void BM_Build_OursFull(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        // Clearing first makes BuildNow produce the whole mesh again instead of updating what
        // changed. The clearing is timed as well.
        s.surface->Clear();
        const platform::NavBuildReport& r = s.surface->BuildNow();
        state.counters["tiles"] = r.tilesRebuilt;
        state.counters["polys"] = r.polygons;
    }
}
BENCHMARK(BM_Build_OursFull)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Build_OursOneWall(benchmark::State& state) {
    Scene& s = TheScene();
    // Brings the mesh up to date before timing, so that the first iteration has only the new wall
    // to deal with.
    s.surface->BuildNow();
    int touched = 0;
    for (auto _ : state) {
        // A 1 m wall across a corridor in the middle of one tile.
        const int id = s.surface->AddBox(Vec3(17.5f, 1.0f, 17.5f), Vec3(0.5f, 1.0f, 0.05f));
        touched = s.surface->BuildNow().tilesRebuilt;
        // Taking the wall out and rebuilding without it is not timed. It gives each iteration the
        // same starting mesh and leaves the maze as it was for the chase hash that main computes
        // later.
        state.PauseTiming();
        s.surface->RemoveTriangles(id);
        s.surface->BuildNow();
        state.ResumeTiming();
    }
    state.counters["tiles"] = touched;
    g_counters["one_wall_tiles"] = touched;
}
BENCHMARK(BM_Build_OursOneWall)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Where 50 chasers stand after 300 frames of a fixed chase: a faster run that changed the result shows.
std::uint64_t ChaseStateHash() {
    Scene& s = TheScene();
    std::mt19937 rng(3);
    OurAgents ours(s, rng);
    MovingTarget target(s.targetRoute);
    // 300 frames are 5 s, in which the target walks 15 m. Seed, frame length and frame count are
    // all part of the result, so hashes compare only between runs that share them.
    for (int frame = 0; frame < 300; ++frame) {
        target.Advance(kFrame);
        for (auto* a : ours.agents) a->SetDestination(target.position);
        s.world->Tick(kFrame);
    }
    // Coordinates are rounded to whole millimetres before mixing, 12.3456 m becoming 12346, so
    // tiny float differences mostly vanish. The multiplication after each value makes the order of
    // agents and axes count.
    std::uint64_t hash = 1469598103934665603ull;
    for (auto* a : ours.agents) {
        const Vec3 p = a->GetTransform().Position();
        for (float c : {p.x, p.y, p.z})
            hash = (hash ^ static_cast<std::uint64_t>(std::llround(c * 1000.0f))) * 1099511628211ull;
    }
    return hash;
}

// The name must equal the benchmark's function name exactly. One that did not run gives 0 instead
// of failing.
double Seconds(const char* name) {
    auto it = g_seconds.find(name);
    return it == g_seconds.end() ? 0.0 : it->second;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    class Reporter : public benchmark::ConsoleReporter {
    public:
        Reporter() : ConsoleReporter(OO_Tabular) {}
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const auto& r : runs) {
                // Total time over iterations gives seconds per iteration: 1.5 s over 3000 is
                // 0.0005 s, printed as 500 us. The key is the bare function name, without suffixes
                // such as the minimum time, so the lookups in main find it.
                if (r.iterations > 0)
                    g_seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
            }
            // The base class still prints the usual table.
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Below 1 means the first time is the shorter: 12 us against 15 us is 0.8. A base that did not
    // run gives 0 and avoids a division by zero.
    auto ratio = [](double ours, double base) { return base > 0.0 ? ours / base : 0.0; };
    const double query = ratio(Seconds("BM_PathQuery_Ours"), Seconds("BM_PathQuery_Detour"));
    const double chase = ratio(Seconds("BM_Chase_Ours"), Seconds("BM_Chase_PlainCrowd"));
    const double patrol = ratio(Seconds("BM_Patrol_Ours"), Seconds("BM_Patrol_PlainCrowd"));
    // Both times are from the platform's own builder: 2 ms for one wall against 100 ms for the
    // full maze would give 0.02.
    const double rebuild = ratio(Seconds("BM_Build_OursOneWall"), Seconds("BM_Build_OursFull"));
    std::printf("path query: ours %.1f us, detour %.1f us (mean path %.1f m)\n", Seconds("BM_PathQuery_Ours") * 1e6,
                Seconds("BM_PathQuery_Detour") * 1e6, static_cast<double>(TheScene().meanQueryLength));
    std::printf("50 chasing: ours %.0f us/frame (%.2f searches/frame), plain crowd re-requesting %.0f us/frame\n",
                Seconds("BM_Chase_Ours") * 1e6, g_counters["chase_searches_per_frame"],
                Seconds("BM_Chase_PlainCrowd") * 1e6);
    std::printf("50 patrolling: ours %.0f us/frame, plain crowd %.0f us/frame (ratio %.2f)\n",
                Seconds("BM_Patrol_Ours") * 1e6, Seconds("BM_Patrol_PlainCrowd") * 1e6, patrol);
    std::printf(
        "builds: plain single tile %.0f ms (NAV_BENCH_SINGLE_TILE=1), ours tiled full %.1f ms, one wall %.2f ms (%d "
        "tiles)\n",
        Seconds("BM_Build_PlainSingleTile") * 1e3, Seconds("BM_Build_OursFull") * 1e3,
        Seconds("BM_Build_OursOneWall") * 1e3, static_cast<int>(g_counters["one_wall_tiles"]));
    // Runs its own 300 frames after all timing is done, so it affects none of the figures above.
    std::printf("chase state hash %016llx\n", static_cast<unsigned long long>(ChaseStateHash()));
    std::printf("nav: query_ratio=%.3f chase_ratio=%.3f rebuild_ratio=%.3f\n", query, chase, rebuild);
    return 0;
}
