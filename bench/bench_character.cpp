// Player characters walking a 24 x 24 maze of 2 m cells: 1, 10 and 50 of them, each in third person on the
// shipped graph (root-motion walk with footstep events on a floor that has footstep sounds), with the
// ground checks, the obstacle test and the upper body's aim every frame. W is held on the keyboard all
// along; a character that a wall has stopped turns a quarter to the right. Reports the whole frame per
// character (animation pass included) and the heap allocations per frame in steady state, and the state
// hash of a fixed run so a faster run that changed the result is caught.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/GameTypes.h"
#include "bench/CounterReporter.h"
#include "bench/MazeScene.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/LevelTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/WorldHash.h"
#include "platform/display/Display.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/UIEvents.h"
#include "ui/UIManager.h"
#include "weapons/Surface.h"
#include "weapons/WeaponController.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace platform;

constexpr int kCells = 12;         // maze cells per side
constexpr float kCellSize = 2.0f;  // the maze's 1 m cells scaled up to fit a character. [Units: m]
constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
    std::unique_ptr<World> world;
    std::vector<Controller*> characters;
};

Scene Build(int characters) {
    Scene s;
    WorldSettings settings;
    settings.seed = 7;
    settings.contentRoot = std::string(SHOOTER_SOURCE_DIR) + "/content";
    s.world = std::make_unique<World>(settings);
    World& w = *s.world;
    SceneObject* floor = bench::AddMaze(w, kCells, kCellSize, 1.0f).floor;
    auto* surface = floor->AddComponent<Surface>();
    surface->CharacterFootstepsSounds.resize(1);
    for (int i = 0; i < 3; ++i)
        surface->CharacterFootstepsSounds[0].FootstepsAudios.push_back(
            SoundClip::Silence("step" + std::to_string(i), 0.1f));
    auto graph = AnimationGraph::LoadAsset(w.GetAssets(), "animation/character");
    for (int i = 0; i < characters; ++i) {
        SceneObject* root = w.CreateObject("Player" + std::to_string(i));
        const int cx = (i * 7) % kCells, cz = (i * 5 + i / kCells) % kCells;
        root->GetTransform().SetPosition({(cx + 0.5f) * kCellSize, 0.0f, (cz + 0.5f) * kCellSize});
        root->GetTransform().SetEulerAngles({0.0f, 90.0f * static_cast<float>(i % 4), 0.0f});
        root->AddComponent<AnimationStateMachine>()->graph = graph;
        auto* c = root->AddComponent<Controller>();
        c->FeetAudioSource = root->AddComponent<SoundSource>()->HandleOf<SoundSource>();
        SceneObject* hips = w.CreateObject("Hips", &root->GetTransform());
        hips->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        SceneObject* spine = w.CreateObject("Spine", &hips->GetTransform());
        spine->GetTransform().SetLocalPosition({0.0f, 0.3f, 0.0f});
        SceneObject* direction = w.CreateObject("Direction", &spine->GetTransform());
        direction->GetTransform().SetLocalPosition({0.0f, 0.1f, 0.0f});
        SceneObject* head = w.CreateObject("Head", &spine->GetTransform());
        head->GetTransform().SetLocalPosition({0.0f, 0.4f, 0.0f});
        c->BodyObjects.Hips = hips->GetHandle();
        c->BodyObjects.TopBody = spine->GetHandle();
        c->BodyObjects.Head = head->GetHandle();
        c->DirectionObject = direction->GetHandle();
        s.characters.push_back(c);
    }
    InputSystem& input = w.GetSystem<InputSystem>();
    input.Scripted().PushStandardDevices();
    w.Tick(kFrame);
    input.Scripted().Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true));
    for (int i = 0; i < 30; ++i) w.Tick(kFrame);  // set-up, heights measured, walking
    return s;
}

/// One frame; stopped characters turn a quarter to find the next corridor.
void Frame(Scene& s, long long frame) {
    s.world->Tick(kFrame);
    if (frame % 30 != 0) return;
    for (Controller* c : s.characters)
        if (!c->IsMoving()) c->GetTransform().Rotate(kVec3Up, 90.0f, Space::World);
}

void BM_CharacterFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Log::SetMinimumLevel(LogLevel::Error);
    Scene s = Build(n);
    long long frame = 0;
    for (auto _ : state) Frame(s, ++frame);
    state.counters["ns_per_character"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CharacterFrame)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

/// Heap allocations per frame over five seconds of walking, after two seconds to settle.
double AllocationsPerFrame() {
    Scene s = Build(10);
    long long frame = 0;
    for (int i = 0; i < 120; ++i) Frame(s, ++frame);
    const long long before = bench::AllocationCount();
    constexpr int kFrames = 300;
    for (int i = 0; i < kFrames; ++i) Frame(s, ++frame);
    return static_cast<double>(bench::AllocationCount() - before) / kFrames;
}

std::string FixedRunHash(int n) {
    Scene s = Build(n);
    for (long long f = 1; f <= 300; ++f) Frame(s, f);
    return HashWorldHex(*s.world);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    bench::CounterReporter reporter("ns_per_character");
    bench::RunBenchmarks(argc, argv, reporter);
    const double allocations = AllocationsPerFrame();
    std::printf("state hash after 300 frames, 10 characters: %s\n", FixedRunHash(10).c_str());
    std::printf("character: ns_per_character_1=%.0f ns_per_character_50=%.0f allocations_per_frame=%g\n",
                reporter.Value("1") * 1e9, reporter.Value("50") * 1e9, allocations);
    return 0;
}
