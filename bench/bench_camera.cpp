// The camera rig following a character along the corridors of a 12 x 12 maze of 2 m cells, in third person
// (with the occlusion probes against the maze's walls), first person and top-down. W is held all along; a
// character that a wall has stopped turns a quarter to the right. The rig is switched off as a component
// and its late update is called by hand after each frame, so the time measured is one rig update and
// nothing else. Reports the time per update in each view and the heap allocations per rig update in steady
// state.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "bench/CounterReporter.h"
#include "bench/MazeScene.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/LevelTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/UIEvents.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace platform;
using CharacterHelper::CameraType;

constexpr int kCells = 12;
constexpr float kCellSize = 2.0f;  // [Units: m]
constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
    std::unique_ptr<World> world;
    Controller* character = nullptr;
    CameraController* rig = nullptr;
};

Scene Build(CameraType view) {
    Scene s;
    WorldSettings settings;
    settings.seed = 7;
    settings.contentRoot = std::string(SHOOTER_SOURCE_DIR) + "/content";
    s.world = std::make_unique<World>(settings);
    World& w = *s.world;
    bench::AddMaze(w, kCells, kCellSize, 1.0f);
    SceneObject* root = w.CreateObject("Player");
    root->GetTransform().SetPosition({0.5f * kCellSize, 0.0f, 0.5f * kCellSize});
    root->AddComponent<AnimationStateMachine>()->graph =
        AnimationGraph::LoadAsset(w.GetAssets(), "animation/character");
    auto* c = root->AddComponent<Controller>();
    c->TypeOfCamera = view;
    SceneObject* hips = w.CreateObject("Hips", &root->GetTransform());
    hips->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    SceneObject* spine = w.CreateObject("Spine", &hips->GetTransform());
    spine->GetTransform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    SceneObject* head = w.CreateObject("Head", &spine->GetTransform());
    head->GetTransform().SetLocalPosition({0.0f, 0.4f, 0.0f});
    c->BodyObjects.Hips = hips->GetHandle();
    c->BodyObjects.TopBody = spine->GetHandle();
    c->BodyObjects.Head = head->GetHandle();
    SceneObject* holder = w.CreateObject("Player Camera", &root->GetTransform());
    holder->SetTag("MainCamera");
    holder->AddComponent<Camera>();
    auto* rig = holder->AddComponent<CameraController>();
    rig->CameraOffset.normCameraOffsetX = 0.5f;
    rig->CameraOffset.normCameraOffsetY = 0.3f;
    rig->CameraOffset.normDistance = 1.5f;
    rig->CameraOffset.TD_Distance = -4.0f;
    rig->CameraPosition = w.CreateObject("CameraPosition", &holder->GetTransform())->GetHandle();
    s.character = c;
    s.rig = rig;

    InputSystem& input = w.GetSystem<InputSystem>();
    input.Scripted().PushStandardDevices();
    w.Tick(kFrame);
    input.Scripted().Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::W, true));
    for (int i = 0; i < 30; ++i) w.Tick(kFrame);  // set-up, heights measured, walking
    rig->SetEnabled(false);                       // from here on the benchmark calls the rig itself
    return s;
}

/// One frame of the world (the character walks), then the rig (its frame and late updates); stopped characters turn a
/// quarter.
void Frame(Scene& s, long long frame) {
    s.world->Tick(kFrame);
    if (frame % 30 == 0 && !s.character->IsMoving()) s.character->GetTransform().Rotate(kVec3Up, 90.0f, Space::World);
}

void BM_RigUpdate(benchmark::State& state) {
    const auto view = static_cast<CameraType>(state.range(0));
    Log::SetMinimumLevel(LogLevel::Error);
    Scene s = Build(view);
    long long frame = 0;
    for (auto _ : state) {
        Frame(s, ++frame);
        const auto start = std::chrono::steady_clock::now();
        s.rig->OnUpdate();
        s.rig->OnLateUpdate();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["ns_per_update"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RigUpdate)
    ->Arg(static_cast<int>(CameraType::ThirdPerson))
    ->Arg(static_cast<int>(CameraType::FirstPerson))
    ->Arg(static_cast<int>(CameraType::TopDown))
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond)
    ->MinTime(1.0);

/// Heap allocations per rig update over five seconds of walking in third person, after two seconds.
double AllocationsPerUpdate() {
    Scene s = Build(CameraType::ThirdPerson);
    long long frame = 0;
    for (int i = 0; i < 120; ++i) {
        Frame(s, ++frame);
        s.rig->OnUpdate();
        s.rig->OnLateUpdate();
    }
    constexpr int kFrames = 300;
    long long allocations = 0;
    for (int i = 0; i < kFrames; ++i) {
        Frame(s, ++frame);
        const long long before = bench::AllocationCount();
        s.rig->OnUpdate();
        s.rig->OnLateUpdate();
        allocations += bench::AllocationCount() - before;
    }
    return static_cast<double>(allocations) / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    bench::CounterReporter reporter("ns_per_update");
    bench::RunBenchmarks(argc, argv, reporter);
    const double allocations = AllocationsPerUpdate();
    std::printf("camera: ns_per_update_tp=%.0f ns_per_update_fp=%.0f ns_per_update_td=%.0f allocations_per_frame=%g\n",
                reporter.Value("0") * 1e9, reporter.Value("1") * 1e9, reporter.Value("2") * 1e9, allocations);
    return 0;
}
