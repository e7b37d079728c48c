// Physics queries on a maze: 40 x 40 m, 228 boxes, 50 chasers with 120-ray vision fans of 20 m.
//
// Times, on the same rays: our batched fan query (nearest and any-hit), our single ray query, stock Bullet
// rayTest and Embree's stream query on a plain Embree scene of the same shapes. Also sphere casts down, sphere
// overlaps and a frame of 50 capsule movers. Every ray answer is checked against a brute-force reference.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeTests.h"

using namespace platform;

namespace {

// Builds one seeded maze scene and measures how fast and how exactly several engines answer the
// same queries on it. The maze yields the boxes, the chaser positions and the ray fans, and the
// physics world, the Bullet world and the Embree scene are all made from that one layout. main
// first checks each ray method against a brute-force answer and prints the error counts, then runs
// the timed benchmarks. The reporter collects one figure per repetition, and main turns the
// medians into the closing summary and ratios.
constexpr int kCells = 20;  // 2 m cells: 40 x 40 m
constexpr float kCell = 2.0f;
// A 20 x 20 grid has 760 inner edges. The carve opens 399 of them, so 361 candidates remain and
// 138 are removed at random to reach this count.
constexpr int kInnerWalls = 223;  // + floor + 4 outer walls = 228 boxes
constexpr int kChasers = 50;
constexpr int kFanRays = 120;
constexpr float kFanAngle = 120.0f;
constexpr float kRange = 20.0f;
// With radius 0.4 and height 2.0 the capsule's upper sphere is centred at y = 1.6, so each ray
// starts at that centre and leaves its own chaser after exactly 0.4 m.
constexpr float kEye = 1.6f;
constexpr float kChaserRadius = 0.4f;
constexpr float kChaserHeight = 2.0f;
constexpr int kRays = kChasers * kFanRays;

struct Box {
    Vec3 center, size;
};

struct Maze {
    std::vector<Box> boxes;
    std::vector<Vec3> chasers;  ///< feet positions
    std::vector<float> yaw;
};

// Walls on the cell edges of a seeded random maze, thinned to the wall count; chasers on distinct cells.
Maze BuildMaze(std::uint64_t seed) {
    // Everything random comes from this one generator, so a seed fixes the whole maze. Adding,
    // removing or reordering a draw changes all later walls, chasers and yaws, and figures from
    // before and after are then no longer comparable.
    Random rng(seed);
    Maze m;
    const float size = kCells * kCell, h = 2.5f, t = 0.2f;
    // The floor is 1 m thick and centred at y = -0.5, which puts its top at y = 0, where the
    // chasers' feet are.
    m.boxes.push_back({{size / 2, -0.5f, size / 2}, {size, 1.0f, size}});
    m.boxes.push_back({{size / 2, h / 2, 0}, {size, h, t}});
    m.boxes.push_back({{size / 2, h / 2, size}, {size, h, t}});
    m.boxes.push_back({{0, h / 2, size / 2}, {t, h, size}});
    m.boxes.push_back({{size, h / 2, size / 2}, {t, h, size}});
    // Depth-first carve of a perfect maze, then every remaining inner edge is a wall candidate.
    std::vector<int> visited(kCells * kCells, 0);
    // The smaller cell index comes first in the key. The wall pass below looks up {c, c + 1} and
    // {c, c + kCells} in that same order, so a reversed key would never be found and the passage
    // would be walled up.
    std::map<std::pair<int, int>, bool> open;  // edge between cell a < b
    std::vector<int> stack{0};
    visited[0] = 1;
    while (!stack.empty()) {
        const int c = stack.back();
        const int x = c % kCells, z = c / kCells;
        std::vector<int> next;
        if (x > 0 && !visited[c - 1]) next.push_back(c - 1);
        if (x < kCells - 1 && !visited[c + 1]) next.push_back(c + 1);
        if (z > 0 && !visited[c - kCells]) next.push_back(c - kCells);
        if (z < kCells - 1 && !visited[c + kCells]) next.push_back(c + kCells);
        // A dead end steps back to the previous cell. The loop ends once the stack has unwound
        // past cell 0, and by then every cell has been visited.
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        const int n = next[static_cast<std::size_t>(rng.Range(0, static_cast<int>(next.size()) - 1))];
        open[{std::min(c, n), std::max(c, n)}] = true;
        visited[n] = 1;
        stack.push_back(n);
    }
    std::vector<Box> walls;
    for (int c = 0; c < kCells * kCells; ++c) {
        const int x = c % kCells, z = c / kCells;
        // Each cell looks only at its +x and +z neighbours, so an inner edge is considered once
        // and the outer border is left to the four long walls. For cell 0 the +x wall is centred
        // at x = 2, z = 1 and is 2.2 m long; the extra wall thickness lets walls overlap at
        // corners instead of leaving a notch for rays to slip through.
        if (x < kCells - 1 && !open.count({c, c + 1}))
            walls.push_back({{(x + 1) * kCell, h / 2, (z + 0.5f) * kCell}, {t, h, kCell + t}});
        if (z < kCells - 1 && !open.count({c, c + kCells}))
            walls.push_back({{(x + 0.5f) * kCell, h / 2, (z + 1) * kCell}, {kCell + t, h, t}});
    }
    // Taking out random walls adds loops and longer sight lines to the perfect maze. If there were
    // fewer candidates than kInnerWalls, the loop would do nothing and the box count would fall
    // short.
    while (static_cast<int>(walls.size()) > kInnerWalls)
        walls.erase(walls.begin() + rng.Range(0, static_cast<int>(walls.size()) - 1));
    m.boxes.insert(m.boxes.end(), walls.begin(), walls.end());
    std::vector<int> cells(kCells * kCells);
    for (int i = 0; i < kCells * kCells; ++i) cells[i] = i;
    // A partial Fisher-Yates shuffle: slot i swaps with a random slot from i onwards, so no cell
    // is picked twice. This needs kChasers to be no larger than the 400 cells.
    for (int i = 0; i < kChasers; ++i) {
        const int k = rng.Range(i, kCells * kCells - 1);
        std::swap(cells[i], cells[k]);
        const int c = cells[i];
        // Chasers stand at cell centres. Cell 21 is column 1, row 1, which gives x = 3, z = 3.
        m.chasers.push_back({(c % kCells + 0.5f) * kCell, 0.0f, (c / kCells + 0.5f) * kCell});
        m.yaw.push_back(rng.Range(0.0f, 360.0f));
    }
    return m;
}

// Rays are stored chaser by chaser, so the fan of chaser c is the slice starting at c * kFanRays.
// The batched benchmarks and the exactness check cut their slices by this layout.
std::vector<RayQuery> Fans(const Maze& m) {
    std::vector<RayQuery> rays;
    for (int c = 0; c < kChasers; ++c) {
        const Vec3 eye = m.chasers[c] + Vec3(0, kEye, 0);
        for (int i = 0; i < kFanRays; ++i) {
            // Dividing by kFanRays - 1 puts a ray on both edges of the fan: i = 0 gives yaw - 60
            // and i = 119 gives yaw + 60 degrees, with steps of about 1.008 degrees.
            const float a = m.yaw[c] - kFanAngle / 2 + kFanAngle * i / (kFanRays - 1);
            rays.push_back({eye, Euler(0, a, 0) * kVec3Forward, kRange});
        }
    }
    return rays;
}

// The members initialise in declaration order, and that order matters: the rays are derived from
// the maze, and the physics reference is taken from the world.
struct Scene {
    Maze maze = BuildMaze(2024);
    std::vector<RayQuery> rays = Fans(maze);
    World world;
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    std::vector<Collider*> colliders;

    Scene() {
        for (const Box& b : maze.boxes) {
            SceneObject* o = world.CreateObject("wall");
            o->GetTransform().SetPosition(b.center);
            auto* c = o->AddComponent<BoxCollider>();
            c->size = b.size;
            // The size is written straight to the field after the component has been added, so the
            // collider has to be told that its shape changed.
            c->ShapeChanged();
            colliders.push_back(c);
        }
        for (const Vec3& p : maze.chasers) {
            SceneObject* o = world.CreateObject("chaser");
            o->GetTransform().SetPosition(p);
            auto* c = o->AddComponent<CapsuleCollider>();
            c->radius = kChaserRadius;
            c->height = kChaserHeight;
            // The object's position is at the feet, so the capsule centre is raised by half its
            // height.
            c->center = {0, kChaserHeight / 2, 0};
            c->ShapeChanged();
            // Boxes come first and chasers after them, 278 colliders in all. The Embree scene and
            // the brute-force reference both walk this list, so a collider left out here would be
            // missing from both.
            colliders.push_back(c);
        }
        world.Tick(0.02f);  // one physics step: the maze settles into static geometry
    }
};

// Built on the first call and then shared by the ray, sphere cast and overlap benchmarks. They
// only query it; moving anything in it would invalidate the ray answers and the comparison between
// methods.
Scene& TheScene() {
    static Scene s;
    return s;
}

// ---- Stock Bullet ----

struct StockWorld {
    // Declaration order matters here as well: the dispatcher takes the address of config, and the
    // collision world takes the addresses of all three members above it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit StockWorld(const Maze& m) {
        // Bullet keeps raw pointers to the shape and the object, so the two vectors own them for
        // as long as the world is queried.
        auto add = [&](std::unique_ptr<btCollisionShape> s, const Vec3& p) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(s.get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(o.get());
            shapes.push_back(std::move(s));
            objects.push_back(std::move(o));
        };
        // btBoxShape takes half extents, hence the division by two.
        for (const Box& b : m.boxes)
            add(std::make_unique<btBoxShape>(btVector3(b.size.x / 2, b.size.y / 2, b.size.z / 2)), b.center);
        // btCapsuleShape takes the distance between the two sphere centres rather than the full
        // height: 2.0 - 2 * 0.4 = 1.2 m.
        for (const Vec3& p : m.chasers)
            add(std::make_unique<btCapsuleShape>(kChaserRadius, kChaserHeight - 2 * kChaserRadius),
                p + Vec3(0, kChaserHeight / 2, 0));
        world.updateAabbs();
    }
};

// Rays start just outside the chaser's own capsule for the reference engines, which would report it.
constexpr float kSkipOwn = kChaserRadius + 0.01f;

// The distance is measured from the eye and only has meaning when hit is true.
struct Answer {
    bool hit = false;
    float distance = 0.0f;
};

Answer StockRay(StockWorld& s, const RayQuery& r) {
    // Only the start is moved forward; the end stays at the full range, so the segment tested is
    // 19.59 m long instead of 20 m.
    const Vec3 from = r.origin + r.direction * kSkipOwn, to = r.origin + r.direction * r.maxDistance;
    btCollisionWorld::ClosestRayResultCallback cb(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
    s.world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    if (!cb.hasHit()) return {};
    // Bullet reports a fraction of the shortened segment, so it is scaled by that length and the
    // skipped part is added back. A fraction of 0.5 gives 0.41 + 0.5 * 19.59 = 10.205 m from the
    // eye.
    return {true, kSkipOwn + cb.m_closestHitFraction * (r.maxDistance - kSkipOwn)};
}

// ---- Plain Embree: boxes as triangles, capsules as round segments ----

struct EmbreeScene {
    // One thread keeps Embree's own worker threads out of the comparison. The device must be
    // declared before the scene, which is created from it.
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = rtcNewScene(device);

    explicit EmbreeScene(Scene& s) {
        // High quality spends more time on the build to get faster queries. The build happens
        // once, outside the timed loops.
        rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_HIGH);
        for (Collider* c : s.colliders) {
            if (c->Shape() == ColliderShape::Box) {
                std::vector<Vec3> v;
                std::vector<int> idx;
                // The vertices are already in world space, so the geometry needs no transform.
                // Both vectors are new for each box, so its indices start at 0 and match its own
                // vertex buffer.
                c->AppendWorldTriangles(v, idx);
                RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
                auto* vb = static_cast<float*>(
                    rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 12, v.size()));
                for (std::size_t i = 0; i < v.size(); ++i) {
                    vb[i * 3] = v[i].x;
                    vb[i * 3 + 1] = v[i].y;
                    vb[i * 3 + 2] = v[i].z;
                }
                auto* ib = static_cast<unsigned*>(
                    rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 12, idx.size() / 3));
                for (std::size_t i = 0; i < idx.size(); ++i) ib[i] = static_cast<unsigned>(idx[i]);
                rtcCommitGeometry(g);
                rtcAttachGeometry(scene, g);
                // Attaching gives the scene its own reference, so the local one is dropped here
                // and the geometry lives as long as the scene.
                rtcReleaseGeometry(g);
            } else {
                // Anything that is not a box is treated as a capsule given by two end points and a
                // radius. A third collider type in the list would need its own branch.
                WorldShape w;
                c->ComputeShape(w);
                RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_ROUND_LINEAR_CURVE);
                auto* vb = static_cast<float*>(
                    rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4, 16, 2));
                const Vec3 ends[2] = {w.a, w.b};
                for (int i = 0; i < 2; ++i) {
                    vb[i * 4] = ends[i].x;
                    vb[i * 4 + 1] = ends[i].y;
                    vb[i * 4 + 2] = ends[i].z;
                    // A round curve vertex holds the radius in its fourth float, and equal radii
                    // at both ends make a capsule.
                    vb[i * 4 + 3] = w.radius;
                }
                auto* ib =
                    static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT, 4, 1));
                // The index names the first vertex of a segment; the second is the one after it,
                // so 0 joins vertices 0 and 1.
                ib[0] = 0;
                rtcCommitGeometry(g);
                rtcAttachGeometry(scene, g);
                rtcReleaseGeometry(g);
            }
        }
        // Embree builds its acceleration structure on commit, and the scene may not be queried
        // before that.
        rtcCommitScene(scene);
    }
    ~EmbreeScene() {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
};

// Prepares rays for the nearest-hit query. Embree writes its result into the same records, so they
// have to be filled again before each query.
void FillRays(const RayQuery* rays, RTCRayHit* out, int n) {
    for (int i = 0; i < n; ++i) {
        RTCRay& r = out[i].ray;
        r.org_x = rays[i].origin.x;
        r.org_y = rays[i].origin.y;
        r.org_z = rays[i].origin.z;
        r.dir_x = rays[i].direction.x;
        r.dir_y = rays[i].direction.y;
        r.dir_z = rays[i].direction.z;
        // Skips the chaser's own capsule without moving the origin, so distances are still counted
        // from the eye.
        r.tnear = kSkipOwn;
        r.tfar = rays[i].maxDistance;
        r.mask = 0xFFFFFFFFu;
        r.time = 0;
        r.flags = 0;
        r.id = static_cast<unsigned>(i);
        // Embree leaves this field alone on a miss, so the invalid id set here is what marks a ray
        // that hit nothing.
        out[i].hit.geomID = RTC_INVALID_GEOMETRY_ID;
    }
}

// The same set-up for occlusion queries, which use bare rays without a hit record. Embree reports
// a blocked ray by setting tfar to minus infinity, so these rays also need refilling each time.
void FillRays(const RayQuery* rays, RTCRay* out, int n) {
    for (int i = 0; i < n; ++i) {
        RTCRay& r = out[i];
        r.org_x = rays[i].origin.x;
        r.org_y = rays[i].origin.y;
        r.org_z = rays[i].origin.z;
        r.dir_x = rays[i].direction.x;
        r.dir_y = rays[i].direction.y;
        r.dir_z = rays[i].direction.z;
        r.tnear = kSkipOwn;
        r.tfar = rays[i].maxDistance;
        r.mask = 0xFFFFFFFFu;
        r.time = 0;
        r.flags = 0;
        r.id = static_cast<unsigned>(i);
    }
}

// ---- Reference ----

std::vector<Answer> Reference(Scene& s) {
    std::vector<WorldShape> shapes(s.colliders.size());
    // World shapes are computed once, as they are the same for all rays. The loops below then make
    // 6000 * 278 = 1,668,000 ray tests.
    for (std::size_t i = 0; i < s.colliders.size(); ++i) s.colliders[i]->ComputeShape(shapes[i]);
    std::vector<Answer> out;
    for (const RayQuery& r : s.rays) {
        Answer best;
        for (const WorldShape& w : shapes) {
            shapes::HitResult h;
            // Rays are tested from the eye itself, without the kSkipOwn offset given to Bullet and
            // Embree. The strict comparison keeps the earlier collider when two are equally near.
            if (shapes::RayShape(r.origin, r.direction, r.maxDistance, w, h) &&
                (!best.hit || h.distance < best.distance))
                best = {true, h.distance};
        }
        out.push_back(best);
    }
    return out;
}

struct Check {
    int wrong = 0;  ///< hit / miss differs or the distance is off by more than 1 cm
    int worseThan10cm = 0;
};

// Compares by index, so got must hold at least as many answers as ref, in the same ray order.
Check Compare(const std::vector<Answer>& ref, const std::vector<Answer>& got) {
    Check c;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        // When both miss they agree, and whatever distance the answers carry is ignored.
        if (!ref[i].hit && !got[i].hit) continue;
        // A hit against a miss counts as a huge error, so it lands in both counters. A distance
        // that is 5 cm off raises only the first.
        const float err = ref[i].hit != got[i].hit ? 1e9f : std::fabs(ref[i].distance - got[i].distance);
        if (err > 0.01f) ++c.wrong;
        if (err > 0.10f) ++c.worseThan10cm;
    }
    return c;
}

// ---- Benchmarks ----

void SetRays(benchmark::State& state, int raysPerIteration) {
    state.counters["rays"] = raysPerIteration;
    // Rate and invert together give elapsed seconds divided by rays, so the raw value is in
    // seconds despite its name, and the reporter scales it by 1e9. For example, 100 iterations of
    // 6000 rays in 0.06 s give 1e-7, which is 100 ns.
    state.counters["ns_per_ray"] = benchmark::Counter(static_cast<double>(raysPerIteration) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FanBatched(benchmark::State& state) {
    Scene& s = TheScene();
    // Sized for one fan and reused, so no allocation falls inside the timed loop.
    std::vector<RaycastHit> hits(kFanRays);
    for (auto _ : state) {
        for (int c = 0; c < kChasers; ++c) {
            // One call per chaser, as each fan shares a single origin.
            s.physics.RaycastBatch(std::span(s.rays).subspan(c * kFanRays, kFanRays), hits);
            benchmark::DoNotOptimize(hits.data());
        }
    }
    SetRays(state, kRays);
}

void BM_FanAnyHit(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<std::uint8_t> flags(kFanRays);
    for (auto _ : state) {
        for (int c = 0; c < kChasers; ++c) {
            s.physics.RaycastBatchAny(std::span(s.rays).subspan(c * kFanRays, kFanRays), flags);
            benchmark::DoNotOptimize(flags.data());
        }
    }
    SetRays(state, kRays);
}

// Sends the same 6000 rays one call at a time, so its distance from the batched figure shows what
// batching gains.
void BM_SingleRay(benchmark::State& state) {
    Scene& s = TheScene();
    RaycastHit hit;
    for (auto _ : state) {
        for (const RayQuery& r : s.rays) {
            s.physics.Raycast(r.origin, r.direction, hit, r.maxDistance);
            benchmark::DoNotOptimize(hit);
        }
    }
    SetRays(state, kRays);
}

void BM_StockRayTest(benchmark::State& state) {
    // Static because the library calls this function several times, for calibration and for
    // repetitions, and the world should be built only once.
    static StockWorld stock(TheScene().maze);
    Scene& s = TheScene();
    for (auto _ : state) {
        for (const RayQuery& r : s.rays) benchmark::DoNotOptimize(StockRay(stock, r));
    }
    SetRays(state, kRays);
}

// Shared by both Embree benchmarks and the exactness check. The first call also builds the main
// scene if it does not exist yet.
EmbreeScene& TheEmbree() {
    static EmbreeScene e(TheScene());
    return e;
}

void BM_EmbreeStream(benchmark::State& state) {
    Scene& s = TheScene();
    EmbreeScene& e = TheEmbree();
    std::vector<RTCRayHit> rh(kFanRays);
    RTCIntersectContext ctx;
    for (auto _ : state) {
        for (int c = 0; c < kChasers; ++c) {
            // Refilling has to happen in the loop because the previous query overwrote tfar and
            // the hit ids. Its cost is therefore part of the Embree figure.
            FillRays(&s.rays[c * kFanRays], rh.data(), kFanRays);
            rtcInitIntersectContext(&ctx);
            // Tells Embree that the rays are similar, which holds for a fan with one origin and
            // neighbouring directions.
            ctx.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
            rtcIntersect1M(e.scene, &ctx, rh.data(), kFanRays, sizeof(RTCRayHit));
            benchmark::DoNotOptimize(rh.data());
        }
    }
    SetRays(state, kRays);
}

void BM_EmbreeAnyHit(benchmark::State& state) {
    Scene& s = TheScene();
    EmbreeScene& e = TheEmbree();
    std::vector<RTCRay> rs(kFanRays);
    RTCIntersectContext ctx;
    for (auto _ : state) {
        for (int c = 0; c < kChasers; ++c) {
            FillRays(&s.rays[c * kFanRays], rs.data(), kFanRays);
            rtcInitIntersectContext(&ctx);
            ctx.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
            rtcOccluded1M(e.scene, &ctx, rs.data(), kFanRays, sizeof(RTCRay));
            benchmark::DoNotOptimize(rs.data());
        }
    }
    SetRays(state, kRays);
}

void BM_SphereCastDown(benchmark::State& state) {
    Scene& s = TheScene();
    RaycastHit hit;
    for (auto _ : state) {
        for (const Vec3& p : s.maze.chasers) {
            // The sphere starts 0.6 m beside the chaser, closer than the two radii together (0.75
            // m), so it begins overlapping the capsule. Its lowest point is 0.65 m above the
            // floor, well within the 1.2 m cast.
            s.physics.SphereCast(p + Vec3(0.6f, 1.0f, 0.0f), 0.35f, kVec3Down, hit, 1.2f);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["ns_per_cast"] = benchmark::Counter(static_cast<double>(kChasers) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OverlapSphere(benchmark::State& state) {
    Scene& s = TheScene();
    // A fixed buffer keeps allocation out of the measurement.
    std::array<Collider*, 16> found{};
    for (auto _ : state) {
        for (const Vec3& p : s.maze.chasers) {
            benchmark::DoNotOptimize(s.physics.OverlapSphereNonAlloc(p + Vec3(0, 1, 0), 2.0f, found));
        }
    }
    state.counters["ns_per_overlap"] = benchmark::Counter(static_cast<double>(kChasers) * state.iterations(),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MoverFrame(benchmark::State& state) {
    // Movers change their positions, so this benchmark builds a world of its own from the same
    // seed and leaves the shared scene untouched. Each run starts again from the same state.
    const Maze maze = BuildMaze(2024);
    World world;
    for (const Box& b : maze.boxes) {
        SceneObject* o = world.CreateObject("wall");
        o->GetTransform().SetPosition(b.center);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = b.size;
        c->ShapeChanged();
    }
    std::vector<CapsuleMover*> movers;
    for (const Vec3& p : maze.chasers) {
        SceneObject* o = world.CreateObject("walker");
        // Starts 2 cm above the floor so that the capsule is not already touching it.
        o->GetTransform().SetPosition(p + Vec3(0, 0.02f, 0));
        auto* m = o->AddComponent<CapsuleMover>();
        m->radius = kChaserRadius;
        m->height = kChaserHeight;
        m->center = {0, kChaserHeight / 2, 0};
        movers.push_back(m);
    }
    world.Tick(0.02f);
    const float dt = 1.0f / 60.0f;
    long frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            // Walk in a slow circle so that walls are met and slid along.
            const float a = static_cast<float>(frame) * 0.02f + maze.yaw[i];
            movers[i]->Move(Euler(0, a, 0) * kVec3Forward * (3.0f * dt) + Vec3(0, -0.05f, 0));
        }
        ++frame;
    }
    // The 1e-6 makes the inverted rate come out in microseconds already: 100 frames in 0.01 s give
    // 0.01 / 0.0001 = 100. The reporter must therefore not scale this counter.
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each repetition supplies one sample for the median, so five repetitions make the middle value a
// real measurement.
BENCHMARK(BM_FanBatched)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.2);
BENCHMARK(BM_FanAnyHit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.2);
BENCHMARK(BM_SingleRay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.2);
BENCHMARK(BM_StockRayTest)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.2);
BENCHMARK(BM_EmbreeStream)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.2);
BENCHMARK(BM_EmbreeAnyHit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(0.2);
BENCHMARK(BM_SphereCastDown)->Unit(benchmark::kMicrosecond)->Repetitions(3)->MinTime(0.1);
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond)->Repetitions(3)->MinTime(0.1);
BENCHMARK(BM_MoverFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->MinTime(0.1);

/// Keeps the per-repetition figures so the summary gives medians of this run.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            // Repetitions also produce aggregate rows such as mean and standard deviation. Those
            // would distort the samples, so only the measured runs are kept.
            if (r.run_type != Run::RT_Iteration) continue;
            for (const char* key : {"ns_per_ray", "ns_per_cast", "ns_per_overlap", "us_per_frame"}) {
                auto it = r.counters.find(key);
                if (it == r.counters.end()) continue;
                const double scale = std::string(key) == "us_per_frame" ? 1.0 : 1e9;
                // Keyed by the bare function name, without the suffixes for repetitions and
                // minimum time, so that Median can be asked for "BM_FanBatched".
                samples[r.run_name.function_name].push_back(it->second.value * scale);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Sorts a copy, so the stored samples keep their order. An even count averages the middle two:
    // 1, 2, 3, 4 gives 2.5. A benchmark that did not run, for instance because of a command-line
    // filter, gives 0.
    double Median(const std::string& name) const {
        auto it = samples.find(name);
        if (it == samples.end() || it->second.empty()) return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    }
    std::map<std::string, std::vector<double>> samples;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Scene& s = TheScene();

    // Exactness of every method on the same rays, against the brute-force reference.
    const auto ref = Reference(s);
    std::vector<Answer> batched(kRays), single(kRays), anyhit(kRays), stock(kRays), embree(kRays);
    {
        std::vector<RaycastHit> hits(kRays);
        std::vector<std::uint8_t> flags(kRays);
        // Uses the same fan-sized batches as the timed loops, so the check covers the call pattern
        // that is measured.
        for (int c = 0; c < kChasers; ++c) {
            s.physics.RaycastBatch(std::span(s.rays).subspan(c * kFanRays, kFanRays),
                                   std::span(hits).subspan(c * kFanRays, kFanRays));
            s.physics.RaycastBatchAny(std::span(s.rays).subspan(c * kFanRays, kFanRays),
                                      std::span(flags).subspan(c * kFanRays, kFanRays));
        }
        StockWorld sw(s.maze);
        std::vector<RTCRayHit> rh(kRays);
        FillRays(s.rays.data(), rh.data(), kRays);
        RTCIntersectContext ctx;
        rtcInitIntersectContext(&ctx);
        rtcIntersect1M(TheEmbree().scene, &ctx, rh.data(), kRays, sizeof(RTCRayHit));
        for (int i = 0; i < kRays; ++i) {
            batched[i] = {hits[i].Hit(), hits[i].distance};
            // The any-hit query returns no distance, so the reference distance is borrowed and
            // only a hit / miss difference can count as wrong.
            anyhit[i] = {flags[i] != 0, flags[i] ? ref[i].distance : 0.0f};
            RaycastHit h;
            single[i].hit = s.physics.Raycast(s.rays[i].origin, s.rays[i].direction, h, s.rays[i].maxDistance);
            single[i].distance = h.distance;
            stock[i] = StockRay(sw, s.rays[i]);
            // Embree shortens tfar to the hit distance. It is measured from the ray origin, so
            // nothing is added back as it is for Bullet.
            embree[i] = {rh[i].hit.geomID != RTC_INVALID_GEOMETRY_ID, rh[i].ray.tfar};
        }
    }
    int refHits = 0;
    for (const Answer& a : ref) refHits += a.hit ? 1 : 0;
    std::printf("maze: %zu colliders, %d rays, %d hit\n", s.colliders.size(), kRays, refHits);
    const std::pair<const char*, const std::vector<Answer>*> methods[] = {
        {"batched", &batched}, {"anyhit", &anyhit}, {"single", &single}, {"stock", &stock}, {"embree", &embree}};
    for (const auto& [name, answers] : methods) {
        // The error counts are only printed; they do not stop the benchmarks or change the exit
        // code.
        const Check c = Compare(ref, *answers);
        std::printf("exactness %-8s wrong(>1cm)=%d wrong(>10cm)=%d\n", name, c.wrong, c.worseThan10cm);
    }

    MedianReporter reporter;
    // Fills the reporter's samples, so it has to come before any call to Median.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double batchedNs = reporter.Median("BM_FanBatched"), anyNs = reporter.Median("BM_FanAnyHit"),
                 singleNs = reporter.Median("BM_SingleRay"), stockNs = reporter.Median("BM_StockRayTest"),
                 embreeNs = reporter.Median("BM_EmbreeStream"), embreeAnyNs = reporter.Median("BM_EmbreeAnyHit");
    // Guards against a zero median from a benchmark that was filtered out. The operands are times,
    // so stock/batched above 1 means the batched query is faster.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("sphere cast down: %.0f ns per cast; overlap sphere: %.0f ns per query; 50 movers: %.1f us per frame\n",
                reporter.Median("BM_SphereCastDown"), reporter.Median("BM_OverlapSphere"),
                reporter.Median("BM_MoverFrame"));
    std::printf("ratios: stock/batched=%.1f batched/embree=%.2f anyhit/embree_anyhit=%.2f single/batched=%.2f\n",
                ratio(stockNs, batchedNs), ratio(batchedNs, embreeNs), ratio(anyNs, embreeAnyNs),
                ratio(singleNs, batchedNs));
    std::printf(
        "rays: batched_ns=%.1f anyhit_ns=%.1f single_ns=%.1f stock_ns=%.1f embree_ns=%.1f embree_anyhit_ns=%.1f\n",
        batchedNs, anyNs, singleNs, stockNs, embreeNs, embreeAnyNs);
    return 0;
}
