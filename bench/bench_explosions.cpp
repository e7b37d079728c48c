// Twenty explosions a second among 200 loose crates and 50 characters on a 40 x 40 m floor: each blast is
// the sphere overlap, the damage to every character inside (once each), the push of every crate inside with
// its fall-off, and the chain test. The world runs three frames between two blasts, so crates move and
// settle and the blasts' objects expire. Reports the time of one blast and its heap allocations.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "bench/AllocationCounter.h"
#include "bench/BodyTarget.h"
#include "bench/CounterReporter.h"
#include "character/Controller.h"
#include "common/HelperObjects.h"
#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/Explosion.h"

namespace {

using namespace platform;

constexpr float kSide = 40.0f;  // [Units: m]
constexpr int kCrates = 200;
constexpr int kCharacters = 50;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerBlast = 3;  // twenty a second

struct Scene {
    std::unique_ptr<World> world;
    Controller* owner = nullptr;
    std::vector<SceneObject*> crates;
    std::vector<Vec3> characters;
    Random place{5};
};

Scene Build() {
    Scene s;
    WorldSettings settings;
    settings.seed = 7;
    settings.contentRoot = std::string(SHOOTER_SOURCE_DIR) + "/content";
    s.world = std::make_unique<World>(settings);
    World& w = *s.world;
    SceneObject* floor = w.CreateObject("Floor");
    floor->GetTransform().SetPosition({kSide * 0.5f, -0.5f, kSide * 0.5f});
    floor->AddComponent<BoxCollider>()->size = {kSide, 1.0f, kSide};

    auto somewhere = [&] { return Vec3{s.place.Range(1.0f, kSide - 1.0f), 0.0f, s.place.Range(1.0f, kSide - 1.0f)}; };
    for (int i = 0; i < kCrates; ++i) {
        SceneObject* crate = w.CreateObject("Crate");
        crate->GetTransform().SetPosition(somewhere() + Vec3{0.0f, 0.25f, 0.0f});
        crate->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        crate->AddComponent<RigidBody>()->mass = 5.0f;
        s.crates.push_back(crate);
    }
    const auto graph = w.GetAssets().Load<AnimationGraph>("animation/character");
    for (int i = 0; i <= kCharacters; ++i) {
        const Vec3 at = i == 0 ? Vec3{-50.0f, 0.0f, -50.0f} : somewhere();
        Controller* controller = bench::AddBodyTarget(w, i == 0 ? "Thrower" : "Character", at, graph);
        if (i == 0)
            s.owner = controller;
        else
            s.characters.push_back(at);
    }
    for (int i = 0; i < 30; ++i) w.Tick(kFrame);
    return s;
}

/// A blast object at the next place, half of them beside a character; its process has not run yet.
Explosion* NextBlast(Scene& s, int i) {
    Vec3 at = i % 2 == 0 ? s.characters[static_cast<std::size_t>(i / 2) % s.characters.size()] + Vec3{0.8f, 0.5f, 0}
                         : Vec3{s.place.Range(1.0f, kSide - 1.0f), 0.5f, s.place.Range(1.0f, kSide - 1.0f)};
    SceneObject* blast = s.world->CreateObject("Blast");
    blast->GetTransform().SetPosition(at);
    auto* e = blast->AddComponent<Explosion>();
    e->damage = 1.0f;
    e->applyForce = true;
    e->characterOwner = s.owner->HandleOf<Controller>();
    return e;
}

/// The frames until the next blast; crates blown off the floor are put back on it.
void Between(Scene& s) {
    for (int f = 0; f < kFramesPerBlast; ++f) s.world->Tick(kFrame);
    for (SceneObject* crate : s.crates) {
        Transform& t = crate->GetTransform();
        if (t.Position().y < -2.0f)
            t.SetPosition({s.place.Range(1.0f, kSide - 1.0f), 0.25f, s.place.Range(1.0f, kSide - 1.0f)});
    }
}

void BM_Explosion(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    Scene s = Build();
    int i = 0;
    for (auto _ : state) {
        Explosion* e = NextBlast(s, i++);
        const auto start = std::chrono::steady_clock::now();
        e->ExplosionProcess();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Between(s);
    }
    state.counters["ns_per_explosion"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Explosion)->UseManualTime()->Unit(benchmark::kNanosecond)->MinTime(1.0);

double AllocationsPerExplosion() {
    Scene s = Build();
    long long allocations = 0;
    const int blasts = 400;
    for (int i = 0; i < blasts; ++i) {
        Explosion* e = NextBlast(s, i);
        const long long before = bench::AllocationCount();
        e->ExplosionProcess();
        allocations += bench::AllocationCount() - before;
        Between(s);
    }
    return static_cast<double>(allocations) / blasts;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    bench::CounterReporter reporter("ns_per_explosion");
    bench::RunBenchmarks(argc, argv, reporter);
    const double allocations = AllocationsPerExplosion();
    std::printf("explosions: ns_per_explosion=%.0f allocations_per_explosion=%g\n", reporter.Value() * 1e9,
                allocations);
    return 0;
}
