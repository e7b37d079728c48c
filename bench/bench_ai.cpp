// 30 soldiers in 3 AI zones patrolling and perceiving one player who walks through all three zones, on one
// core. Each frame the world runs as the game runs it (physics, navigation, the zones, the player); the timed
// part is the soldiers' own frame and late update (perception rays included), reported per soldier:
// patrolling (detection slow enough that nobody is alarmed) and alerted (every zone attacking the player).
// Ends with the heap allocations of the soldiers' steady frames.

#include <benchmark/benchmark.h>
#include <algorithm>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "ai/MovementBehavior.h"
#include "bench/AllocationCounter.h"
#include "bench/CounterReporter.h"
#include "character/Controller.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kZones = 3;
constexpr int kSoldiersPerZone = 10;
constexpr float kZoneSize = 24.0f;

struct Scene {
    std::unique_ptr<World> world;
    std::vector<AIController*> soldiers;
    std::vector<AIArea*> zones;
    Controller* player = nullptr;
    float clock = 0.0f;

    /// The player walks to and fro through the three zones' middles (2 m/s), between the walls' ends.
    void MovePlayer() {
        clock += kFrame;
        const float span = kZoneSize * kZones;
        const float x = std::fmod(clock * 2.0f, 2.0f * span);
        const float along = x < span ? x : 2.0f * span - x;
        player->GetTransform().SetPosition({along + 0.5f, 0.0f, kZoneSize / 2.0f});
    }
    void Frame() {
        MovePlayer();
        world->Tick(kFrame);
    }
    /// The soldiers' own part of a frame (they are disabled, so the world does not call them).
    void SoldiersFrame() {
        for (AIController* s : soldiers) s->OnUpdate();
        for (AIController* s : soldiers) s->OnLateUpdate();
    }
};

/// alerted: the zones know the player and attack; armed: the soldiers also carry a rifle with a muzzle and
/// a magazine, so they fire at it and reload.
Scene Build(bool alerted, bool armed = false) {
    Scene scene;
    scene.world = std::make_unique<World>(WorldSettings{});
    World& w = *scene.world;
    w.GetLayers().SetName(8, "Character");
    w.GetLayers().SetName(9, "Enemy");
    for (int z = 0; z < kZones; ++z) {
        const float x0 = z * kZoneSize;
        SceneObject* zoneObject = w.CreateObject("AI Zone");
        zoneObject->SetActive(false);
        SceneObject* floor = w.CreateObject("Floor", &zoneObject->GetTransform());
        floor->GetTransform().SetPosition({x0 + kZoneSize / 2.0f, -0.1f, kZoneSize / 2.0f});
        floor->AddComponent<BoxCollider>()->size = Vec3(kZoneSize, 0.2f, kZoneSize);
        // A few walls across the zone: sight lines get blocked and paths bend.
        for (int k = 0; k < 4; ++k) {
            SceneObject* wall = w.CreateObject("Wall", &zoneObject->GetTransform());
            wall->GetTransform().SetPosition({x0 + 4.0f + 5.0f * k, 1.25f, k % 2 == 0 ? 7.0f : 17.0f});
            wall->AddComponent<BoxCollider>()->size = Vec3(0.3f, 2.5f, 8.0f);
        }
        auto* zone = zoneObject->AddComponent<AIArea>();
        zone->collect = NavCollect::Children;
        zone->layers = LayerMask(1u);
        zone->agentRadius = 0.35f;
        // One area number for the three zones, so the player walking through them is in each zone's area;
        // the soldiers are enlisted into their own zone by hand below.
        zone->defaultArea = 3;
        zone->disableAttackStateTime = 1e6f;
        zoneObject->SetActive(true);
        scene.zones.push_back(zone);
    }
    w.Tick(kFrame);  // the zones start (and find no soldiers yet)
    for (int z = 0; z < kZones; ++z) {
        const float x0 = z * kZoneSize;
        for (int i = 0; i < kSoldiersPerZone; ++i) {
            SceneObject* route = w.CreateObject("Route");
            auto* behaviour = route->AddComponent<MovementBehavior>();
            for (int k = 0; k < 3; ++k) {
                SceneObject* p = w.CreateObject("Waypoint", &route->GetTransform());
                p->GetTransform().SetPosition({x0 + 2.0f + static_cast<float>((i * 7 + k * 5) % 20), 0.0f,
                                               2.0f + static_cast<float>((i * 3 + k * 9) % 20)});
                AIHelper::CheckPoint cp;
                cp.point = p->GetHandle();
                cp.action = k == 1 ? Helper::NextPointAction::RandomPoint : Helper::NextPointAction::NextPoint;
                behaviour->points.push_back(cp);
            }
            SceneObject* o = w.CreateObject("Soldier");
            o->SetActive(false);
            o->GetTransform().SetPosition(behaviour->points[0].point.Get()->GetTransform().Position());
            o->GetTransform().SetEulerAngles({0.0f, static_cast<float>((i * 37) % 360), 0.0f});
            SceneObject* eyes = w.CreateObject("Eyes", &o->GetTransform());
            eyes->GetTransform().SetLocalPosition({0.0f, 1.7f, 0.0f});
            auto* s = o->AddComponent<AIController>();
            s->directionObject = eyes->GetHandle();
            s->navMeshAgentParameters.radius = 0.35f;
            s->MovementBehaviour = behaviour->HandleOf<MovementBehavior>();
            if (armed) {
                SceneObject* muzzle = w.CreateObject("Muzzle", &eyes->GetTransform());
                muzzle->GetTransform().SetLocalPosition({0.2f, -0.3f, 0.5f});
                AIHelper::EnemyAttack& attack = s->Attacks[0];
                attack.AttackSpawnPoints = {muzzle->GetHandle()};
                attack.UseReload = true;
                attack.InventoryAmmo = attack.CurrentAmmo = 30.0f;
                attack.RateOfAttack = 0.2f;
            }
            if (!alerted) s->visionDetectionTime = s->hearingDetectionTime = s->rangeDetectionTime = 1e6f;
            o->SetActive(true);
            scene.zones[static_cast<std::size_t>(z)]->Enlist(*s);
            scene.soldiers.push_back(s);
        }
    }
    SceneObject* player = w.CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(8);
    scene.player = player->AddComponent<Controller>();
    scene.player->health = 1e9f;
    player->AddComponent<SoundSource>();
    SceneObject* body = w.CreateObject("swat body", &player->GetTransform());
    body->SetLayer(8);
    auto* capsule = body->AddComponent<CapsuleCollider>();
    capsule->center = Vec3(0, 0.9f, 0);
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    body->AddComponent<RigidBody>()->isKinematic = true;
    for (const char* part : {"Hips", "Head"}) {
        SceneObject* o = w.CreateObject(part, &player->GetTransform());
        o->GetTransform().SetLocalPosition({0.0f, part[1] == 'i' ? 1.0f : 1.6f, 0.0f});
        (part[1] == 'i' ? scene.player->BodyObjects.Hips : scene.player->BodyObjects.Head) = o->GetHandle();
    }

    for (int i = 0; i < 90; ++i) scene.Frame();  // start-up: set-up, first paths, the player's mesh check
    if (alerted) {
        for (AIArea* zone : scene.zones) {
            zone->AddPlayerToGlobalList(*scene.player);  // the zones after the first find it on their own later
            auto known = std::make_shared<AIHelper::Opponent>();
            known->player = player->GetHandle();
            known->controller = scene.player->HandleOf<Controller>();
            zone->allKnowPlayersInZone.push_back(known);
            zone->GenerateAttackPoints(nullptr);
        }
    }
    for (AIController* s : scene.soldiers) s->SetEnabled(false);
    for (int i = 0; i < 30; ++i) {
        scene.Frame();
        scene.SoldiersFrame();
    }
    return scene;
}

void Run(benchmark::State& state, bool alerted, bool armed = false) {
    Log::SetMinimumLevel(LogLevel::Error);
    Scene scene = Build(alerted, armed);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Frame();
        state.ResumeTiming();
        scene.SoldiersFrame();
    }
    state.counters["ns_per_soldier"] =
        benchmark::Counter(static_cast<double>(scene.soldiers.size()) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    int attacking = 0;
    for (const AIController* s : scene.soldiers) attacking += s->currentState == AIHelper::EnemyStates::Attack;
    state.counters["attacking"] = attacking;
    int firing = 0;
    for (const AIController* s : scene.soldiers) firing += s->canAttack;
    state.counters["firing"] = firing;
}

void BM_SoldiersPatrol(benchmark::State& state) { Run(state, false); }
void BM_SoldiersAlert(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SoldiersPatrol)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
void BM_SoldiersCombat(benchmark::State& state) { Run(state, true, true); }
BENCHMARK(BM_SoldiersAlert)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_SoldiersCombat)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

/// Heap allocations of the soldiers' frames over two seconds of steady play.
double AllocationsPerFrame(bool alerted, bool armed = false) {
    Scene scene = Build(alerted, armed);
    long long allocations = 0;
    for (int i = 0; i < 120; ++i) {
        scene.Frame();
        const long long before = bench::AllocationCount();
        scene.SoldiersFrame();
        allocations += bench::AllocationCount() - before;
    }
    return static_cast<double>(allocations) / 120.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::CounterReporter reporter("ns_per_soldier");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double patrolAllocations = AllocationsPerFrame(false);
    const double alertAllocations = AllocationsPerFrame(true);
    const double combatAllocations = AllocationsPerFrame(true, true);
    std::printf(
        "ai: ns_per_soldier_patrol=%.0f ns_per_soldier_alert=%.0f ns_per_soldier_combat=%.0f "
        "allocations_per_frame=%g\n",
        reporter.Value("0") * 1e9, reporter.Value("1") * 1e9, reporter.Value("2") * 1e9,
        std::max({patrolAllocations, alertAllocations, combatAllocations}));
    std::printf("(allocations per frame: patrolling %g, alerted %g, in combat %g)\n", patrolAllocations,
                alertAllocations, combatAllocations);
    return 0;
}
