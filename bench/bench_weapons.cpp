// Fifty shooters across a 20 x 20 maze of 2 m cells fire rifles and shotguns at body-part targets: each
// shot is the ray (a batch of rays for a shotgun's pellets), the hit with its damage by bone, and the
// effects it asks the pool for (muzzle flash, tracer, sparks and bullet holes on the walls' material,
// ricochets and penetration). The world runs a frame after every round of fifty shots, so effects expire and
// return to their pool. Reports the time of one shot and the heap allocations per shot once the pools are
// warm.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "bench/BodyTarget.h"
#include "bench/CounterReporter.h"
#include "bench/MazeScene.h"
#include "character/Controller.h"
#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/effects/Decal.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/DestroyObject.h"
#include "weapons/Surface.h"
#include "weapons/WeaponController.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace platform;

constexpr int kCells = 20;
constexpr float kCellSize = 2.0f;  // [Units: m]
constexpr int kShooters = 50;
constexpr int kTargets = 50;
constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
    std::unique_ptr<World> world;
    std::vector<WeaponController*> shooters;
    std::vector<SceneObject*> bones;
    Random aim{99};
};

SceneObject* Template(World& w, const std::string& name) { return w.CreateTemplate(name); }

void AddEffects(World& w, WeaponsHelper::Attack& attack, SurfaceParameters& material) {
    SceneObject* flash = Template(w, "Muzzle Flash");
    auto* e = flash->AddComponent<ParticleEmitter>();
    e->loop = false;
    e->duration = 0.05f;
    e->burstCount = 4;
    e->emissionRate = 0.0f;
    e->stopAction = EmitterStopAction::Disable;
    attack.MuzzleFlash = flash->GetHandle();
    SceneObject* tracer = Template(w, "Tracer");
    tracer->AddComponent<LineStrip>()->SetPositionCount(2);
    tracer->AddComponent<DestroyObject>()->destroyTime = 0.05f;
    attack.bulletTrail = tracer->GetHandle();
    (void)material;
}

Scene Build(bool shotguns) {
    Scene s;
    WorldSettings settings;
    settings.seed = 7;
    settings.contentRoot = std::string(SHOOTER_SOURCE_DIR) + "/content";
    s.world = std::make_unique<World>(settings);
    World& w = *s.world;

    // The walls' material: sparks, a bullet hole, ricochets and a thin penetration width.
    SceneObject* materialObject = Template(w, "Block");
    auto* material = materialObject->AddComponent<SurfaceParameters>();
    SceneObject* sparks = Template(w, "Sparks");
    auto* burst = sparks->AddComponent<ParticleEmitter>();
    burst->loop = false;
    burst->duration = 0.1f;
    burst->burstCount = 6;
    burst->emissionRate = 0.0f;
    burst->stopAction = EmitterStopAction::Destroy;
    material->Sparks = sparks->GetHandle();
    SceneObject* hole = Template(w, "Hole");
    hole->AddComponent<Decal>();
    material->Hit = hole->GetHandle();
    material->ricochetChance = 50;
    material->penetrationWidth = 0.3f;

    for (SceneObject* wall : bench::AddMaze(w, kCells, kCellSize, 1.0f, kCellSize).walls) {
        auto* surface = wall->AddComponent<Surface>();
        surface->Material = material->HandleOf<SurfaceParameters>();
        surface->OnCreate();
    }

    const auto graph = w.GetAssets().Load<AnimationGraph>("animation/character");
    Random place(3);
    auto cellCentre = [&] {
        return Vec3{(place.Range(0, kCells) + 0.5f) * kCellSize, 0.0f, (place.Range(0, kCells) + 0.5f) * kCellSize};
    };
    for (int i = 0; i < kTargets; ++i) { bench::AddBodyTarget(w, "Target", cellCentre(), graph, &s.bones); }
    for (int i = 0; i < kShooters; ++i) {
        SceneObject* gun = w.CreateObject("Gun");
        gun->GetTransform().SetPosition(cellCentre() + Vec3{0.0f, 1.5f, 0.0f});
        SceneObject* muzzle = w.CreateObject("Muzzle", &gun->GetTransform());
        auto* weapon = gun->AddComponent<WeaponController>();
        weapon->isShotgun = shotguns;
        WeaponsHelper::Attack& attack = weapon->Attacks[0];
        attack.AttackSpawnPoint = muzzle->GetHandle();
        attack.AttackAudio = std::make_shared<SoundClip>("shot", std::vector<float>(64, 0.0f), 1, 8000);
        attack.BulletsSettings[0].weapon_damage = 10;
        attack.weapon_damage = 10;
        attack.maxAmmo = attack.curAmmo = 1e9f;
        AddEffects(w, attack, *material);
        weapon->canAttack = true;
        s.shooters.push_back(weapon);
    }
    for (int i = 0; i < 10; ++i) w.Tick(kFrame);
    // The targets' set-up puts them on the "Character" layer; their bones are what the shots look for.
    for (SceneObject* bone : s.bones) bone->SetLayer(0);
    w.Tick(kFrame);
    return s;
}

/// One shot of shooter i at a random bone (walls between them take it instead).
void Shot(Scene& s, int i) {
    WeaponController* weapon = s.shooters[static_cast<std::size_t>(i)];
    SceneObject* muzzle = weapon->Attacks[0].AttackSpawnPoint.Get();
    const SceneObject* bone = s.bones[static_cast<std::size_t>(s.aim.Range(0, static_cast<int>(s.bones.size())))];
    muzzle->GetTransform().SetForward(bone->GetTransform().Position() - muzzle->GetTransform().Position());
    weapon->rateOfAttackTimer = 1.0f;
    weapon->BulletAttack();
}

void BM_Shot(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    Scene s = Build(state.range(0) == 1);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Shot(s, i);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (++i == kShooters) {
            i = 0;
            s.world->Tick(kFrame);
        }
    }
    state.counters["ns_per_shot"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Shot)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kNanosecond)->MinTime(1.0);

/// Heap allocations per shot of rifles and shotguns once the pools have every copy they need.
double AllocationsPerShot() {
    long long allocations = 0;
    long long shots = 0;
    for (const bool shotguns : {false, true}) {
        Scene s = Build(shotguns);
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < kShooters; ++i) Shot(s, i);
            s.world->Tick(kFrame);
        }
        for (int round = 0; round < 100; ++round) {
            for (int i = 0; i < kShooters; ++i) {
                const long long before = bench::AllocationCount();
                Shot(s, i);
                allocations += bench::AllocationCount() - before;
                ++shots;
            }
            s.world->Tick(kFrame);
        }
    }
    return static_cast<double>(allocations) / static_cast<double>(shots);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    bench::CounterReporter reporter("ns_per_shot");
    bench::RunBenchmarks(argc, argv, reporter);
    const double allocations = AllocationsPerShot();
    std::printf("weapons: ns_per_shot_rifle=%.0f ns_per_shot_shotgun=%.0f allocations_per_shot=%g\n",
                reporter.Value("0") * 1e9, reporter.Value("1") * 1e9, allocations);
    return 0;
}
