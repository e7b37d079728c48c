// One frame of a level on a 40 x 40 maze of 1 m cells with 12, 50 and 200 chasers, each casting its 120-ray
// sight fan and walking the navigation mesh, reported per chaser. The per-chaser cost should not grow with the
// number of chasers. Then a whole frame with 200 chasers and 30 armed soldiers of an AI zone over the maze,
// all fighting the player (ns_per_frame_200_30). Prints the state hash of each chaser run, so a faster run that
// changed the result is caught, and the heap allocations of a steady frame with 200 chasers.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "bench/AllocationCounter.h"
#include "bench/CounterReporter.h"
#include "bench/MazeWalls.h"
#include "character/Controller.h"
#include "level/ingamemanage.h"
#include "level/myenemctr.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/WorldHash.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

using namespace platform;

namespace {

constexpr int kCells = 40;
constexpr float kFrame = 1.0f / 60.0f;

using bench::Box;
using bench::MazeWalls;

Vec3 Cell(int x, int z) { return {x + 0.5f, 0.0f, z + 0.5f}; }

std::unique_ptr<World> BuildLevel(int chasers, int soldiers = 0) {
    auto world = std::make_unique<World>(WorldSettings{});
    World& w = *world;
    w.GetLayers().SetName(8, "Character");
    w.GetLayers().SetName(9, "Enemy");
    SceneObject* floor = w.CreateObject("Floor");
    floor->GetTransform().SetPosition({kCells * 0.5f, -0.1f, kCells * 0.5f});
    floor->AddComponent<BoxCollider>()->size = Vec3(kCells, 0.2f, kCells);
    for (const Box& b : MazeWalls(kCells)) {
        SceneObject* wall = w.CreateObject("Wall");
        wall->GetTransform().SetPosition(b.center);
        wall->AddComponent<BoxCollider>()->size = b.half * 2.0f;
    }
    AIArea* zone = nullptr;
    if (soldiers > 0) {
        // The soldiers' zone is the maze's navigation mesh, for the chasers too.
        SceneObject* zoneObject = w.CreateObject("AI Zone");
        zoneObject->SetActive(false);
        zone = zoneObject->AddComponent<AIArea>();
        zone->layers = LayerMask(1u);
        zone->agentRadius = 0.3f;
        zone->cellSize = 0.1f;
        zone->tileSize = 50;
        zone->defaultArea = 3;
        zone->disableAttackStateTime = 1e6f;
        zoneObject->SetActive(true);
        w.Tick(kFrame);  // the zone builds its mesh and starts
    } else {
        auto* surface = w.CreateObject("Navigation")->AddComponent<NavSurface>();
        surface->layers = LayerMask(1u);
        surface->agentRadius = 0.3f;
        surface->cellSize = 0.1f;
        surface->tileSize = 50;
        surface->BuildNow();
    }

    SceneObject* player = w.CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(8);
    player->GetTransform().SetPosition(Cell(kCells / 2, kCells / 2));
    player->AddComponent<Controller>()->health = 1e9f;  // the run measures chasers, not the outcome
    player->AddComponent<SoundSource>();
    SceneObject* body = w.CreateObject("swat body", &player->GetTransform());
    body->SetLayer(8);
    auto* capsule = body->AddComponent<CapsuleCollider>();
    capsule->center = Vec3(0, 0.9f, 0);
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    body->AddComponent<RigidBody>()->isKinematic = true;
    Controller* character = player->GetComponent<Controller>();
    for (const char* part : {"Hips", "Head"}) {
        SceneObject* o = w.CreateObject(part, &player->GetTransform());
        o->GetTransform().SetLocalPosition({0.0f, part[1] == 'i' ? 1.0f : 1.6f, 0.0f});
        (part[1] == 'i' ? character->BodyObjects.Hips : character->BodyObjects.Head) = o->GetHandle();
    }

    std::mt19937 rng(99);
    for (int i = 0; i < chasers; ++i) {
        SceneObject* o = w.CreateObject("Chaser");
        o->SetLayer(9);
        int cx = static_cast<int>(rng() % kCells), cz = static_cast<int>(rng() % kCells);
        o->GetTransform().SetPosition(Cell(cx, cz) + Vec3(0, 0.9f, 0));
        o->GetTransform().SetEulerAngles({0, static_cast<float>(rng() % 360), 0});
        std::vector<Handle<SceneObject>> points;
        for (int k = 0; k < 3; ++k) {
            SceneObject* p = w.CreateObject("Point");
            p->GetTransform().SetPosition(Cell(static_cast<int>(rng() % kCells), static_cast<int>(rng() % kCells)));
            points.push_back(p->GetHandle());
        }
        for (int c = 0; c < 4; ++c) w.CreateObject("Part", &o->GetTransform());
        auto* agent = o->AddComponent<NavAgent>();
        agent->radius = 0.3f;
        agent->baseOffset = 0.9f;
        agent->speed = 3.0f;
        o->AddComponent<SoundSource>();
        auto* trigger = o->AddComponent<SphereCollider>();
        trigger->isTrigger = true;
        trigger->radius = 0.5f;
        auto* chaser = o->AddComponent<myenemctr>();
        chaser->pos = points;
        chaser->VisionConeResolution = 120;
        chaser->VisionRange = 11.0f;  // as the shipped chasers: within the 12 m give-up distance
        chaser->VisionAngle = 1.6f;
        chaser->VisionObstructingLayer = LayerMask(1u << 8);
        chaser->follospeed = 4.0f;
    }
    auto* rules = w.CreateObject("Rules")->AddComponent<ingamemanage>();
    rules->mtime = 1e6f;
    rules->adstim = 1e6f;

    // Armed soldiers spread over the maze, each with a rifle's muzzle and magazine.
    for (int i = 0; i < soldiers; ++i) {
        SceneObject* o = w.CreateObject("Soldier");
        o->SetActive(false);
        o->GetTransform().SetPosition(Cell(static_cast<int>(rng() % kCells), static_cast<int>(rng() % kCells)));
        o->GetTransform().SetEulerAngles({0.0f, static_cast<float>(rng() % 360), 0.0f});
        SceneObject* eyes = w.CreateObject("Eyes", &o->GetTransform());
        eyes->GetTransform().SetLocalPosition({0.0f, 1.7f, 0.0f});
        SceneObject* muzzle = w.CreateObject("Muzzle", &eyes->GetTransform());
        muzzle->GetTransform().SetLocalPosition({0.2f, -0.3f, 0.5f});
        auto* soldier = o->AddComponent<AIController>();
        soldier->directionObject = eyes->GetHandle();
        soldier->navMeshAgentParameters.radius = 0.3f;
        AIHelper::EnemyAttack& attack = soldier->Attacks[0];
        attack.AttackSpawnPoints = {muzzle->GetHandle()};
        attack.UseReload = true;
        attack.InventoryAmmo = attack.CurrentAmmo = 30.0f;
        attack.RateOfAttack = 0.2f;
        o->SetActive(true);
        zone->Enlist(*soldier);
    }
    if (zone != nullptr) {
        for (int i = 0; i < 30; ++i) w.Tick(kFrame);  // set-up, first paths, the player's mesh check
        zone->AddPlayerToGlobalList(*character);
        auto known = std::make_shared<AIHelper::Opponent>();
        known->player = player->GetHandle();
        known->controller = character->HandleOf<Controller>();
        zone->allKnowPlayersInZone.push_back(known);
        zone->GenerateAttackPoints(nullptr);
    }
    return world;
}

void BM_LevelFrame(benchmark::State& state) {
    const int chasers = static_cast<int>(state.range(0));
    Log::SetMinimumLevel(LogLevel::Error);
    std::unique_ptr<World> world = BuildLevel(chasers);
    for (int i = 0; i < 30; ++i) world->Tick(kFrame);  // start-up: first paths, first sightings
    for (auto _ : state) world->Tick(kFrame);
    state.counters["ns_per_chaser"] = benchmark::Counter(static_cast<double>(chasers) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelFrame)->Arg(12)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

double gFrameWithSoldiers = 0.0;  ///< seconds per frame of the last timed run

/// A whole frame: 200 chasers and 30 soldiers fighting the player.
void BM_LevelFrameWithSoldiers(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    std::unique_ptr<World> world = BuildLevel(200, 30);
    for (int i = 0; i < 60; ++i) world->Tick(kFrame);  // the soldiers take up the attack
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world->Tick(kFrame);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0) gFrameWithSoldiers = took.count() / static_cast<double>(state.iterations());
    int attacking = 0;
    for (const AIController* s : world->FindAll<AIController>())
        attacking += s->currentState == AIHelper::EnemyStates::Attack;
    state.counters["attacking"] = attacking;
}
BENCHMARK(BM_LevelFrameWithSoldiers)->Arg(230)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The state after a fixed number of frames, independent of how many iterations the timing ran.
std::string FixedRunHash(int chasers) {
    std::unique_ptr<World> world = BuildLevel(chasers);
    for (int i = 0; i < 300; ++i) world->Tick(kFrame);
    return HashWorldHex(*world);
}

/// Heap allocations per frame over two seconds, after the start-up frames.
double AllocationsPerFrame(int chasers) {
    std::unique_ptr<World> world = BuildLevel(chasers);
    for (int i = 0; i < 30; ++i) world->Tick(kFrame);
    return bench::AllocationsPerFrame(120, [&] { world->Tick(kFrame); });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::CounterReporter reporter("ns_per_chaser");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (int n : {12, 50, 200})
        std::printf("state hash after 300 frames, %d chasers: %s\n", n, FixedRunHash(n).c_str());
    const double allocations = AllocationsPerFrame(200);
    std::printf(
        "chasers: ns_per_chaser_12=%.0f ns_per_chaser_50=%.0f ns_per_chaser_200=%.0f "
        "allocations_per_frame=%g\n",
        reporter.Value("12") * 1e9, reporter.Value("50") * 1e9, reporter.Value("200") * 1e9, allocations);
    std::printf("level: ns_per_frame_200_30=%.0f (200 chasers and 30 soldiers in combat, one core)\n",
                gFrameWithSoldiers * 1e9);
    return 0;
}
